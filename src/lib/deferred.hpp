#pragma once
// A command's result that may come later, from whichever thread produces it: the work
// starts when someone asks for the result, and the result is handed over once.
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "lib/outcome.hpp"

namespace scriptor {

template <class T>
class Deferred;

namespace deferred_detail {
template <class R>
struct Carried {
  using type = R;
};
template <class R>
struct Carried<Outcome<R>> {
  using type = R;
};
}  // namespace deferred_detail

template <class T>
class Deferred {
 public:
  using Settle = std::function<void(Outcome<T>)>;
  using Start = std::function<void(Settle)>;

  // A result known at once.
  Deferred(Outcome<T> outcome) : start_([outcome = std::move(outcome)](const Settle& settle) { settle(outcome); }) {}
  Deferred(T value) : Deferred(Outcome<T>(std::move(value))) {}
  Deferred(Failure failure) : Deferred(Outcome<T>(std::move(failure))) {}

  // Work that calls `settle` once, now or later, on any thread.
  static Deferred later(Start start) { return Deferred(std::move(start), 0); }

  // Starts the work; `settle` runs on the thread that has the result.
  void then(Settle settle) && { start_(std::move(settle)); }

  // The result passed through `convert` (returning a value or an Outcome), on the thread
  // that has the result; what `convert` throws becomes the failure.
  template <class F>
  auto map(F convert) && {
    using U = typename deferred_detail::Carried<std::invoke_result_t<F&, T&&>>::type;
    return Deferred<U>::later([start = std::move(start_), convert](typename Deferred<U>::Settle settle) {
      start([convert, settle](Outcome<T> outcome) {
        if (!outcome) return settle(outcome.failure());
        std::optional<Outcome<U>> converted;
        try {
          converted.emplace(convert(std::move(outcome.value())));
        } catch (const std::exception& thrown) {
          converted.emplace(fail(thrown.what()));
        } catch (...) {
          converted.emplace(fail("the result could not be read"));
        }
        settle(std::move(*converted));
      });
    });
  }

 private:
  Deferred(Start start, int) : start_(std::move(start)) {}

  Start start_;
};

}  // namespace scriptor
