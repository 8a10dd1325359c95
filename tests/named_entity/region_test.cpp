/// @file region_test.cpp
/// @brief Homograph, body and deferred-constant rules, close checks and splits of regions.
#include "named_entity/region.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;
using testing::messages;
using testing::related_lines;
using Notes = std::vector<std::pair<std::uint32_t, std::string>>;

// Entities are added to regions one at a time, and the tests check which entry remains visible and
// which diagnostics were reported along the way or at close. Kept entries are compared by address,
// so an equal-looking entity is not enough to pass. The diagnostic list is a member and gathers
// over a whole test, which means the indices in the expectations follow the order of the add
// calls, even across several regions.
class RegionTest : public ::testing::Test {
 protected:
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt natural = f.subtype("NATURAL", integer);
  TypeEnt boolean = f.enumeration("BOOLEAN", {});
  DiagnosticList diagnostics;

  // Returns null both when the name is absent and when it stands for an overloaded set, so a match
  // proves that the name holds one non-overloaded entity.
  const AnyEnt* single(const Region& region, std::string_view name) {
    const NamedEntities* named = region.lookup_immediate(f.id(name));
    return named ? named->as_single() : nullptr;
  }
  // The counterpart for overloaded sets: an absent name or a non-overloaded entity gives an empty
  // list. It takes a designator instead of a string so that operator symbols can be looked up too.
  std::vector<const AnyEnt*> members(const Region& region, Designator designator) {
    std::vector<const AnyEnt*> out;
    const NamedEntities* named = region.lookup_immediate(designator);
    if (named && named->as_overloaded()) {
      for (OverloadedEnt e : named->as_overloaded()->entities()) out.push_back(&e.ent());
    }
    return out;
  }
};

TEST_F(RegionTest, DuplicateDeclarationKeepsTheFirst) {
  Region region;
  const AnyEnt& first = f.signal("x", integer, 3);
  region.add(first, diagnostics);
  region.add(f.signal("X", integer, 5), diagnostics);

  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Duplicate declaration of 'x'");
  EXPECT_EQ(diagnostics[0].code, ErrorCode::Duplicate);
  EXPECT_EQ(diagnostics[0].pos.start().line, 5u);
  EXPECT_EQ(related_lines(diagnostics[0]), (Notes{{3, "Previously defined here"}}));
  EXPECT_EQ(single(region, "x"), &first);
}

// Signals cannot be overloaded, so a signal and a function of one name clash whichever comes
// first. Both regions report into the same list: entry 0 comes from the first region and entry 1
// from the second.
TEST_F(RegionTest, SingleEntityAndOverloadedSetCollideEitherWay) {
  Region signal_first;
  signal_first.add(f.signal("f", integer, 1), diagnostics);
  signal_first.add(f.function("f", {}, integer, 2), diagnostics);
  Region function_first;
  function_first.add(f.function("f", {}, integer, 11), diagnostics);
  function_first.add(f.signal("f", integer, 12), diagnostics);

  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(messages(diagnostics),
            (std::vector<std::string>{"Duplicate declaration of 'f'", "Duplicate declaration of 'f'"}));
  EXPECT_EQ(related_lines(diagnostics[0]), (Notes{{1, "Previously defined here"}}));
  EXPECT_EQ(diagnostics[1].pos.start().line, 12u);
  EXPECT_EQ(related_lines(diagnostics[1]), (Notes{{11, "Previously defined here"}}));
}

TEST_F(RegionTest, HomographsByBaseTypeSignature) {
  Region region;
  const AnyEnt& first = f.function("f", {&f.param("a", integer)}, integer, 1);
  const AnyEnt& other_result = f.function("f", {&f.param("c", integer)}, boolean, 3);
  region.add(first, diagnostics);
  region.add(f.function("f", {&f.param("b", natural)}, integer, 2), diagnostics);
  region.add(other_result, diagnostics);

  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Duplicate declaration of 'f' with signature [NATURAL return INTEGER]");
  EXPECT_EQ(diagnostics[0].pos.start().line, 2u);
  EXPECT_EQ(related_lines(diagnostics[0]), (Notes{{1, "Previously defined here"}}));
  EXPECT_EQ(members(region, f.id("f")), (std::vector<const AnyEnt*>{&first, &other_result}));
}

