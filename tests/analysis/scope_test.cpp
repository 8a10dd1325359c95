/// @file scope_test.cpp
/// @brief Hiding, overload merging, caching and invalidation, conversions and lookup diagnostics.
#include "analysis/scope.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;
using testing::related_lines;
using Notes = std::vector<std::pair<std::uint32_t, std::string>>;

// Tests build entities with the fixture, record them in a Region or a Scope, and then compare what
// a lookup returns: by address for a single entity, by an ordered list of ids for an overloaded
// set. Many expectations do double duty, because a successful lookup also fills the scope's cache,
// and later steps test whether that kept answer is dropped, copied into a nested scope or
// deliberately left stale. The order of lookups, additions and nesting within a test is therefore
// part of what it tests. Errors from adding entities collect in one list per test, which most
// tests expect to be empty at the end.
class ScopeTest : public ::testing::Test {
 protected:
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt bit = f.enumeration("BIT", {});
  DiagnosticList diagnostics;

  // Scopes see later changes to a region they were given, so the caller must keep the returned
  // region alive, and in place, for as long as a scope that uses it is asked.
  Region package_region(std::initializer_list<const AnyEnt*> ents) {
    Region region(RegionKind::PackageDeclaration);
    for (const AnyEnt* e : ents) region.add(*e, diagnostics);
    return region;
  }
  /// The entity a lookup found alone, or null.
  const AnyEnt* found(Scope& scope, std::string_view name) {
    // Null covers two outcomes: the lookup failed, or it succeeded with an answer that as_unique()
    // does not reduce to one entity. Tests that care which one it was call lookup() themselves.
    auto result = scope.lookup(f.id(name));
    return result.ok() ? result.value().as_unique() : nullptr;
  }
  std::vector<EntityId> set_of(Scope& scope, std::string_view name) { return set_of(scope, f.id(name)); }
  // A failed lookup and an answer that is not an overloaded set both give an empty list. Ids stay
  // in the order of entities(), so comparisons with this result check the order of the candidates
  // as well as their membership.
  std::vector<EntityId> set_of(Scope& scope, const Designator& designator) {
    auto result = scope.lookup(designator);
    std::vector<EntityId> ids;
    if (result.ok() && result.value().as_overloaded()) {
      for (OverloadedEnt e : result.value().as_overloaded()->entities()) ids.push_back(e.id());
    }
    return ids;
  }
};

TEST_F(ScopeTest, InnerSingleEntityHidesEverythingOutward) {
  Scope architecture;
  const AnyEnt& sig = f.signal("s", integer, 1);
  architecture.add(sig, diagnostics);
  Scope process = architecture.nested();
  const AnyEnt& var = f.object("s", ObjectClass::Variable, integer, 5);
  process.add(var, diagnostics);
  // A use clause inside the process does not make the outer names count either.
  Region pkg = package_region({&f.constant("s", integer, 9)});
  process.make_all_potentially_visible(f.pos(4), pkg);

  EXPECT_EQ(found(process, "s"), &var);
  // The variable was added to the nested scope alone, so the architecture must still answer with
  // its own signal.
  EXPECT_EQ(found(architecture, "s"), &sig);
}

