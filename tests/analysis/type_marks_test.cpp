/// @file type_marks_test.cpp
/// @brief Names that must be views, and the message of an index list of the wrong length.
#include "analysis/type_marks.h"

#include <gtest/gtest.h>

#include "analysis/indexed.h"
#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// The first two cases cover both forms of each word: 1 dimension with 2 indexes, then 2 dimensions
// with 1 index. The type u is made without the last argument that the other two pass, and its
// diagnostic carries the message but no related note.
TEST(DimensionMismatch, NamesDimensionsAndIndexesInTheirNumber) {
  EntityFixture f;
  const TypeEnt bit = f.enumeration("BIT", {});
  const TypeEnt vector = f.type("bv", Type{Type::Array{{f.integer()}, bit}}, 3);
  const TypeEnt matrix = f.type("m", Type{Type::Array{{f.integer(), f.integer()}, bit}}, 4);
  const TypeEnt unplaced = f.type("u", Type{Type::Array{{f.integer()}, bit}});
  const struct {
    TypeEnt array;
    std::size_t indexes, dimensions;
    std::string note;
  } cases[] = {
      {vector, 2, 1, "Array type 'bv' has 1 dimension, got 2 indexes"},
      {matrix, 1, 2, "Array type 'm' has 2 dimensions, got 1 index"},
      {unplaced, 3, 1, ""},
  };
  for (const auto& c : cases) {
    const Diagnostic d = dimension_mismatch(f.pos(9), c.array, c.indexes, c.dimensions);
    EXPECT_EQ(d.message, "Number of indexes does not match array dimension");
    EXPECT_EQ(d.code, ErrorCode::DimensionMismatch);
    // An empty note in the table stands for a diagnostic without related entries, so the third
    // case must not reach the access to related[0].
    if (c.note.empty()) {
      EXPECT_TRUE(d.related.empty());
    } else {
      ASSERT_EQ(d.related.size(), 1u);
      EXPECT_EQ(d.related[0].second, c.note);
    }
  }
}

TEST(ExpectView, AViewOrAnAliasOfOneIsTakenAsNamedAnythingElseIsRefused) {
  EntityFixture f;
  DesignRoot root(f.symbols());
  Arena arena(ArenaId{7});
  AnalyzeContext ctx(root, UnitId{f.sym("lib"), PrimaryKind::Package, UnitKey::primary(f.sym("p"))}, f.source(),
                     arena, f.tokens());
  const TypeEnt rec = f.type("rec", Type{Type::Record{}});
  const AnyEnt& view = f.make(f.id("v"), AnyEntKind(AnyEntKind::View{rec}), 2);
  // The signal has the same record type that the view is declared for, so its refusal rests on the
  // kind of the entity and not on its type.
  const AnyEnt& signal = f.signal("s", rec, 3);

  // Both calls write to this one list. It is checked to be empty after the view is accepted, so
  // the single entry found later must come from the refused signal.
  DiagnosticList diagnostics;
  const auto found = expect_view(ctx, ResolvedName(ResolvedName::OtherEntity{&view}), f.pos(5), diagnostics);
  ASSERT_TRUE(found.ok());
  // Compares addresses: the result must be the very entity that was named, not an equal one.
  EXPECT_EQ(found.value(), &view);
  EXPECT_TRUE(diagnostics.diagnostics().empty());

  const auto refused = expect_view(ctx, ResolvedName::from_scope_entity(signal).value(), f.pos(5), diagnostics);
  EXPECT_FALSE(refused.ok());
  ASSERT_EQ(diagnostics.diagnostics().size(), 1u);
  EXPECT_EQ(diagnostics.diagnostics()[0].message, "signal 's' is not a view");
  EXPECT_EQ(diagnostics.diagnostics()[0].code, ErrorCode::MismatchedKinds);
}

}  // namespace
}  // namespace zevrik
