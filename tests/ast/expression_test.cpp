/// @file expression_test.cpp
/// @brief Names and expressions: destruction of very deep trees, suffix references, node sizes.
#include "ast/expression.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "ast/display.h"
#include "builders.h"

namespace zevrik {
namespace {

using namespace ast_builders;

// The left-deep operator chain is the shape real (generated) code reaches; the other
// shapes are bounded by the parser's nesting limit and only need to beat the small stack.
constexpr int kDepth = 200000;
constexpr int kOtherDepth = 50000;

// Runs a function on a thread with a small stack, so a destructor that recursed once per
// level would overflow it.
void run_on_small_stack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

E left_chain(int depth) {
  E e = id("a");
  for (int i = 0; i < depth; ++i) e = bin(Operator::Concat, std::move(e), id("b"));
  return e;
}

E right_chain(int depth) {
  E e = id("a");
  for (int i = 0; i < depth; ++i) e = bin(Operator::Pow, id("b"), std::move(e));
  return e;
}

E unary_chain(int depth) {
  E e = id("a");
  for (int i = 0; i < depth; ++i) e = un(Operator::Not, std::move(e));
  return e;
}

E paren_chain(int depth) {
  E e = id("a");
  for (int i = 0; i < depth; ++i) e = paren(std::move(e));
  return e;
}

E aggregate_chain(int depth) {
  E e = id("a");
  for (int i = 0; i < depth; ++i) {
    Aggregate aggregate;
    aggregate.push_back(with_span(ElementAssociation(std::move(e)), kSpan));
    e = with_span(Expression(std::move(aggregate)), kSpan);
  }
  return e;
}

E call_chain(int depth) {
  E e = id("x");
  for (int i = 0; i < depth; ++i) e = expr(call(name("f"), list<AssociationElement>(actual(std::move(e)))));
  return e;
}

E selected_chain(int depth) {
  N n = name("a");
  for (int i = 0; i < depth; ++i) n = selected(std::move(n), "b");
  return expr(std::move(n));
}

E qualified_chain(int depth) {
  E e = id("a");
  for (int i = 0; i < depth; ++i) {
    e = with_span(Expression::qualified(QualifiedExpression{name("t"), paren(std::move(e))}), kSpan);
  }
  return e;
}

E slice_chain(int depth) {
  N n = name("v");
  for (int i = 0; i < depth; ++i) {
    n = with_span(Name::slice(std::move(n), DiscreteRange(range(integer(0), Direction::Ascending, integer(1)))), kSpan);
  }
  return expr(std::move(n));
}

TEST(ExpressionTest, DeepTreesAreDestroyedWithoutRecursion) {
  const struct {
    const char* shape;
    E (*build)(int);
    int depth;
  } shapes[] = {
      {"left-deep binary", left_chain, kDepth},        {"right-deep binary", right_chain, kOtherDepth},
      {"unary", unary_chain, kOtherDepth},             {"parenthesized", paren_chain, kOtherDepth},
      {"aggregate", aggregate_chain, kOtherDepth},     {"call", call_chain, kOtherDepth},
      {"selected name", selected_chain, kOtherDepth},  {"qualified", qualified_chain, kOtherDepth},
      {"slice", slice_chain, kOtherDepth},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.shape);
    bool done = false;
    run_on_small_stack([&] {
      {
        E tree = shape.build(shape.depth);
      }
      done = true;
    });
    EXPECT_TRUE(done);
  }
}

TEST(ExpressionTest, AssigningOverADeepTreeDestroysIt) {
  bool done = false;
  run_on_small_stack([&] {
    E tree = left_chain(kOtherDepth);
    tree = id("x");
    E deep = selected_chain(kOtherDepth);
    Name n = std::move(*deep.item.as_name());
    n = Name(sym("y"));
    done = true;
  });
  EXPECT_TRUE(done);
}

// Leaves that own memory: a long string, the boxed literals, and an aggregate emptied in
// place that keeps its buffer. A node ends without the variant's destructor when it owns
// nothing, so one that wrongly counted as empty would leak (the leak checker of the
// sanitizer build tells), on the shallow path and the deep one alike.
E owning_leaves() {
  const std::string text(64, 'x');
  Aggregate emptied;
  emptied.reserve(4);
  Aggregate held;
  E string_element = with_span(Expression(Literal::string(Latin1String(text))), kSpan);
  held.push_back(with_span(ElementAssociation(std::move(string_element)), kSpan));
  E e = with_span(Expression(std::move(emptied)), kSpan);
  e = bin(Operator::Concat, std::move(e), with_span(Expression(Literal::string(Latin1String(text))), kSpan));
  e = bin(Operator::Concat, std::move(e),
          with_span(Expression(Literal(BitString{std::nullopt, BaseSpecifier::X, Latin1String(text)})), kSpan));
  e = bin(Operator::Concat, std::move(e),
          with_span(Expression(Literal(PhysicalLiteral{AbstractLiteral::integer(10), {}})), kSpan));
  return bin(Operator::Concat, std::move(e), with_span(Expression(std::move(held)), kSpan));
}

TEST(ExpressionTest, NodesThatOwnMemoryFreeItShallowOrDeep) {
  { E shallow = owning_leaves(); }
  // Below a deep chain the leaves die from the work list, their husks afterwards.
  bool done = false;
  run_on_small_stack([&] {
    E tree = owning_leaves();
    for (int i = 0; i < kOtherDepth; ++i) tree = bin(Operator::Concat, std::move(tree), owning_leaves());
    // A husk moved from still holds its moved-from string.
    E moved = with_span(Expression(Literal::string(Latin1String(std::string(64, 'y')))), kSpan);
    E taken = std::move(moved);
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST(ExpressionTest, EmplaceBuildsOverAFreshSlotAndReplacesAnyOther) {
  bool done = false;
  run_on_small_stack([&] {
    // The null literal a slot is made as, a literal that owns its text and a deep tree each
    // give way to the new node; what they owned dies with them (a sanitizer build sees a leak).
    std::vector<Expression> slots;
    slots.emplace_back();
    slots.emplace_back(Literal::string(Latin1String(std::string(100, 'x'))));
    slots.push_back(std::move(left_chain(kOtherDepth).item));
    for (Expression& slot : slots) {
      slot.emplace<Name>(sym("n"));
      EXPECT_EQ(to_vhdl(slot), "n");
    }
    Expression fresh;
    fresh.emplace<Literal>(Literal::Character{'a'});
    EXPECT_EQ(to_vhdl(fresh), to_vhdl(Expression(Literal::character('a'))));
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST(ExpressionTest, LeftDeepChainPrintsWithoutRecursion) {
  std::string text;
  run_on_small_stack([&] {
    E tree = left_chain(kDepth);
    text = to_vhdl(tree);
  });
  EXPECT_EQ(text.size(), 1 + 4u * kDepth);
  EXPECT_EQ(text.substr(0, 9), "a & b & b");
  EXPECT_EQ(text.substr(text.size() - 5), "b & b");
}

TEST(ExpressionTest, SuffixReference) {
  const EntityId a_id = EntityId::create(ArenaId{1}, LocalId{1});
  const EntityId b_id = EntityId::create(ArenaId{1}, LocalId{2});
  auto resolved = [&](const std::string& text, EntityId id) {
    N n = name(text);
    n.item.as_designator()->reference.set(id);
    return n;
  };
  auto suffix_resolved = [&](N prefix, EntityId id) {
    N n = selected(std::move(prefix), "b");
    n.item.as_selected()->suffix.item.reference.set(id);
    return n;
  };

  // a(1)(2) follows both calls to a.
  N indexed = call(call(resolved("a", a_id), list<AssociationElement>(actual(integer(1)))),
                   list<AssociationElement>(actual(integer(2))));
  EXPECT_EQ(indexed.item.suffix_reference(), a_id);

  EXPECT_EQ(suffix_resolved(resolved("a", a_id), b_id).item.suffix_reference(), b_id);
  EXPECT_EQ(selected(resolved("a", a_id), "b").item.suffix_reference(), std::nullopt);
  EXPECT_EQ(name("a").item.suffix_reference(), std::nullopt);

  N slice = with_span(
      Name::slice(resolved("s", a_id), DiscreteRange(range(integer(0), Direction::Ascending, integer(3)))), kSpan);
  EXPECT_EQ(slice.item.suffix_reference(), a_id);

  // a.b'length and a.all end in no designator of their own.
  N length = attribute(suffix_resolved(resolved("a", a_id), b_id), AttributeDesignator(PlainAttribute::Length));
  EXPECT_EQ(length.item.suffix_reference(), std::nullopt);
  EXPECT_EQ(Name::selected_all(resolved("a", a_id)).suffix_reference(), std::nullopt);
}

TEST(ExpressionTest, NodesStayCompact) {
  // An operator node is two pointers and the operator occurrence; literals box their big
  // variants and a selected name is boxed whole, so that a name fits inline in every
  // expression without making it larger.
  EXPECT_LE(sizeof(Expression), 48u);
  EXPECT_LE(sizeof(Literal), 40u);
  EXPECT_LE(sizeof(Name), 40u);
  // Rare parts are boxed: an attribute's signature.
  EXPECT_LE(sizeof(AttributeName), 104u);
}

TEST(ExpressionTest, DefaultNodesAreLeaves) {
  EXPECT_EQ(to_vhdl(Expression()), "null");
  EXPECT_NE(Name().as_designator(), nullptr);
}

}  // namespace
}  // namespace zevrik