TEST_F(ScopeTest, DeclaredOverloadsMergeWithOuterAndVisibleOnes) {
  // The two functions differ in their parameter type, so they can stand in one overloaded set. The
  // constant of the same name cannot join such a set.
  const AnyEnt& f_int = f.function("f", {&f.param("a", integer)}, integer, 1);
  const AnyEnt& f_bit = f.function("f", {&f.param("a", bit)}, integer, 2);
  const AnyEnt& f_const = f.constant("f", integer, 3);
  Region functions = package_region({&f_bit});
  Region constants = package_region({&f_const});

  Scope with_functions;
  with_functions.make_all_potentially_visible(f.pos(10), functions);
  with_functions.add(f_int, diagnostics);
  // The declared function comes first although the use clause was made before it: a region's own
  // declarations precede what is merely made visible.
  EXPECT_EQ(set_of(with_functions, "f"), (std::vector<EntityId>{f_int.id, f_bit.id}));

  Scope with_constant;
  with_constant.make_all_potentially_visible(f.pos(10), constants);
  with_constant.add(f_int, diagnostics);
  // The use-visible constant is neither merged nor reported as a conflict. The declared function
  // hides it, leaving a set of one.
  EXPECT_EQ(set_of(with_constant, "f"), (std::vector<EntityId>{f_int.id}));

  // Outward, sets merge up to the first region whose entry is a single entity.
  Scope outer;
  const AnyEnt& g_outer = f.function("g", {&f.param("a", integer)}, integer, 20);
  outer.add(g_outer, diagnostics);
  Scope middle = outer.nested();
  const AnyEnt& g_middle = f.function("g", {&f.param("a", bit)}, integer, 21);
  middle.add(g_middle, diagnostics);
  Scope inner = middle.nested();
  const AnyEnt& g_inner = f.function("g", {}, integer, 22);
  inner.add(g_inner, diagnostics);
  EXPECT_EQ(set_of(inner, "g"), (std::vector<EntityId>{g_inner.id, g_middle.id, g_outer.id}));

  // The signal sits between the two functions, so the outward walk ends there. It hides g_outer
  // without entering the set itself, and only g_inner is left.
  Scope blocked = outer.nested();
  blocked.add(f.signal("g", integer, 30), diagnostics);
  Scope innermost = blocked.nested();
  innermost.add(g_inner, diagnostics);
  EXPECT_EQ(set_of(innermost, "g"), (std::vector<EntityId>{g_inner.id}));
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(ScopeTest, FailuresAreNotCachedButAnswersAre) {
  const AnyEnt& c1 = f.constant("c", integer, 1);
  const AnyEnt& c2 = f.constant("c", integer, 2);
  Region pkg1(RegionKind::PackageBody);
  Region pkg2(RegionKind::PackageBody);
  pkg1.add(c1, diagnostics);
  pkg2.add(c2, diagnostics);
  Scope scope;
  scope.make_all_potentially_visible(f.pos(10), pkg1);
  scope.make_all_potentially_visible(f.pos(11), pkg2);

  auto conflict = scope.lookup(f.id("c"));
  ASSERT_FALSE(conflict.ok());
  ASSERT_NE(conflict.error().as_conflict(), nullptr);
  // Each of the two candidates contributes two notes, one for where it was made visible and one
  // for where it was declared.
  EXPECT_EQ(conflict.error().as_conflict()->conflict.notes.size(), 4u);

  // Change a visible region behind the scope's back (no scope operation, so no cache entry
  // is dropped): the entry of pkg2 now stands for c1 as well.
  const AnyEnt& alias = f.make(f.id("c"), AnyEntKind::ObjectAlias{*ObjectEnt::from_any(c1), integer}, 3, nullptr,
                               Relation::declared_by(c2));
  // The alias is related to c2 through declared_by, so it takes over the entry for the name
  // instead of being reported as a duplicate.
  pkg2.add(alias, diagnostics);
  // Both use clauses now lead to c1, so the conflict is gone. Had the earlier failure been cached,
  // this lookup would still fail.
  EXPECT_EQ(found(scope, "c"), &c1);

  // The same rule holds for a name that was not found: the miss must leave nothing behind, or d1
  // would stay invisible after it is added to pkg1.
  EXPECT_NE(scope.lookup(f.id("d")).error().as_not_found(), nullptr);
  const AnyEnt& d1 = f.constant("d", integer, 4);
  pkg1.add(d1, diagnostics);
  EXPECT_EQ(found(scope, "d"), &d1);

  // A successful answer is cached: the same change behind its back is not seen.
  const AnyEnt& d2 = f.constant("d", integer, 5, Relation::declared_by(d1));
  pkg1.add(d2, diagnostics);
  EXPECT_EQ(found(scope, "d"), &d1);
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(ScopeTest, ScopeOperationsDropTheAffectedAnswers) {
  Scope scope;
  const AnyEnt& f1 = f.function("f", {}, integer, 1);
  scope.add(f1, diagnostics);
  EXPECT_EQ(set_of(scope, "f"), (std::vector<EntityId>{f1.id}));
  const AnyEnt& f2 = f.function("f", {&f.param("a", bit)}, integer, 2);
  scope.add(f2, diagnostics);
  // The lookup just before cached a set holding f1 alone. Adding f2 has to drop that answer,
  // otherwise the second overload would never show up.
  EXPECT_EQ(set_of(scope, "f"), (std::vector<EntityId>{f1.id, f2.id}));

  const AnyEnt& x1 = f.constant("x", integer, 3);
  const AnyEnt& x2 = f.constant("x", integer, 4);
  Region pkg = package_region({&x2});
  scope.make_potentially_visible(f.pos(10), x1);
  EXPECT_EQ(found(scope, "x"), &x1);
  // This brings in a whole region rather than one name, yet the cached answer for x must go too:
  // with x2 now visible as well, the right result is a conflict and no longer x1.
  scope.make_all_potentially_visible(f.pos(11), pkg);
  EXPECT_FALSE(scope.lookup(f.id("x")).ok());

  const AnyEnt& lib = f.make(f.id("mylib"), AnyEntKind::Library{});
  EXPECT_FALSE(scope.lookup(f.id("work")).ok());
  // The entity is filed under the name passed in, not under its own designator, so the library
  // called mylib answers to work. It is made visible without a position.
  scope.make_potentially_visible_with_name(std::nullopt, f.id("work"), lib);
  EXPECT_EQ(found(scope, "work"), &lib);

  Visibility context;
  const AnyEnt& y = f.constant("y", integer, 6);
  context.make_potentially_visible(f.pos(12), y.designator, y);
  // Filling a separate Visibility has no effect on the scope until it is merged in, so y is still
  // unknown here.
  EXPECT_FALSE(scope.lookup(f.id("y")).ok());
  scope.add_context_visibility(f.pos(13), context);
  EXPECT_EQ(found(scope, "y"), &y);
}

TEST_F(ScopeTest, MakingATypeVisibleDropsTheAnswersOfItsOperators) {
  TypeEnt t1 = f.type("t1", Type{Type::Integer{}}, 1);
  TypeEnt t2 = f.type("t2", Type{Type::Integer{}}, 2);
  // The equality operators belong to their types through the arena. Making a type visible then
  // brings its operators along, without a use clause that names them.
  const AnyEnt& eq1 = f.implicit_op(Operator::EQ, {&f.param("l", t1), &f.param("r", t1)}, bit, t1.ent());
  const AnyEnt& eq2 = f.implicit_op(Operator::EQ, {&f.param("l", t2), &f.param("r", t2)}, bit, t2.ent());
  f.arena.add_implicit(t1.id(), eq1);
  f.arena.add_implicit(t2.id(), eq2);

  Scope scope;
  scope.make_potentially_visible(f.pos(10), t1.ent());
  EXPECT_EQ(set_of(scope, Designator(Operator::EQ)), (std::vector<EntityId>{eq1.id}));
  // The name made visible is t2, but the answer that goes stale is the one for the equality
  // operator. Dropping only the type's own designator would leave the set at eq1 alone.
  scope.make_potentially_visible(f.pos(11), t2.ent());
  EXPECT_EQ(set_of(scope, Designator(Operator::EQ)), (std::vector<EntityId>{eq1.id, eq2.id}));
}

TEST_F(ScopeTest, NestedScopeStartsWithItsParentsAnswers) {
  const AnyEnt& visible = f.constant("x", integer, 1);
  Region pkg = package_region({&visible});
  Scope parent;
  parent.make_all_potentially_visible(f.pos(10), pkg);
  // This lookup is a needed step as well as a check: it puts the answer for x in the parent's
  // cache, which the child then copies when it is nested.
  EXPECT_EQ(found(parent, "x"), &visible);

  Scope child = parent.nested();
  const AnyEnt& declared = f.signal("x", integer, 2);
  parent.add(declared, diagnostics);
  // The child answers from the copy of the cache and does not walk the parent again.
  EXPECT_EQ(found(child, "x"), &visible);
  EXPECT_EQ(found(parent, "x"), &declared);
  Scope later = parent.nested();
  // A scope nested after the change copies a cache from which the old answer is gone, so it finds
  // the signal. When a scope was nested thus decides what it sees.
  EXPECT_EQ(found(later, "x"), &declared);
}

TEST_F(ScopeTest, NestedScopesKeepTheirOwnAnswersWhileTheParentChanges) {
  const AnyEnt& visible_x = f.constant("x", integer, 1);
  const AnyEnt& visible_y = f.constant("y", integer, 2);
  Region pkg = package_region({&visible_x, &visible_y});
  Scope parent;
  parent.make_all_potentially_visible(f.pos(10), pkg);
  // Both names are looked up before nesting so that the first child starts with both answers. Only
  // y changes while that child is alive; x changes after it is gone.
  EXPECT_EQ(found(parent, "x"), &visible_x);
  EXPECT_EQ(found(parent, "y"), &visible_y);

  const AnyEnt& declared_x = f.signal("x", integer, 3);
  const AnyEnt& declared_y = f.signal("y", integer, 4);
  {
    Scope child = parent.nested();
    parent.add(declared_y, diagnostics);
    // The parent dropped its answer for y while the child was alive. The child's kept answer must
    // not be touched by that.
    EXPECT_EQ(found(child, "y"), &visible_y);
    EXPECT_EQ(found(parent, "y"), &declared_y);
  }
  // With the first child gone, the next one must see both changes of the parent.
  parent.add(declared_x, diagnostics);
  Scope child = parent.nested();
  EXPECT_EQ(found(child, "x"), &declared_x);
  EXPECT_EQ(found(child, "y"), &declared_y);
  EXPECT_EQ(found(parent, "x"), &declared_x);
  EXPECT_TRUE(diagnostics.empty());
}

// A parent that changes answers while the children it nested before are alive: each child
// keeps the answers of its own moment, however many such children are alive at once.
TEST_F(ScopeTest, LiveChildrenKeepTheAnswersOfTheMomentTheyWereNested) {
  constexpr int kCount = 12;
  std::vector<const AnyEnt*> visible;
  std::vector<const AnyEnt*> declared;
  Region pkg = package_region({});
  for (int i = 0; i < kCount; ++i) {
    visible.push_back(&f.constant("c" + std::to_string(i), integer, 1));
    declared.push_back(&f.signal("c" + std::to_string(i), integer, 2));
    pkg.add(*visible.back(), diagnostics);
  }
  Scope parent;
  parent.make_all_potentially_visible(f.pos(3), pkg);
  std::vector<Scope> children;
  for (int i = 0; i < kCount; ++i) {
    // The names declared so far are not looked for again: their answers stay dropped.
    for (int j = i; j < kCount; ++j) ASSERT_EQ(found(parent, "c" + std::to_string(j)), visible[j]);
    children.push_back(parent.nested());
    // This happens after child i was nested, so child i still has the constant for name i, while
    // each later child sees the signal.
    parent.add(*declared[i], diagnostics);
  }
  for (int i = 0; i < kCount; ++i) {
    for (int j = 0; j < kCount; ++j) {
      // Child i was nested after the first i names were declared. Child 3, for example, finds
      // signals for c0 to c2, by asking the parent, and constants for c3 to c11, from its copied
      // answers.
      EXPECT_EQ(found(children[i], "c" + std::to_string(j)), j < i ? declared[j] : visible[j]) << i << " " << j;
    }
  }
  Scope last = parent.nested();
  for (int j = 0; j < kCount; ++j) EXPECT_EQ(found(last, "c" + std::to_string(j)), declared[j]);
  EXPECT_TRUE(diagnostics.empty());
}

// Regions of more than a few names are searched by hash: every map on the way out (the
// enclosing regions, a used package, names used one by one) must be probed with the hash it
// files the designator under, for each kind of designator.
TEST_F(ScopeTest, LargeRegionsAreFoundOnEveryWayOut) {
  std::vector<Designator> declared;
  std::vector<Designator> used;
  std::vector<Designator> named;
  for (int i = 0; i < 12; ++i) {
    declared.push_back(f.id("d" + std::to_string(i)));
    used.push_back(f.id("u" + std::to_string(i)));
    named.push_back(f.id("n" + std::to_string(i)));
  }
  // Characters and an operator symbol join the twelve identifiers, so that the lookups cover
  // different kinds of designator and not just names from the symbol table.
  declared.push_back(Designator::character('x'));
  used.push_back(Designator::character('y'));
  used.push_back(Designator::operator_symbol(Operator::Plus));

  Scope outer;
  std::vector<const AnyEnt*> outer_ents;
  for (const Designator& d : declared) outer_ents.push_back(&f.literal(d, bit, 1));
  for (const AnyEnt* e : outer_ents) outer.add(*e, diagnostics);
  std::vector<const AnyEnt*> used_ents;
  for (const Designator& d : used) used_ents.push_back(&f.literal(d, bit, 2));
  Region pkg = package_region({});
  for (const AnyEnt* e : used_ents) pkg.add(*e, diagnostics);
  outer.make_all_potentially_visible(f.pos(3), pkg);
  std::vector<const AnyEnt*> named_ents;
  for (const Designator& d : named) {
    named_ents.push_back(&f.literal(d, bit, 4));
    outer.make_potentially_visible(f.pos(5), *named_ents.back());
  }

  // The middle scope declares a name, so it walks the regions itself; the inner one asks it.
  Scope middle = outer.nested();
  middle.add(f.signal("m", integer, 6), diagnostics);
  Scope inner = middle.nested();
  // The fixture's found() takes an identifier's text, which cannot express a character or an
  // operator, so this variant takes the designator itself.
  const auto unique = [](Scope& scope, const Designator& d) -> const AnyEnt* {
    auto result = scope.lookup(d);
    return result.ok() ? result.value().as_unique() : nullptr;
  };
  // No lookup ran before the scopes were nested, so none of them starts with a copied answer and
  // the inner scope, asked first, depends on the walk outward.
  for (Scope* scope : {&inner, &middle, &outer}) {
    for (std::size_t i = 0; i < declared.size(); ++i) EXPECT_EQ(unique(*scope, declared[i]), outer_ents[i]);
    for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(unique(*scope, used[i]), used_ents[i]);
    for (std::size_t i = 0; i < named.size(); ++i) EXPECT_EQ(unique(*scope, named[i]), named_ents[i]);
    // A name that is nowhere has to pass through all the maps and still come out as a failure.
    EXPECT_FALSE(scope->lookup(f.id("absent")).ok());
  }
  EXPECT_TRUE(diagnostics.empty());
}

// Many kept answers, dropped in an order unrelated to where the cache filed them: each
// dropped one is looked for anew and every other one stays as it was.
TEST_F(ScopeTest, AnswersDroppedInAnyOrderLeaveTheOthersKept) {
  constexpr int kCount = 300;
  std::vector<const AnyEnt*> visible;
  std::vector<const AnyEnt*> declared;
  Region pkg = package_region({});
  for (int i = 0; i < kCount; ++i) {
    visible.push_back(&f.constant("k" + std::to_string(i), integer, 1));
    declared.push_back(&f.signal("k" + std::to_string(i), integer, 2));
    pkg.add(*visible.back(), diagnostics);
  }
  Scope parent;
  parent.make_all_potentially_visible(f.pos(3), pkg);
  // All 300 answers must be in the cache before the additions begin, otherwise there would be
  // nothing to drop.
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(found(parent, "k" + std::to_string(i)), visible[i]);
  const auto is_declared = [](int i) { return i % 3 == 0; };
  // The first pass goes down over odd numbers (297, 291, ... 3) and the second goes up over even
  // ones (0, 6, ... 294). Together they declare each multiple of 3 once, 100 names in all, and
  // leave 200 kept answers alone.
  for (int i = kCount - 1; i >= 0; i -= 2) {
    if (is_declared(i)) parent.add(*declared[i], diagnostics);
  }
  for (int i = 0; i < kCount; i += 2) {
    if (is_declared(i)) parent.add(*declared[i], diagnostics);
  }
  Scope child = parent.nested();
  for (Scope* scope : {&parent, &child}) {
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(found(*scope, "k" + std::to_string(i)), is_declared(i) ? declared[i] : visible[i]) << i;
    }
  }
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(ScopeTest, InnermostUseClauseIsTheOneRemembered) {
  const AnyEnt& c1 = f.constant("c", integer, 1);
  const AnyEnt& c2 = f.constant("c", integer, 2);
  Scope outer;
  outer.make_potentially_visible(f.pos(10), c1);
  Scope inner = outer.nested();
  inner.make_potentially_visible(f.pos(20), c1);
  inner.make_potentially_visible(f.pos(30), c2);
  auto result = inner.lookup(f.id("c"));
  ASSERT_FALSE(result.ok());
  Diagnostic d = no_declaration(result.error(), f.tokens(), 40);
  EXPECT_EQ(related_lines(d), (Notes{{20, "Conflicting name 'c' made visible here"},
                                     {1, "Conflicting name 'c' declared here"},
                                     {30, "Conflicting name 'c' made visible here"},
                                     {2, "Conflicting name 'c' declared here"}}));
}

TEST_F(ScopeTest, AnonymousDesignatorsCountPerScope) {
  Scope scope;
  EXPECT_EQ(scope.anonymous_designator(), Designator::anonymous(0));
  EXPECT_EQ(scope.anonymous_designator(), Designator::anonymous(1));
  // Numbering starts again at 0 in a nested scope although the parent has already given out 0 and
  // 1, so these designators are unique only within one scope.
  EXPECT_EQ(scope.nested().anonymous_designator(), Designator::anonymous(0));
}

TEST_F(ScopeTest, ConversionsAndRegionKinds) {
  Scope root;
  // The nested scope is passed as a temporary, so nothing else holds it. Converting a scope that
  // is still held elsewhere ends the process.
  Scope package = Scope::in_package_declaration(root.nested());
  const AnyEnt& deferred = f.make(f.id("k"), AnyEntKind::DeferredConstant{integer}, 3);
  package.add(deferred, diagnostics);
  package.make_potentially_visible(f.pos(1), f.signal("v", integer, 2));
  EXPECT_TRUE(diagnostics.empty());
  // lookup_immediate() sees what the region itself declares, such as k, but not v, which was only
  // made visible.
  ASSERT_TRUE(package.lookup_immediate(f.id("k")).has_value());
  EXPECT_FALSE(package.lookup_immediate(f.id("v")).has_value());
  package.close(diagnostics);
  // The list was empty until close(), which reports one problem; the region's sole declaration is
  // the constant k, still deferred.
  EXPECT_EQ(diagnostics.size(), 1u);

  Region finished = Scope::into_region(std::move(package));
  EXPECT_EQ(finished.kind(), RegionKind::PackageDeclaration);
  // Extending a finished package declaration yields a package body that keeps the declaration's
  // entities as its own and also its visible names, so both k and v can be found from it.
  Scope body = Scope::extend(finished, root);
  EXPECT_TRUE(body.lookup_immediate(f.id("k")).has_value());
  EXPECT_TRUE(body.lookup(f.id("v")).ok());
  // This also gives up the body's hold on root, which must happen before root is converted below,
  // since a scope with a live child cannot be converted.
  EXPECT_EQ(Scope::into_region(std::move(body)).kind(), RegionKind::PackageBody);

  Region other;
  // A region of kind Other stays so when extended, and a region can be extended without a parent
  // scope.
  EXPECT_EQ(Scope::into_region(Scope::extend(other, std::nullopt)).kind(), RegionKind::Other);
  Visibility visibility = Scope::into_visibility(std::move(root));
  EXPECT_TRUE(visibility.all_in_regions().empty());
}

TEST_F(ScopeTest, LookupErrorsBecomeDiagnostics) {
  struct Case {
    Designator designator;
    std::string message;
  };
  const Case cases[] = {
      {f.id("Missing"), "No declaration of 'Missing'"},
      {Designator::character('x'), "No declaration of 'x'"},
      {Designator(Operator::Plus), "No declaration of operator '+'"},
      {Designator::anonymous(3), "No declaration of <anonymous>"},
  };
  Scope scope;
  for (const Case& c : cases) {
    auto result = scope.lookup(c.designator);
    ASSERT_FALSE(result.ok());
    Diagnostic at_token = no_declaration(result.error(), f.tokens(), 7);
    EXPECT_EQ(at_token.message, c.message);
    EXPECT_EQ(at_token.code, ErrorCode::Unresolved);
    EXPECT_EQ(at_token.pos.start().line, 7u);
    Diagnostic at_span = no_declaration_at_span(result.error(), f.tokens(), TokenSpan(8, 9));
    EXPECT_EQ(at_span.message, c.message);
    EXPECT_EQ(at_span.pos.end().line, 9u);
  }
}

// Symbol ids depend on which file a parallel parse met first; conflict notes and overloaded
// candidates must come out the same whatever the ids.
TEST(ScopeDeterminismTest, OutputDoesNotDependOnSymbolIds) {
  auto run = [](bool reverse_interning) {
    auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
    std::vector<std::string> names = {"k", "pkg_c", "pkg_b", "pkg_a", "f", "INTEGER", "BIT"};
    if (reverse_interning) {
      // Both branches insert the same names, in opposite orders, so each name gets a different id
      // in the two runs. This comes before the fixture is built on the table, because the
      // fixture's own names would otherwise be numbered first.
      for (const std::string& n : names) symbols->insert(n);
    } else {
      for (auto it = names.rbegin(); it != names.rend(); ++it) symbols->insert(*it);
    }
    EntityFixture f(ArenaId{1}, "/zevrik/tests/fixture.vhd", symbols);
    TypeEnt integer = f.integer();
    TypeEnt bit = f.enumeration("BIT", {});
    DiagnosticList diagnostics;
    std::vector<Region> regions(3, Region(RegionKind::PackageDeclaration));
    regions[0].add(f.constant("k", integer, 1), diagnostics);
    regions[1].add(f.constant("k", integer, 2), diagnostics);
    // The third k is a function, so the conflict mixes single entities with an overloadable one.
    regions[2].add(f.function("k", {}, integer, 3), diagnostics);
    for (std::size_t i = 0; i < regions.size(); ++i) {
      // The three signatures all differ: INTEGER to INTEGER, BIT to INTEGER and INTEGER to BIT.
      // They merge into one set instead of conflicting.
      regions[i].add(f.function("f", {&f.param("a", i == 1 ? bit : integer)}, i == 2 ? bit : integer,
                                static_cast<std::uint32_t>(5 + i)),
                     diagnostics);
    }
    Scope scope;
    // Two use clauses on one line: equal sort keys keep the order the candidates were found.
    scope.make_all_potentially_visible(f.pos(20, 30), regions[2]);
    scope.make_all_potentially_visible(f.pos(20, 0), regions[1]);
    scope.make_all_potentially_visible(f.pos(10), regions[0]);
    std::vector<std::string> out;
    auto conflict = scope.lookup(f.id("k"));
    Diagnostic d = no_declaration(conflict.error(), f.tokens(), 40);
    for (const auto& [pos, message] : d.related) {
      out.push_back(std::to_string(pos.start().line) + ":" + std::to_string(pos.start().character) + " " + message);
    }
    for (OverloadedEnt e : scope.lookup(f.id("f")).value().as_overloaded()->entities()) out.push_back(e.describe());
    return out;
  };
  std::vector<std::string> expected = {
      "10:0 Conflicting name 'k' made visible here",
      "1:0 Conflicting name 'k' declared here",
      "20:30 Conflicting name 'k' made visible here",
      "3:0 Conflicting name 'k' declared here",
      "20:0 Conflicting name 'k' made visible here",
      "2:0 Conflicting name 'k' declared here",
      "function f[INTEGER return BIT]",
      "function f[BIT return INTEGER]",
      "function f[INTEGER return INTEGER]",
  };
  // Comparing each run with a fixed list, rather than with the other run, also catches an order
  // that is stable but wrong.
  EXPECT_EQ(run(false), expected);
  EXPECT_EQ(run(true), expected);
}

using ScopeDeathTest = ScopeTest;

TEST_F(ScopeDeathTest, ConvertingAScopeStillHeldIsAnInternalError) {
  Scope parent;
  Scope child = parent.nested();
  // The statement runs in a separate process, so parent is not really moved from here. The check
  // expects exit code 101 and the message on standard error.
  EXPECT_EXIT(Scope::into_region(std::move(parent)), ::testing::ExitedWithCode(101), "Expect no child regions");
  Scope held;
  // A plain copy shares the scope's state, so it counts as a holder just as a nested child does.
  // Passing copy by value below adds yet another.
  Scope copy = held;
  EXPECT_EXIT(Scope::into_visibility(std::move(held)), ::testing::ExitedWithCode(101), "Expect no child regions");
  EXPECT_EXIT(Scope::in_package_declaration(copy), ::testing::ExitedWithCode(101), "Expect no child regions");
}

}  // namespace
}  // namespace zevrik
