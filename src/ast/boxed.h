/// @file boxed.h
/// @brief Variant alternatives kept behind a pointer, read as plain nodes.
///
/// Declarative parts and statement lists are vectors of variants, and a variant is as large
/// as its largest alternative: the large, rarer nodes sit in a `std::unique_ptr` so that a use
/// clause or a return statement does not take a process-sized slot. A boxed alternative is
/// never null once built; the helpers here let visitors and lookups name the node type and
/// get a reference to it, whether it is boxed or not.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zevrik {

namespace detail {
template <typename T>
struct Unboxed {
  using type = T;
};
template <typename T>
struct Unboxed<std::unique_ptr<T>> {
  using type = T;
};
}  // namespace detail

/// The node type of a variant alternative: `T` for `T` and for `std::unique_ptr<T>`.
template <typename T>
using unboxed_t = typename detail::Unboxed<std::remove_cvref_t<T>>::type;

/// An optional node moved into a box of its own, or null.
template <typename T>
std::unique_ptr<T> box_optional(std::optional<T> node) {
  return node ? std::make_unique<T>(std::move(*node)) : nullptr;
}

/// The node of an alternative, with the constness of its holder.
template <typename T>
T& deref(T& node) {
  return node;
}
template <typename T>
T& deref(std::unique_ptr<T>& node) {
  return *node;
}
template <typename T>
const T& deref(const std::unique_ptr<T>& node) {
  return *node;
}

/// True when `Variant` holds `T` behind a pointer.
template <typename Variant, typename T>
inline constexpr bool is_boxed_in_v = false;
template <typename... Ts, typename T>
inline constexpr bool is_boxed_in_v<std::variant<Ts...>, T> = (std::is_same_v<Ts, std::unique_ptr<T>> || ...);

/// True when `Variant` holds `T`, boxed or not.
template <typename Variant, typename T>
inline constexpr bool is_node_in_v = false;
template <typename... Ts, typename T>
inline constexpr bool is_node_in_v<std::variant<Ts...>, T> =
    ((std::is_same_v<Ts, T> || std::is_same_v<Ts, std::unique_ptr<T>>) || ...);

/// The variant holding `node`, boxed when the variant keeps that type behind a pointer.
template <typename Variant, typename T>
Variant make_node_variant(T&& node) {
  using Node = std::remove_cvref_t<T>;
  if constexpr (is_boxed_in_v<Variant, Node>) {
    return Variant(std::in_place_type<std::unique_ptr<Node>>, std::make_unique<Node>(std::forward<T>(node)));
  } else {
    return Variant(std::forward<T>(node));
  }
}

/// std::visit with every alternative passed as its node: `f` sees `const X&` (or `X&`) for a
/// boxed `std::unique_ptr<X>` as for a plain `X`.
template <typename F, typename Variant>
decltype(auto) visit_deref(F&& f, Variant& v) {
  return std::visit([&f](auto& alternative) -> decltype(auto) { return f(deref(alternative)); }, v);
}

/// The node of type `T` held by `v`, or null.
template <typename T, typename... Ts>
const T* get_node_if(const std::variant<Ts...>* v) {
  if constexpr (is_boxed_in_v<std::variant<Ts...>, T>) {
    const auto* p = std::get_if<std::unique_ptr<T>>(v);
    return p != nullptr ? p->get() : nullptr;
  } else {
    return std::get_if<T>(v);
  }
}
template <typename T, typename... Ts>
T* get_node_if(std::variant<Ts...>* v) {
  if constexpr (is_boxed_in_v<std::variant<Ts...>, T>) {
    auto* p = std::get_if<std::unique_ptr<T>>(v);
    return p != nullptr ? p->get() : nullptr;
  } else {
    return std::get_if<T>(v);
  }
}

/// The node of type `T` held by `v`; like std::get, throws when `v` holds another.
template <typename T, typename... Ts>
const T& get_node(const std::variant<Ts...>& v) {
  if constexpr (is_boxed_in_v<std::variant<Ts...>, T>) {
    return *std::get<std::unique_ptr<T>>(v);
  } else {
    return std::get<T>(v);
  }
}
template <typename T, typename... Ts>
T& get_node(std::variant<Ts...>& v) {
  if constexpr (is_boxed_in_v<std::variant<Ts...>, T>) {
    return *std::get<std::unique_ptr<T>>(v);
  } else {
    return std::get<T>(v);
  }
}

/// True when `v` holds a node of type `T`.
template <typename T, typename... Ts>
bool holds_node(const std::variant<Ts...>& v) {
  return get_node_if<T>(&v) != nullptr;
}

}  // namespace zevrik
