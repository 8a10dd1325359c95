/// @file entity_fixture.h
/// @brief Builds named entities by hand for the tests of arenas, kinds, regions and scopes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/diagnostic.h"
#include "data/source.h"
#include "named_entity/any_ent.h"
#include "named_entity/arena.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik::testing {

/// A source of numbered lines whose token i sits on line i, an arena, a symbol table and
/// helpers that allocate the common kinds of entities. Declaration positions are given as
/// line numbers; no line means no declaration position.
class EntityFixture {
 public:
  // The number of source lines and of tokens alike, so token indexes used with this fixture run
  // from 0 to 399.
  static constexpr std::uint32_t kLines = 400;

  // Fixtures whose arenas are to be linked together need different arena ids, and can share a
  // symbol table by passing the symbols of one to the next. The token access is built only after
  // the token list is full, and the list is not changed afterwards.
  explicit EntityFixture(ArenaId arena_id = ArenaId{1}, std::string path = "/zevrik/tests/fixture.vhd",
                         std::shared_ptr<SymbolTable> symbols = SymbolTable::create(VhdlStandard::VHDL2008))
      : symbols_(std::move(symbols)), source_(make_source(path)), arena(arena_id) {
    for (std::uint32_t line = 0; line < kLines; ++line) {
      Token token;
      token.kind = Kind::Identifier;
      // The token takes the range of its own line number, which lets tests read a token index off
      // a reported line.
      token.set_range(pos(line).range);
      tokens_.push_back(token);
    }
    access_ = std::make_unique<TokenListAccess>(tokens_, source_);
  }

  Symbol sym(std::string_view name) { return symbols_->insert(name); }
  Designator id(std::string_view name) { return Designator(sym(name)); }
  SrcPos pos(std::uint32_t line, std::uint32_t character = 0) const {
    return SrcPos(source_, Range{Position{line, character}, Position{line, character + 1}});
  }
  std::optional<SrcPos> opt_pos(std::optional<std::uint32_t> line) const {
    if (!line) return std::nullopt;
    return pos(*line);
  }
  const Source& source() const { return source_; }
  const TokenAccess& tokens() const { return *access_; }
  const std::shared_ptr<SymbolTable>& symbols() const { return symbols_; }

  /// Any entity.
  const AnyEnt& make(Designator designator, AnyEntKind kind, std::optional<std::uint32_t> line = std::nullopt,
                     const AnyEnt* parent = nullptr, Relation related = Relation::none()) {
    // The entity gets this fixture's source even without a line; only the declaration position is
    // then absent. Tests that need another source or none call the arena directly.
    return arena.alloc(std::move(designator), parent, related, std::move(kind), opt_pos(line), TokenSpan(), source_);
  }

  // Types -------------------------------------------------------------------------------

  TypeEnt type(std::string_view name, Type kind, std::optional<std::uint32_t> line = std::nullopt,
               Relation related = Relation::none()) {
    // The view is created from an entity whose kind was just set to a type, which is what the
    // conversion relies on.
    return TypeEnt::create(make(id(name), std::move(kind), line, nullptr, related));
  }
  // Each call allocates another entity, so two calls give two distinct types. Keep the result when
  // several objects must share one type, and expect each call to use up a local id.
  TypeEnt integer(std::string_view name = "INTEGER") { return type(name, Type{Type::Integer{}}); }
  TypeEnt real(std::string_view name = "REAL") { return type(name, Type{Type::Real{}}); }
  TypeEnt universal(UniversalType which) {
    return type(which == UniversalType::Integer ? "universal_integer" : "universal_real", Type{Type::Universal{which}});
  }
  // Records only the designators of the literals. The literals get no entities of their own here;
  // literal() makes those.
  TypeEnt enumeration(std::string_view name, const std::vector<Designator>& literals) {
    Type::Enum e;
    for (const Designator& d : literals) e.literals.insert(d);
    return type(name, Type{std::move(e)});
  }
  TypeEnt subtype(std::string_view name, TypeEnt of, std::optional<std::uint32_t> line = std::nullopt) {
    return type(name, Type{Type::Subtype{of}}, line);
  }
  TypeEnt alias_type(std::string_view name, TypeEnt of) { return type(name, Type{Type::Alias{of}}); }
  // An index without a value stands for one whose type is not known.
  TypeEnt array(std::string_view name, std::vector<std::optional<TypeEnt>> indexes, TypeEnt elem) {
    return type(name, Type{Type::Array{std::move(indexes), elem}});
  }
  TypeEnt access(std::string_view name, TypeEnt designated) { return type(name, Type{Type::Access{designated}}); }

  /// An enumeration literal of `type` with the given designator.
  const AnyEnt& literal(Designator designator, TypeEnt of, std::optional<std::uint32_t> line = std::nullopt) {
    // An enumeration literal is overloadable like a function, so its signature has an empty
    // parameter list and the enumeration type as its return type.
    return make(std::move(designator),
                Overloaded{Overloaded::EnumLiteral{Signature{FormalRegion(InterfaceListKind::Parameter), of}}}, line);
  }

  // Objects -----------------------------------------------------------------------------

