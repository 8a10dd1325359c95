/// @file result.h
/// @brief A value or an error, for the parse and analysis paths that never throw.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "data/internal_error.h"

namespace zevrik {

/// Tag that marks the error alternative, so Result<T, T> stays unambiguous.
template <typename E>
struct Err {
  E error;
};

template <typename E>
Err<std::decay_t<E>> make_err(E&& e) {
  return Err<std::decay_t<E>>{std::forward<E>(e)};
}

/// Either a value of T or an error of E.
template <typename T, typename E>
class Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  /// A value built in place from `args`: no value is built aside and moved in.
  template <typename... Args>
  explicit Result(std::in_place_t, Args&&... args) : data_(std::in_place_index<0>, std::forward<Args>(args)...) {}
  template <typename U>
  Result(Err<U> err) : data_(std::in_place_index<1>, E(std::move(err.error))) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    check(ok(), "Result::value on an error");
    return std::get<0>(data_);
  }
  const T& value() const& {
    check(ok(), "Result::value on an error");
    return std::get<0>(data_);
  }
  T&& value() && {
    check(ok(), "Result::value on an error");
    return std::get<0>(std::move(data_));
  }
  E& error() & {
    check(!ok(), "Result::error on a value");
    return std::get<1>(data_);
  }
  const E& error() const& {
    check(!ok(), "Result::error on a value");
    return std::get<1>(data_);
  }
  E&& error() && {
    check(!ok(), "Result::error on a value");
    return std::get<1>(std::move(data_));
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, E> data_;
};

}  // namespace zevrik
