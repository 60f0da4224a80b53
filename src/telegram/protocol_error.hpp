#pragma once
// An answer the client refuses: it breaks the protocol or fails a check. Caught where a
// request ends and turned into that request's error text.
#include <stdexcept>

namespace scriptor::telegram {

class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace scriptor::telegram