  const AnyEnt& object(std::string_view name, ObjectClass object_class, TypeEnt subtype,
                       std::optional<std::uint32_t> line = std::nullopt,
                       std::optional<ObjectInterface> iface = std::nullopt, bool has_default = false,
                       const AnyEnt* parent = nullptr, Relation related = Relation::none()) {
    // Without an interface the entity is a plain object; with one it is a port, generic or
    // parameter, depending on the interface passed in.
    return make(id(name), Object{iface, subtype, has_default, object_class}, line, parent, related);
  }
  const AnyEnt& signal(std::string_view name, TypeEnt subtype, std::optional<std::uint32_t> line = std::nullopt) {
    return object(name, ObjectClass::Signal, subtype, line);
  }
  const AnyEnt& constant(std::string_view name, TypeEnt subtype, std::optional<std::uint32_t> line = std::nullopt,
                         Relation related = Relation::none()) {
    // Marks the constant as having a default, unlike signals and generics made here.
    return object(name, ObjectClass::Constant, subtype, line, std::nullopt, true, nullptr, related);
  }
  /// A parameter of mode in.
  const AnyEnt& param(std::string_view name, TypeEnt subtype, bool has_default = false,
                      ObjectClass object_class = ObjectClass::Constant, Mode mode = Mode::In) {
    // Parameters get no declaration line, so code that must point at the parameter's declaration
    // finds no position.
    return object(name, object_class, subtype, std::nullopt, ObjectInterface::parameter(mode), has_default);
  }
  const AnyEnt& port(std::string_view name, TypeEnt subtype, Mode mode, std::optional<std::uint32_t> line) {
    return object(name, ObjectClass::Signal, subtype, line, ObjectInterface::port(mode));
  }
  const AnyEnt& generic(std::string_view name, TypeEnt subtype, std::optional<std::uint32_t> line) {
    return object(name, ObjectClass::Constant, subtype, line, ObjectInterface::generic());
  }

  // Overloaded --------------------------------------------------------------------------

  static Signature signature(const std::vector<const AnyEnt*>& params, std::optional<TypeEnt> return_type) {
    // The formal region accepts only parameters and stops the process on anything else, so the
    // entities should come from param() or carry a parameter interface. Their order becomes the
    // order of the formals.
    FormalRegion formals(InterfaceListKind::Parameter);
    for (const AnyEnt* p : params) formals.add(*p);
    return Signature{std::move(formals), return_type};
  }

  /// A subprogram declaration (or, with `form`, another subprogram form).
  const AnyEnt& subprogram(Designator designator, const std::vector<const AnyEnt*>& params,
                           std::optional<TypeEnt> return_type, std::optional<std::uint32_t> line = std::nullopt,
                           Relation related = Relation::none(),
                           Overloaded::Variant form = Overloaded::Variant::SubprogramDecl) {
    Signature sig = signature(params, return_type);
    // Starts as a plain declaration, and the switch replaces it for the forms it lists.
    Overloaded ov{Overloaded::SubprogramDecl{sig}};
    switch (form) {
      case Overloaded::Variant::Subprogram:
        ov = Overloaded{Overloaded::Subprogram{sig}};
        break;
      case Overloaded::Variant::UninstSubprogramDecl:
        ov = Overloaded{Overloaded::UninstSubprogramDecl{sig, Region()}};
        break;
      case Overloaded::Variant::UninstSubprogram:
        ov = Overloaded{Overloaded::UninstSubprogram{sig, Region()}};
        break;
      case Overloaded::Variant::InterfaceSubprogram:
        ov = Overloaded{Overloaded::InterfaceSubprogram{sig}};
        break;
      // A form not listed above, such as an enumeration literal, silently stays a subprogram
      // declaration.
      default:
        break;
    }
    return make(std::move(designator), std::move(ov), line, nullptr, related);
  }
  const AnyEnt& function(std::string_view name, const std::vector<const AnyEnt*>& params, TypeEnt return_type,
                         std::optional<std::uint32_t> line = std::nullopt, Relation related = Relation::none()) {
    return subprogram(id(name), params, return_type, line, related);
  }
  /// An implicit operation of `of` (related ImplicitOf).
  const AnyEnt& implicit_op(Operator op, const std::vector<const AnyEnt*>& params, TypeEnt return_type,
                            const AnyEnt& of) {
    // Has no declaration line; the relation ties the operation to the entity it belongs to.
    return subprogram(Designator(op), params, return_type, std::nullopt, Relation::implicit_of(of));
  }

  /// A package with the given region.
  const AnyEnt& package(std::string_view name, Region region, std::optional<std::uint32_t> line = std::nullopt) {
    // The region is taken by value, so declarations the caller adds to its own copy later do not
    // appear in the package.
    return make(id(name), Design{Design::Package{Visibility(), std::move(region)}}, line);
  }

 private:
  // Gives each of the lines one character of text, so the default position of character 0 to 1
  // covers real text. Static because it runs while the members are still being initialised.
  static Source make_source(const std::string& path) {
    std::string text;
    for (std::uint32_t line = 0; line < kLines; ++line) text += "x\n";
    return Source::inline_source(path, text);
  }

  // Members are initialised in the order declared: the source must exist before the constructor
  // builds positions and tokens from it, and the token access goes away before the tokens and
  // source it was built from.
  std::shared_ptr<SymbolTable> symbols_;
  Source source_;
  std::vector<Token> tokens_;
  std::unique_ptr<TokenListAccess> access_;

 public:
  // Public so that tests can call it directly and move it out to finish it. After that the
  // allocating helpers must not be used.
  Arena arena;
};

/// The messages of a list of diagnostics.
inline std::vector<std::string> messages(const DiagnosticList& list) {
  std::vector<std::string> out;
  for (const Diagnostic& d : list) out.push_back(d.message);
  return out;
}

/// The start lines of a diagnostic's related notes.
inline std::vector<std::pair<std::uint32_t, std::string>> related_lines(const Diagnostic& d) {
  // Pairs each start line with its message and keeps the order of the notes, so tests can compare
  // the whole list at once.
  std::vector<std::pair<std::uint32_t, std::string>> out;
  for (const auto& [pos, message] : d.related) out.emplace_back(pos.start().line, message);
  return out;
}

}  // namespace zevrik::testing