TEST_F(RegionTest, ExplicitDeclarationsHideImplicitOnes) {
  TypeEnt t = f.type("t", Type{Type::Integer{}}, 1);
  // Each call makes a new entity with the same signature, so the cases differ just in source line
  // and relation.
  auto equality = [&](std::optional<std::uint32_t> line, Relation related) -> const AnyEnt& {
    return f.subprogram(Designator(Operator::EQ), {&f.param("l", t), &f.param("r", t)}, boolean, line, related);
  };
  const AnyEnt& implicit_eq = equality(std::nullopt, Relation::implicit_of(t.ent()));
  const AnyEnt& explicit_eq = equality(4, Relation::none());
  const AnyEnt& late_implicit = equality(std::nullopt, Relation::implicit_of(t.ent()));
  // An instance of an implicit operation is implicit too.
  const AnyEnt& instance = equality(std::nullopt, Relation::instance_of(implicit_eq));

  Region region;
  // The order matters: the implicit operator is visible until the explicit one displaces it. The
  // two implicit ones that follow, one of them an instance, are then dropped without a diagnostic,
  // so the explicit operator remains.
  region.add(implicit_eq, diagnostics);
  EXPECT_EQ(members(region, Designator(Operator::EQ)), (std::vector<const AnyEnt*>{&implicit_eq}));
  region.add(explicit_eq, diagnostics);
  region.add(late_implicit, diagnostics);
  region.add(instance, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(members(region, Designator(Operator::EQ)), (std::vector<const AnyEnt*>{&explicit_eq}));
}

TEST_F(RegionTest, ImplicitHomographsOfOneEntityAreMerged) {
  TypeEnt t = f.type("t", Type{Type::Integer{}}, 1);
  const AnyEnt& op = f.implicit_op(Operator::Plus, {&f.param("l", t)}, t, t.ent());
  // An alias of the same operation, made implicit by the same type (a type alias brings them).
  const AnyEnt& alias = f.make(Designator(Operator::Plus), Overloaded{Overloaded::Alias{OverloadedEnt::create(op)}},
                               std::nullopt, nullptr, Relation::implicit_of(t.ent()));
  // Also implicit and with the same signature, yet an operation of its own and not another name
  // for the first. Being implicit does not excuse that, so it is reported as a duplicate.
  const AnyEnt& other =
      f.subprogram(Designator(Operator::Plus), {&f.param("l", t)}, t, 7, Relation::implicit_of(t.ent()));
  Region region;
  region.add(op, diagnostics);
  region.add(alias, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  region.add(other, diagnostics);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Duplicate declaration of '\"+\"' with signature [t return t]");
  EXPECT_EQ(members(region, Designator(Operator::Plus)), (std::vector<const AnyEnt*>{&op}));
}

// Adding an entity again is no redeclaration. The second pass must neither report anything nor
// lengthen the overloaded set, so the region still has two names with one entity each.
TEST_F(RegionTest, TheSameEntityTwiceIsSilent) {
  Region region;
  const AnyEnt& s = f.signal("s", integer, 1);
  const AnyEnt& fn = f.function("g", {}, integer, 2);
  for (int i = 0; i < 2; ++i) {
    region.add(s, diagnostics);
    region.add(fn, diagnostics);
  }
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(region.entities().size(), 2u);
  EXPECT_EQ(members(region, f.id("g")), (std::vector<const AnyEnt*>{&fn}));
}

// The relation to the declaration is what turns an otherwise duplicate name into a completion. It
// works for an overloaded function, where one member of the set is swapped, and for a protected
// type, where the single entry is.
TEST_F(RegionTest, BodiesReplaceTheirDeclarations) {
  Region region;
  const AnyEnt& decl = f.function("g", {&f.param("a", integer)}, integer, 1);
  const AnyEnt& body = f.subprogram(f.id("g"), {&f.param("a", integer)}, integer, 5, Relation::declared_by(decl),
                                    Overloaded::Variant::Subprogram);
  TypeEnt prot = f.type("prot_t", Type{Type::Protected{Region(), false}}, 2);
  TypeEnt prot_body = f.type("prot_t", Type{Type::Protected{Region(), true}}, 6, Relation::declared_by(prot.ent()));
  TypeEnt lonely = f.type("lonely_t", Type{Type::Protected{Region(), false}}, 3);
  region.add(decl, diagnostics);
  region.add(prot.ent(), diagnostics);
  region.add(lonely.ent(), diagnostics);
  region.add(body, diagnostics);
  region.add(prot_body.ent(), diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(members(region, f.id("g")), (std::vector<const AnyEnt*>{&body}));
  EXPECT_EQ(single(region, "prot_t"), &prot_body.ent());

  region.close(diagnostics);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Missing body for protected type 'lonely_t'");
  EXPECT_EQ(diagnostics[0].code, ErrorCode::MissingProtectedBodyType);
  EXPECT_EQ(diagnostics[0].pos.start().line, 3u);
}

TEST_F(RegionTest, DeferredConstantRules) {
  const AnyEnt& deferred = f.make(f.id("c"), AnyEntKind::DeferredConstant{integer}, 1);
  // Makes a new full constant at each call, tied to the same deferred one, so that it can be tried
  // in the package declaration and again in the body.
  auto full = [&](std::uint32_t line) -> const AnyEnt& {
    return f.constant("c", integer, line, Relation::declared_by(deferred));
  };

  Region package(RegionKind::PackageDeclaration);
  package.add(deferred, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  // Completing it in the package declaration itself is not allowed.
  package.add(full(2), diagnostics);

  // The body starts from a copy of the package's region, so it already sees the deferred constant.
  // Its kind has to change before the full constant is added, because that kind decides whether
  // the completion is allowed. Completing c in the copy leaves the package's own entry deferred.
  Region body = package;
  body.set_kind(RegionKind::PackageBody);
  const AnyEnt& completed = full(10);
  body.add(completed, diagnostics);
  // A body may not introduce deferred constants: d is reported and also kept out of the region, as
  // the later lookup shows.
  body.add(f.make(f.id("d"), AnyEntKind::DeferredConstant{integer}, 11), diagnostics);

  Region architecture;
  architecture.add(f.make(f.id("e"), AnyEntKind::DeferredConstant{integer}, 20), diagnostics);
  // Without a source position there is nowhere to report, so e2 adds no message. It is refused all
  // the same, which is why there are three messages and the architecture stays empty.
  architecture.add(f.make(f.id("e2"), AnyEntKind::DeferredConstant{integer}), diagnostics);

  EXPECT_EQ(messages(diagnostics),
            (std::vector<std::string>{"Full declaration of deferred constant is only allowed in a package body",
                                      "Deferred constants are only allowed in package declarations (not body)",
                                      "Deferred constants are only allowed in package declarations (not body)"}));
  for (const Diagnostic& d : diagnostics) EXPECT_EQ(d.code, ErrorCode::IllegalDeferredConstant);
  EXPECT_EQ(diagnostics[0].pos.start().line, 2u);
  EXPECT_EQ(diagnostics[2].pos.start().line, 20u);
  EXPECT_EQ(single(body, "c"), &completed);
  EXPECT_EQ(single(body, "d"), nullptr);
  EXPECT_EQ(single(package, "c"), &deferred);
  EXPECT_TRUE(architecture.entities().empty());

  // A separate list keeps the close results apart from the errors above. The body is quiet since c
  // was completed there, and the architecture is quiet since it holds nothing; the package still
  // has c deferred and reports it.
  DiagnosticList at_close;
  body.close(at_close);
  architecture.close(at_close);
  EXPECT_TRUE(at_close.empty());
  package.close(at_close);
  ASSERT_EQ(at_close.size(), 1u);
  EXPECT_EQ(at_close[0].message, "Deferred constant 'c' lacks corresponding full constant declaration in package body");
  EXPECT_EQ(at_close[0].code, ErrorCode::MissingDeferredDeclaration);

  // A region of kind Other never reports deferred constants, even when it holds one.
  Region other = package;
  // The copy still holds the deferred constant, so the silence at close comes from the region kind
  // and not from an empty region.
  other.set_kind(RegionKind::Other);
  DiagnosticList none;
  other.close(none);
  EXPECT_TRUE(none.empty());
}

// None of these entities has a source position, so the clashes produce no message. The rule that
// the first declaration stays is applied regardless.
TEST_F(RegionTest, CollisionsWithoutPositionAreSilent) {
  Region region;
  const AnyEnt& predefined = f.signal("now", integer);
  region.add(predefined, diagnostics);
  region.add(f.signal("now", integer), diagnostics);
  region.add(f.function("now", {}, integer), diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(single(region, "now"), &predefined);
}

TEST_F(RegionTest, SplitsKeepDeclarationOrderWhateverTheInsertionOrder) {
  TypeEnt bit = f.enumeration("BIT", {});
  Region component;
  // Added in reverse source order.
  const AnyEnt& p2 = f.port("p2", bit, Mode::Out, 9);
  const AnyEnt& p1 = f.port("p1", bit, Mode::In, 8);
  const AnyEnt& g2 = f.type("T", Type{Type::Interface{}}, 5).ent();
  const AnyEnt& g1 = f.generic("g1", integer, 4);
  for (const AnyEnt* e : {&p2, &p1, &g2, &g1}) component.add(*e, diagnostics);
  // A signal is neither a generic nor a port, so it must turn up in neither half of the split,
  // even though it has the lowest line.
  component.add(f.signal("plain", bit, 1), diagnostics);
  auto [generics, ports] = component.split_generics_and_ports();
  auto ids = [](const std::vector<InterfaceEnt>& list) {
    std::vector<EntityId> out;
    for (const InterfaceEnt& e : list) out.push_back(e.id());
    return out;
  };
  // Expected order follows the source lines: 4 and 5 for the generics, 8 and 9 for the ports, the
  // opposite of how they were added.
  EXPECT_EQ(ids(generics), (std::vector<EntityId>{g1.id, g2.id}));
  EXPECT_EQ(ids(ports), (std::vector<EntityId>{p1.id, p2.id}));

  Region package(RegionKind::PackageDeclaration);
  const AnyEnt& c = f.constant("c", integer, 7);
  const AnyEnt& h1 = f.function("h", {}, integer, 12);
  const AnyEnt& h2 = f.function("h", {&f.param("a", integer)}, integer, 11);
  const AnyEnt& gen_fn =
      f.subprogram(f.id("gf"), {}, integer, 3, Relation::none(), Overloaded::Variant::InterfaceSubprogram);
  for (const AnyEnt* e : {&c, &h1, &h2, &g1, &gen_fn, &g2}) package.add(*e, diagnostics);
  auto [formals, others] = package.split_package_generics();
  EXPECT_EQ(formals.list_kind(), InterfaceListKind::Generic);
  EXPECT_EQ(ids(formals.elements()), (std::vector<EntityId>{gen_fn.id, g1.id, g2.id}));
  EXPECT_EQ(others, (std::vector<const AnyEnt*>{&c, &h2, &h1}));
  EXPECT_TRUE(diagnostics.empty());
}

// Symbol ids depend on which file a parallel parse met first; what a region reports must not.
TEST(RegionDeterminismTest, CloseOrderDoesNotDependOnSymbolIds) {
  // Runs the same declarations with a chosen interning order and returns the lines of the close
  // diagnostics in the order reported.
  auto run = [](bool reverse_interning) {
    auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
    std::vector<std::string> names = {"zeta", "alpha", "mid", "beta", "omega", "gamma", "delta", "eps", "eta", "iota"};
    if (reverse_interning) {
      // Entering the names backwards before the fixture uses the table gives them opposite
      // relative ids. Later lookups by name find these symbols, so nothing but the ids differs
      // between the runs.
      for (auto it = names.rbegin(); it != names.rend(); ++it) symbols->insert(*it);
    }
    EntityFixture f(ArenaId{1}, "/zevrik/tests/fixture.vhd", symbols);
    TypeEnt integer = f.integer();
    Region region(RegionKind::PackageDeclaration);
    DiagnosticList diagnostics;
    std::uint32_t line = 1;
    for (const std::string& name : names) {
      region.add(f.make(f.id(name), AnyEntKind::DeferredConstant{integer}, line++), diagnostics);
    }
    region.close(diagnostics);
    std::vector<std::uint32_t> lines;
    for (const Diagnostic& d : diagnostics) lines.push_back(d.pos.start().line);
    return lines;
  };
  std::vector<std::uint32_t> forward = run(false);
  EXPECT_EQ(forward, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(run(true), forward);
}

}  // namespace
}  // namespace zevrik
