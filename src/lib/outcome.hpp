#pragma once
// A command's result: a value, or the plain error text the page receives.
#include <string>
#include <utility>
#include <variant>

namespace scriptor {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const std::string& error() const { return std::get<1>(state_).message; }
  Failure failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// For commands whose success carries nothing (answered as JSON null).
struct Unit {};
using Status = Outcome<Unit>;
inline Status success() { return Unit{}; }

}  // namespace scriptor
