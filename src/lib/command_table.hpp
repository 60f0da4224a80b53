#pragma once
// A table of named commands and how one is found and answered. Adding a command is
// one line: `sync("name", function, "argKey", ...)`, `async(...)` or `ordered(...)`, one key per
// argument the function takes from the call; the argument types are the function's
// own parameter types (a `framework::App*` parameter takes the running application
// and no key). The function returns a value, an `Outcome`, or a `Deferred` for work
// that answers later without holding the thread that started it.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/invocation.hpp"
#include "lib/command_args.hpp"
#include "lib/deferred.hpp"
#include "lib/outcome.hpp"

namespace scriptor {

inline constexpr std::size_t kShortestCommandName = 7;
inline constexpr std::size_t kLongestCommandName = 18;

// A command name whose length is checked at compile time.
struct CommandName {
  consteval CommandName(const char* name) : text(name) {
    if (text.size() < kShortestCommandName || text.size() > kLongestCommandName) throw "command name length";
  }
  std::string_view text;
};

enum class CommandMode {
  sync,     // runs inside the dispatch on the main thread and answers before it returns
  async,    // a task of the run time reads the arguments, runs and answers (a Deferred
            // answers when its work ends, and the task is free as soon as it has started it)
  ordered,  // like async, but after every ordered command dispatched before it has ended
};

using CommandBody = std::function<Deferred<nlohmann::json>(const framework::Invocation&)>;

struct Command {
  std::string_view name;
  CommandMode mode;
  CommandBody body;
};

class CommandTable {
 public:
  CommandTable(std::initializer_list<Command> commands);

  // False, without answering, for a name not in the table; otherwise the invocation is
  // answered exactly once, now (sync) or by a task (async).
  bool dispatch(framework::Invocation& invocation) const;

 private:
  const Command* find(std::string_view name) const;

  std::array<std::vector<Command>, kLongestCommandName + 1> by_length_;
};

namespace command_detail {

template <class P>
using Plain = std::remove_cvref_t<P>;

template <class P>
constexpr bool kTakesKey = !std::is_same_v<Plain<P>, framework::App*>;

template <class T>
nlohmann::json to_json_value(T&& value) {
  using V = Plain<T>;
  if constexpr (std::is_same_v<V, Unit>) {
    return nullptr;
  } else if constexpr (IsOptional<V>::value) {
    return value ? to_json_value(std::move(*value)) : nlohmann::json(nullptr);
  } else {
    return nlohmann::json(std::forward<T>(value));
  }
}

template <class T>
Deferred<nlohmann::json> to_answer(Deferred<T> deferred) {
  return std::move(deferred).map([](T&& value) { return to_json_value(std::move(value)); });
}

template <class T>
Deferred<nlohmann::json> to_answer(Outcome<T> outcome) {
  if (!outcome) return outcome.failure();
  return to_json_value(std::move(outcome.value()));
}

template <class T>
Deferred<nlohmann::json> to_answer(T value) {
  return to_json_value(std::move(value));
}

// Reads the arguments in parameter order (the first failure wins and the function does
// not run), then calls the function.
template <class R, class... P, std::size_t N>
Deferred<nlohmann::json> call(R (*function)(P...), const std::array<std::string_view, N>& keys,
                             const framework::Invocation& invocation) {
  std::optional<Failure> failure;
  std::size_t next_key = 0;
  [[maybe_unused]] auto take = [&]<class T>(std::type_identity<T>) -> std::optional<T> {
    if constexpr (std::is_same_v<T, framework::App*>) {
      return invocation.app;
    } else {
      const std::string_view key = keys[next_key++];
      if (failure) return std::nullopt;
      auto value = read_arg<T>(invocation.args, invocation.name, key);
      if (!value) {
        failure = value.failure();
        return std::nullopt;
      }
      return std::move(value.value());
    }
  };
  // Braced initialisation evaluates left to right: arguments are read in order.
  std::tuple<std::optional<Plain<P>>...> values{take(std::type_identity<Plain<P>>{})...};
  if (failure) return *failure;
  return std::apply(
      [&](auto&... value) -> Deferred<nlohmann::json> {
        if constexpr (std::is_void_v<R>) {
          function(std::move(*value)...);
          return to_answer(success());
        } else {
          return to_answer(function(std::move(*value)...));
        }
      },
      values);
}

template <class R, class... P, class... Keys>
Command bind(CommandName name, CommandMode mode, R (*function)(P...), Keys... keys) {
  static_assert(sizeof...(Keys) == (0 + ... + kTakesKey<P>), "one key for each argument taken from the call");
  std::array<std::string_view, sizeof...(Keys)> key_list{std::string_view(keys)...};
  return Command{name.text, mode, [function, key_list](const framework::Invocation& invocation) {
                   return call(function, key_list, invocation);
                 }};
}

}  // namespace command_detail

template <class R, class... P, class... Keys>
Command sync(CommandName name, R (*function)(P...), Keys... keys) {
  return command_detail::bind(name, CommandMode::sync, function, keys...);
}

template <class R, class... P, class... Keys>
Command async(CommandName name, R (*function)(P...), Keys... keys) {
  return command_detail::bind(name, CommandMode::async, function, keys...);
}

template <class R, class... P, class... Keys>
Command ordered(CommandName name, R (*function)(P...), Keys... keys) {
  return command_detail::bind(name, CommandMode::ordered, function, keys...);
}

}  // namespace scriptor
