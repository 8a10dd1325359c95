/// @file token_span.h
/// @brief Token ids and spans, and the small wrappers that tie syntax nodes to tokens and entities.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "data/entity_id.h"
#include "data/symbol.h"

namespace zevrik {

/// A token's index within its design unit's own token list (0 is the unit's first token,
/// counting from its context clause).
using TokenId = std::uint32_t;

/// The first and last token a node was parsed from, both inclusive.
struct TokenSpan {
  TokenId start_token = 0;
  TokenId end_token = 0;

  TokenSpan() = default;
  constexpr TokenSpan(TokenId start, TokenId end) : start_token(start), end_token(end) {}
  /// The span of a node made of one token.
  static constexpr TokenSpan single(TokenId token) { return TokenSpan(token, token); }

  /// The span from this span's start to another's end.
  constexpr TokenSpan to(TokenSpan last) const { return TokenSpan(start_token, last.end_token); }

  friend constexpr bool operator==(const TokenSpan&, const TokenSpan&) = default;

  /// Debug form: "{start}:{end}".
  std::string debug() const { return std::to_string(start_token) + ":" + std::to_string(end_token); }
};

/// A node together with the tokens it spans.
template <typename T>
struct WithTokenSpan {
  T item;
  TokenSpan span;

  friend bool operator==(const WithTokenSpan&, const WithTokenSpan&) = default;
};

/// A value that came from exactly one token.
template <typename T>
struct WithToken {
  T item;
  TokenId token = 0;

  friend bool operator==(const WithToken&, const WithToken&) = default;
};

/// An identifier as written, with its token.
using Ident = WithToken<Symbol>;

/// The slot a name or declaration keeps for the entity the analysis resolved it to.
/// Parsers create it empty; empty is all 64 bits set, so every other value is an entity id
/// (0 included).
class Reference {
 public:
  static constexpr std::uint64_t kEmpty = std::numeric_limits<std::uint64_t>::max();

  /// An empty slot.
  constexpr Reference() = default;
  /// A slot holding an entity.
  explicit Reference(EntityId id) { set(id); }
  /// A slot holding a raw 64-bit value (all bits set reads as empty).
  static constexpr Reference from_raw(std::uint64_t raw) {
    Reference r;
    r.raw_ = raw;
    return r;
  }

  void set(EntityId id) { raw_ = id.value; }
  /// Writes an entity id, or empties the slot when none is given.
  void set(std::optional<EntityId> id) {
    if (id) set(*id);
    else clear();
  }
  void clear() { raw_ = kEmpty; }

  bool is_set() const { return raw_ != kEmpty; }
  /// The entity, or none when the slot is empty.
  std::optional<EntityId> get() const {
    if (raw_ == kEmpty) return std::nullopt;
    return EntityId{raw_};
  }
  /// The stored 64 bits.
  constexpr std::uint64_t raw() const { return raw_; }

  friend constexpr bool operator==(const Reference&, const Reference&) = default;

 private:
  std::uint64_t raw_ = kEmpty;
};

/// An occurrence that refers to an entity declared elsewhere.
template <typename T>
struct WithRef {
  T item;
  Reference reference;

  friend bool operator==(const WithRef&, const WithRef&) = default;
};

/// The occurrence that declares an entity; the analysis stores the new entity's id in `decl`.
template <typename T>
struct WithDecl {
  T tree;
  Reference decl;

  friend bool operator==(const WithDecl&, const WithDecl&) = default;
};

/// Helpers that spell the common wrappers with less noise.
template <typename T>
WithTokenSpan<T> with_span(T item, TokenSpan span) {
  return WithTokenSpan<T>{std::move(item), span};
}
template <typename T>
WithToken<T> with_token(T item, TokenId token) {
  return WithToken<T>{std::move(item), token};
}
template <typename T>
WithRef<T> with_ref(T item) {
  return WithRef<T>{std::move(item), Reference()};
}
template <typename T>
WithDecl<T> with_decl(T tree) {
  return WithDecl<T>{std::move(tree), Reference()};
}

}  // namespace zevrik
