#pragma once
// One call of the page: a command name, its JSON arguments and a one-time resolver.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace scriptor::framework {

class App;

// Answers an invocation exactly once; later calls are ignored. Safe to call from any
// thread: the answer is carried to the main loop before it reaches the page.
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual void resolve(nlohmann::json value) = 0;
  virtual void reject(std::string error) = 0;
};

struct Invocation {
  std::string name;
  nlohmann::json args;  // always an object
  std::shared_ptr<Resolver> resolver;
  App* app = nullptr;  // the running application (exit, events, windows)
};

// Returns false, without answering, for a name it does not know; the framework then
// answers "Command {name} not found".
using CommandDispatcher = bool (*)(Invocation& invocation);

}  // namespace scriptor::framework
