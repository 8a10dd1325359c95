/// @file shared_answers_test.cpp
/// @brief Use-visible sets shared across unit scopes: one answer per source list, a changed
/// region seen anew, the same answer on every thread; operator functions of shared sets only.
#include "analysis/shared_answers.h"

#include <gtest/gtest.h>

#include <thread>

#include "analysis/scope.h"
#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

class SharedAnswersTest : public ::testing::Test {
 protected:
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt bit = f.enumeration("BIT", {});
  DiagnosticList diagnostics;
  SharedAnswers shared;
  Region first{RegionKind::PackageDeclaration};
  Region second{RegionKind::PackageDeclaration};
  const AnyEnt& f_int = f.function("f", {&f.param("a", integer)}, integer, 1);
  const AnyEnt& f_bit = f.function("f", {&f.param("a", bit)}, integer, 2);

  void SetUp() override {
    first.add(f_int, diagnostics);
    second.add(f_bit, diagnostics);
  }

  /// The root scope of a unit whose use clauses make the regions visible in this order.
  Scope unit_using(std::initializer_list<const Region*> regions) {
    Scope root;
    root.share_answers(shared);
    std::uint32_t line = 10;
    for (const Region* region : regions) root.make_all_potentially_visible(f.pos(line++), *region);
    return root;
  }
  OverloadedName set_of(Scope& scope, std::string_view name) {
    auto found = scope.lookup(f.id(name));
    if (!found.ok() || !found.value().as_overloaded()) ADD_FAILURE() << "no overloaded set for " << name;
    return *found.value().as_overloaded();
  }
  static std::vector<EntityId> ids(const OverloadedName& set) {
    std::vector<EntityId> members;
    for (OverloadedEnt e : set.entities()) members.push_back(e.id());
    return members;
  }
};

TEST_F(SharedAnswersTest, UnitsWithTheSameUseClausesShareOneAnswer) {
  Scope unit1 = unit_using({&first, &second});
  Scope unit2 = unit_using({&first, &second});
  Scope unit3 = unit_using({&first, &second});
  const OverloadedName asked1 = set_of(unit1, "f");
  const OverloadedName asked2 = set_of(unit2, "f");
  const OverloadedName asked3 = set_of(unit3, "f");
  const std::vector<EntityId> expected{f_int.id, f_bit.id};
  EXPECT_EQ(ids(asked1), expected);
  EXPECT_EQ(ids(asked2), expected);
  // Kept from the second ask on.
  EXPECT_EQ(asked2.identity(), asked3.identity());
  EXPECT_NE(asked1.identity(), asked2.identity());

  // Another order of use clauses is another answer, in its own order.
  Scope reversed = unit_using({&second, &first});
  EXPECT_EQ(ids(set_of(reversed, "f")), (std::vector<EntityId>{f_bit.id, f_int.id}));
  // A nested scope without use clauses of its own answers as its unit does.
  Scope process = unit3.nested();
  EXPECT_EQ(set_of(process, "f").identity(), asked3.identity());
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(SharedAnswersTest, ARegionChangedLaterIsSeenByLaterUnits) {
  Scope unit1 = unit_using({&first, &second});
  Scope unit2 = unit_using({&first, &second});
  set_of(unit1, "f");
  set_of(unit2, "f");
  const AnyEnt& f_none = f.function("f", {}, integer, 3);
  first.add(f_none, diagnostics);
  Scope unit3 = unit_using({&first, &second});
  EXPECT_EQ(ids(set_of(unit3, "f")), (std::vector<EntityId>{f_int.id, f_none.id, f_bit.id}));
  // What was made visible by name, or a single entity, is not shared but still found.
  Scope by_name = unit_using({&first});
  by_name.make_potentially_visible(f.pos(20), f_bit);
  EXPECT_EQ(ids(set_of(by_name, "f")), (std::vector<EntityId>{f_int.id, f_none.id, f_bit.id}));
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(SharedAnswersTest, ANameNoUseClauseOffersIsFoundOnceOneDoes) {
  Scope unit = unit_using({&first, &second});
  auto missing = unit.lookup(f.id("g"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().as_not_found(), nullptr);
  // A miss is not kept: a used region that declares the name later answers.
  const AnyEnt& g = f.function("g", {}, integer, 3);
  second.add(g, diagnostics);
  EXPECT_EQ(ids(set_of(unit, "g")), std::vector<EntityId>{g.id});

  // A name an outer scope makes visible by name is found from a nested scope whose own use
  // clause offers nothing under it.
  const AnyEnt& h = f.constant("h", integer, 4);
  Scope outer = unit_using({&first});
  outer.make_potentially_visible(f.pos(20), h);
  Scope inner = outer.nested();
  inner.make_all_potentially_visible(f.pos(21), second);
  auto found = inner.lookup(f.id("h"));
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value().as_single(), &h);
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(SharedAnswersTest, EveryThreadGetsTheSameAnswer) {
  constexpr int kThreads = 8;
  const std::vector<EntityId> expected{f_bit.id, f_int.id};
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t]() {
      for (int unit = 0; unit < 50; ++unit) {
        Scope root = unit_using({&second, &first});
        auto found = root.lookup(f.id("f"));
        if (!found.ok() || !found.value().as_overloaded() || ids(*found.value().as_overloaded()) != expected) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST_F(SharedAnswersTest, OperatorFunctionsAreKeptForSharedSetsOnly) {
  int made = 0;
  const auto make = [&]() {
    ++made;
    return OperatorFunctions{};
  };
  const OverloadedName own = OverloadedName::single(*OverloadedEnt::from_any(f_int));
  EXPECT_EQ(shared.operator_functions(own, 1, make), nullptr);
  EXPECT_EQ(made, 0);

  Scope unit1 = unit_using({&first, &second});
  Scope unit2 = unit_using({&first, &second});
  set_of(unit1, "f");
  const OverloadedName kept = set_of(unit2, "f");
  const OperatorFunctions* functions = shared.operator_functions(kept, 1, make);
  ASSERT_NE(functions, nullptr);
  EXPECT_EQ(shared.operator_functions(kept, 1, make), functions);
  EXPECT_EQ(made, 1);
  EXPECT_NE(shared.operator_functions(kept, 2, make), functions);
  EXPECT_EQ(made, 2);
}

TEST_F(SharedAnswersTest, CallCandidatesAreKeptForSharedSetsOnly) {
  int made = 0;
  const auto make_from = [&](const OverloadedName& set) {
    return [&made, &set]() {
      ++made;
      return CallCandidates::read(set, true);
    };
  };
  const OverloadedName own = OverloadedName::single(*OverloadedEnt::from_any(f_int));
  EXPECT_EQ(shared.call_candidates(own, make_from(own)), nullptr);
  EXPECT_EQ(made, 0);

  Scope unit1 = unit_using({&first, &second});
  Scope unit2 = unit_using({&first, &second});
  set_of(unit1, "f");
  const OverloadedName kept = set_of(unit2, "f");
  const CallCandidates* candidates = shared.call_candidates(kept, make_from(kept));
  ASSERT_NE(candidates, nullptr);
  EXPECT_EQ(shared.call_candidates(kept, make_from(kept)), candidates);
  EXPECT_EQ(made, 1);
  ASSERT_EQ(candidates->candidates().size(), 2U);
  EXPECT_EQ(candidates->formal_base(candidates->candidates()[0], 0), integer);
  EXPECT_EQ(candidates->formal_base(candidates->candidates()[1], 0), bit);
}

}  // namespace
}  // namespace zevrik
