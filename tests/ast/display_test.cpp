/// @file display_test.cpp
/// @brief The VHDL text of hand-built and of parsed names, expressions, literals, ranges and subtypes.
#include "ast/display.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "builders.h"
#include "syntax/expression.h"
#include "syntax/parse_helpers.h"
#include "syntax/subtype_indication.h"

namespace zevrik {
namespace {

using namespace ast_builders;

// One row of a table that expect_all checks. Both texts are finished strings by the time the table
// exists, because to_vhdl runs while the braced list is being evaluated. Nodes built inside a row
// are therefore gone before the first comparison, and a crash while printing one row stops the
// test before it can report another. Both members are plain strings, so rows written the wrong way
// round still compile and merely mislabel a failure.
struct Case {
  std::string expected;
  std::string printed;
};

// EXPECT_EQ does not leave the function, so one run reports each wrong row of a table. The
// reported location is this loop and not the row, which leaves the two texts as the only clue to
// the row that failed.
void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.printed, c.expected);
}

// The cast to std::uint8_t keeps the byte value where char is signed: '\xE9' becomes 233 instead
// of a negative number.
E character(char c) { return with_span(Expression(Literal::character(static_cast<std::uint8_t>(c))), kSpan); }
// Takes the value without its surrounding quotes, one byte per character. In this file an
// unqualified string means this helper, so the standard type needs its std:: prefix.
E string(const char* text) { return with_span(Expression(Literal::string(Latin1String(text))), kSpan); }

// Brackets are expected where the shape of the tree differs from what precedence and left grouping
// would give. Minus(Minus(a, b), c) prints bare as a - b - c, while Minus(a, Minus(b, c)) needs a
// - (b - c), since dropping that pair would regroup the operands and change the value.
TEST(DisplayTest, OperatorGrouping) {
  using O = Operator;
  // The second and third rows expect the same text: a parenthesis node already in the tree and
  // brackets the printer has to add must give one pair, not two. In the last row "+" binds tighter
  // than sll, so the sum on the right stays bare.
  expect_all({
      {"a + b * c", to_vhdl(bin(O::Plus, id("a"), bin(O::Times, id("b"), id("c"))))},
      // A tree without the parenthesis node gets the brackets its precedence needs.
      {"(a + b) * c", to_vhdl(bin(O::Times, bin(O::Plus, id("a"), id("b")), id("c")))},
      {"(a + b) * c", to_vhdl(bin(O::Times, paren(bin(O::Plus, id("a"), id("b"))), id("c")))},
      {"a - b - c", to_vhdl(bin(O::Minus, bin(O::Minus, id("a"), id("b")), id("c")))},
      {"a - (b - c)", to_vhdl(bin(O::Minus, id("a"), bin(O::Minus, id("b"), id("c"))))},
      {"a ** b ** c", to_vhdl(bin(O::Pow, bin(O::Pow, id("a"), id("b")), id("c")))},
      {"a ** (b ** c)", to_vhdl(bin(O::Pow, id("a"), bin(O::Pow, id("b"), id("c"))))},
      {"a & b & c", to_vhdl(bin(O::Concat, bin(O::Concat, id("a"), id("b")), id("c")))},
      {"a = b and c /= d",
       to_vhdl(bin(O::And, bin(O::EQ, id("a"), id("b")), bin(O::NE, id("c"), id("d"))))},
      {"(a and b) = c", to_vhdl(bin(O::EQ, bin(O::And, id("a"), id("b")), id("c")))},
      // Equal precedence groups left without brackets, even across operators.
      {"a or b and c", to_vhdl(bin(O::And, bin(O::Or, id("a"), id("b")), id("c")))},
      // A spine whose innermost node needs brackets: ((a + b) * c) / d.
      {"(a + b) * c / d",
       to_vhdl(bin(O::Div, bin(O::Times, bin(O::Plus, id("a"), id("b")), id("c")), id("d")))},
      {"x sll 2 + 1", to_vhdl(bin(O::SLL, id("x"), bin(O::Plus, integer(2), integer(1))))},
  });
}

// A unary operand is treated by where it stands. As the left operand of "*" or "**" a sign is
// bracketed, as in (-a) * b, but as the right operand of "+" it is bare, as in a + -b. A sign
// directly on a sign, and a not on a not, are separated by brackets.
TEST(DisplayTest, UnaryOperators) {
  using O = Operator;
  // Trees over the same operands must stay distinguishable: Pow(Abs(a), b) prints abs a ** b,
  // while Abs(Pow(a, b)) prints abs (a ** b). The rows pin the exact text rather than the fewest
  // brackets: -(a * b) keeps its pair although the sign binds looser than "*".
  expect_all({
      {"not a and b", to_vhdl(bin(O::And, un(O::Not, id("a")), id("b")))},
      {"-(a * b)", to_vhdl(un(O::Minus, bin(O::Times, id("a"), id("b"))))},
      {"(-a) * b", to_vhdl(bin(O::Times, un(O::Minus, id("a")), id("b")))},
      // A sign binds looser than "*": as a left operand of "*" it keeps its brackets.
      {"(-a) ** 2", to_vhdl(bin(O::Pow, un(O::Minus, id("a")), integer(2)))},
      {"a + -b", to_vhdl(bin(O::Plus, id("a"), un(O::Minus, id("b"))))},
      {"-(-a)", to_vhdl(un(O::Minus, un(O::Minus, id("a"))))},
      {"not (not a)", to_vhdl(un(O::Not, un(O::Not, id("a"))))},
      {"abs -a", to_vhdl(un(O::Abs, un(O::Minus, id("a"))))},
      {"-abs a", to_vhdl(un(O::Minus, un(O::Abs, id("a"))))},
      {"?? (a = b)", to_vhdl(un(O::QueQue, bin(O::EQ, id("a"), id("b"))))},
      {"and v", to_vhdl(un(O::And, id("v")))},
      {"+1", to_vhdl(un(O::Plus, integer(1)))},
      {"abs a ** b", to_vhdl(bin(O::Pow, un(O::Abs, id("a")), id("b")))},
      {"abs (a ** b)", to_vhdl(un(O::Abs, bin(O::Pow, id("a"), id("b"))))},
  });
}

// Reals are expected by value, with neither exponent nor empty fraction: 1e-6 gives 0.000001, 1e16
// gives a 1 and sixteen zeros, and 1000.0 gives 1000. The text alone therefore does not tell a
// whole real from an integer.
TEST(DisplayTest, Literals) {
  // Builds a bit string from its three parts. std::nullopt as the length leaves out the number
  // before the base, so the same base and value print as d"15" without a length but would start
  // with digits with one. The value is text, not a number, which is why 1010_0101 keeps its
  // underscore.
  auto bits = [](std::optional<std::uint32_t> length, BaseSpecifier base, const char* value) {
    return to_vhdl(Literal(BitString{length, base, Latin1String(value)}));
  };
  AbstractLiteral ten = AbstractLiteral::integer(10);
  // The accented row checks a change of encoding: string() receives é as the single Latin-1 byte
  // E9, and the expected text holds its two UTF-8 bytes C3 A9.
  expect_all({
      {"255", to_vhdl(integer(255))},
      {"1000", to_vhdl(real(1000.0))},
      {"2", to_vhdl(real(2.0))},
      {"0.5", to_vhdl(real(0.5))},
      {"0.1", to_vhdl(real(0.1))},
      {"3.14159", to_vhdl(real(3.14159))},
      {"0.000001", to_vhdl(real(1e-6))},
      {"10000000000000000", to_vhdl(real(1e16))},
      {"\"abc\"", to_vhdl(string("abc"))},
      {"\"say \"hi\"\"", to_vhdl(string("say \"hi\""))},
      {"\"caf\xC3\xA9\"", to_vhdl(string("caf\xE9"))},
      {"'a'", to_vhdl(character('a'))},
      {"'''", to_vhdl(character('\''))},
      {"8ux\"FF\"", bits(8, BaseSpecifier::UX, "FF")},
      {"b\"1010_0101\"", bits(std::nullopt, BaseSpecifier::B, "1010_0101")},
      {"12sx\"F\"", bits(12, BaseSpecifier::SX, "F")},
      {"d\"15\"", bits(std::nullopt, BaseSpecifier::D, "15")},
      {"10 ns", to_vhdl(Literal(PhysicalLiteral{ten, with_ref(Ident{sym("ns"), 0})}))},
      {"null", to_vhdl(Literal::null())},
  });
}

// Covers the forms of a name. Predefined attributes print in lower case from their enumerators,
// whereas a user-defined one such as Keep prints the spelling of its symbol.
TEST(DisplayTest, Names) {
  // Wraps a path as an external name of subtype bit, so that only the class word and the path
  // differ between the rows that use it. The path is taken by value and moved into the node.
  auto external = [](ExternalPath path, ExternalObjectClass cls) {
    return to_vhdl(Name::external(ExternalName{cls, with_span(std::move(path), kSpan), 0, SubtypeIndication::of(name("bit"))}));
  };
  // A call with no associations prints as plain f, the same text as the bare name. The prefix of
  // an external path shows its kind: a dot for an absolute path, @ for a package path, and one ^.
  // for each level of a relative path, so a count of 2 gives ^.^.v.
  expect_all({
      {"work.pkg.c", to_vhdl(selected(selected(name("work"), "pkg"), "c"))},
      {"work.pkg.all", to_vhdl(Name::selected_all(selected(name("work"), "pkg")))},
      {"\"+\"", to_vhdl(Name(Designator(Operator::Plus)))},
      {"'0'", to_vhdl(Name(Designator::character('0')))},
      {"f", to_vhdl(call(name("f"), {}))},
      {"f(1, x => 2, y => open)",
       to_vhdl(call(name("f"), list<AssociationElement>(actual(integer(1)), named("x", integer(2)), open_actual("y"))))},
      {"v(7 downto 0)",
       to_vhdl(Name::slice(name("v"), DiscreteRange(range(integer(7), Direction::Descending, integer(0)))))},
      {"a'length", to_vhdl(attribute(name("a"), AttributeDesignator(PlainAttribute::Length)))},
      {"a'length(2)", to_vhdl(attribute(name("a"), AttributeDesignator(PlainAttribute::Length),
                                        std::make_unique<E>(integer(2))))},
      {"s'last_value", to_vhdl(attribute(name("s"), AttributeDesignator(SignalAttribute::LastValue)))},
      {"t'subtype", to_vhdl(attribute(name("t"), AttributeDesignator(TypeAttribute::Subtype)))},
      {"s'Keep", to_vhdl(attribute(name("s"), AttributeDesignator::user(sym("Keep"))))},
      {"<< signal .tb.dut.s : bit >>",
       external(ExternalPath::Absolute{selected(selected(name("tb"), "dut"), "s")}, ExternalObjectClass::Signal)},
      {"<< constant @lib.pkg.c : bit >>",
       external(ExternalPath::Package{selected(selected(name("lib"), "pkg"), "c")}, ExternalObjectClass::Constant)},
      {"<< variable ^.^.v : bit >>", external(ExternalPath::Relative{name("v"), 2}, ExternalObjectClass::Variable)},
  });

  // The two null pointers are the optional parts of an attribute name: the first is the signature,
  // assigned just below, and the last is the argument in parentheses, which stays absent here.
  AttributeName with_signature{name("f"), nullptr, with_token(AttributeDesignator(PlainAttribute::PathName), 0),
                               nullptr};
  with_signature.signature = std::make_unique<WithTokenSpan<TypeMarkSignature>>(
      with_span(TypeMarkSignature(TypeMarkSignature::Function{list<N>(name("integer")), name("bit")}), kSpan));
  // The signature has to appear between the prefix and the tick. The node is moved into the name,
  // so with_signature must not be used after this line.
  EXPECT_EQ(to_vhdl(Name::attribute(std::move(with_signature))), "f[integer return bit]'path_name");
}

// The return type is what separates the two kinds: Function carries one and Procedure does not.
// Without parameters the return keyword follows the bracket directly, as in [return boolean], and
// a procedure signature with nothing in it is still printed as [].
TEST(DisplayTest, Signatures) {
  using S = TypeMarkSignature;
  expect_all({
      {"[integer, bit]", to_vhdl(S(S::Procedure{list<N>(name("integer"), name("bit"))}))},
      {"[]", to_vhdl(S(S::Procedure{}))},
      {"[integer, bit return boolean]", to_vhdl(S(S::Function{list<N>(name("integer"), name("bit")), name("boolean")}))},
      {"[return boolean]", to_vhdl(S(S::Function{{}, name("boolean")}))},
  });
}

TEST(DisplayTest, AggregatesChoicesQualifiedAndAllocators) {
  // Makes one named association from its choices and its value. Both are moved in, so the caller
  // gives them up, and the printed choices are joined by a bar in the order of the vector.
  auto named_element = [](std::vector<WithTokenSpan<Choice>> choices, E value) {
    return with_span(ElementAssociation(ElementAssociation::Named{std::move(choices), std::move(value)}), kSpan);
  };
  // Mixes the three forms in one aggregate: a positional element, one with two choices (a name and
  // a range), and others. Elements print in the order they were added.
  Aggregate aggregate;
  aggregate.push_back(with_span(ElementAssociation(integer(1)), kSpan));
  aggregate.push_back(named_element(list<WithTokenSpan<Choice>>(with_span(Choice(Expression(Name(sym("b")))), kSpan),
                                                               with_span(Choice(DiscreteRange(range(
                                                                             integer(2), Direction::Ascending, integer(3)))),
                                                                         kSpan)),
                                    character('1')));
  aggregate.push_back(named_element(list<WithTokenSpan<Choice>>(with_span(Choice::others(), kSpan)), character('0')));
  const std::string aggregate_text = to_vhdl(Expression(std::move(aggregate)));

  // A second aggregate is needed because the first was moved into its expression. This one is
  // moved on into the qualified expression below, so it can serve a single row.
  Aggregate others;
  others.push_back(named_element(list<WithTokenSpan<Choice>>(with_span(Choice::others(), kSpan)), character('0')));
  E others_aggregate = with_span(Expression(std::move(others)), kSpan);

  // The parentheses after the tick come from the operand: in t'(others => '0') they belong to the
  // aggregate, and in t'(a) to the parenthesis node around a. The expected text has one pair in
  // both cases.
  expect_all({
      {"(1, b | 2 to 3 => '1', others => '0')", aggregate_text},
      {"", to_vhdl(Expression(Aggregate()))},
      {"t'(others => '0')", to_vhdl(Expression::qualified(QualifiedExpression{name("t"), std::move(others_aggregate)}))},
      {"t'(a)", to_vhdl(Expression::qualified(QualifiedExpression{name("t"), paren(id("a"))}))},
      {"new t'(a)", to_vhdl(Expression::allocator(
                        with_span(Allocator(QualifiedExpression{name("t"), paren(id("a"))}), kSpan)))},
      {"new integer_vector(0 to 3)",
       [] {
         // The constraint has to be attached in separate statements, so this row uses a lambda
         // that is called on the spot and returns the finished text.
         SubtypeIndication s = SubtypeIndication::of(name("integer_vector"));
         SubtypeConstraint::Array array;
         array.ranges.push_back(with_span(DiscreteRange(range(integer(0), Direction::Ascending, integer(3))), kSpan));
         s.constraint =
             std::make_unique<WithTokenSpan<SubtypeConstraint>>(with_span(SubtypeConstraint(std::move(array)), kSpan));
         return to_vhdl(Expression::allocator(with_span(Allocator(std::move(s)), kSpan)));
       }()},
  });
}

TEST(DisplayTest, RangesAndSubtypeIndications) {
  // An empty list of ranges stands for the open constraint and prints (open). The element argument
  // constrains the element type and prints as a further group, so an open array over 7 downto 0
  // gives (open)(7 downto 0). A null element adds nothing.
  auto array_of = [](std::vector<WithTokenSpan<DiscreteRange>> ranges,
                     std::unique_ptr<WithTokenSpan<SubtypeConstraint>> element) {
    return with_span(SubtypeConstraint(SubtypeConstraint::Array{std::move(ranges), std::move(element)}), kSpan);
  };
  // Builds a new node on each call, because each use moves its range into a tree.
  auto seven_downto_zero = [] {
    return with_span(DiscreteRange(range(integer(7), Direction::Descending, integer(0))), kSpan);
  };
  // Puts the parts together in the order the node holds them, which is not the order of printing
  // alone: the resolution comes first in both, but a missing constraint or a default resolution
  // leaves no text at all.
  auto indication = [](N type_mark, std::optional<WithTokenSpan<SubtypeConstraint>> constraint,
                       ResolutionIndication resolution = ResolutionIndication()) {
    return to_vhdl(SubtypeIndication{std::move(resolution), std::move(type_mark), box_optional(std::move(constraint))});
  };

  // Prepared before the table because its elements own their constraints through pointers and are
  // appended one by one. The list is moved into the rec_t row and is spent after that.
  std::vector<ElementConstraint> elements;
  elements.push_back(ElementConstraint{Ident{sym("a"), 0}, std::make_unique<WithTokenSpan<SubtypeConstraint>>(
                                                              array_of(list<WithTokenSpan<DiscreteRange>>(
                                                                           seven_downto_zero()),
                                                                       nullptr))});
  elements.push_back(ElementConstraint{Ident{sym("b"), 0}, std::make_unique<WithTokenSpan<SubtypeConstraint>>(
                                                              array_of({}, nullptr))});

  // The two elements show the two forms side by side: a function name prints bare, as in x r, and
  // an element resolution adds its own parentheses, as in y (r).
  std::vector<RecordElementResolution> record_resolution;
  record_resolution.push_back(RecordElementResolution{
      Ident{sym("x"), 0}, std::make_unique<ResolutionIndication>(ResolutionIndication::FunctionName{name("r")})});
  record_resolution.push_back(RecordElementResolution{
      Ident{sym("y"), 0}, std::make_unique<ResolutionIndication>(ResolutionIndication::ArrayElement{name("r")})});

  expect_all({
      {"0 to 7", to_vhdl(range(integer(0), Direction::Ascending, integer(7)))},
      {"a'range", to_vhdl(RangeExpression::attribute(
                      AttributeName{name("a"), nullptr, with_token(AttributeDesignator(RangeAttribute::Range), 0),
                                    nullptr}))},
      {"a'reverse_range(1)",
       to_vhdl(RangeExpression::attribute(AttributeName{
           name("a"), nullptr, with_token(AttributeDesignator(RangeAttribute::ReverseRange), 0),
           std::make_unique<E>(integer(1))}))},
      {"natural", to_vhdl(DiscreteRange(DiscreteSubtype{name("natural"), std::nullopt}))},
      {"natural range 0 to 3",
       to_vhdl(DiscreteRange(
           DiscreteSubtype{name("natural"), RangeExpression(range(integer(0), Direction::Ascending, integer(3)))}))},
      {"integer range 0 to 7",
       indication(name("integer"),
                  with_span(SubtypeConstraint(RangeExpression(range(integer(0), Direction::Ascending, integer(7)))),
                            kSpan))},
      {"bit_vector(7 downto 0)",
       indication(name("bit_vector"), array_of(list<WithTokenSpan<DiscreteRange>>(seven_downto_zero()), nullptr))},
      {"bit_vector(open)", indication(name("bit_vector"), array_of({}, nullptr))},
      {"mem_t(open)(7 downto 0)",
       indication(name("mem_t"),
                  array_of({}, std::make_unique<WithTokenSpan<SubtypeConstraint>>(array_of(
                                   list<WithTokenSpan<DiscreteRange>>(seven_downto_zero()), nullptr))))},
      {"mem_t(0 to 3, 1 to 2)",
       indication(name("mem_t"), array_of(list<WithTokenSpan<DiscreteRange>>(
                                              with_span(DiscreteRange(range(integer(0), Direction::Ascending, integer(3))),
                                                        kSpan),
                                              with_span(DiscreteRange(range(integer(1), Direction::Ascending, integer(2))),
                                                        kSpan)),
                                          nullptr))},
      {"rec_t(a(7 downto 0), b(open))",
       indication(name("rec_t"), with_span(SubtypeConstraint(SubtypeConstraint::Record{std::move(elements)}), kSpan))},
      {"resolved std_ulogic",
       indication(name("std_ulogic"), std::nullopt, ResolutionIndication::FunctionName{name("resolved")})},
      {"(resolved) std_ulogic_vector",
       indication(name("std_ulogic_vector"), std::nullopt, ResolutionIndication::ArrayElement{name("resolved")})},
      {"(x r, y (r)) rec_t",
       indication(name("rec_t"), std::nullopt,
                  ResolutionIndication::Record{std::move(record_resolution), kSpan})},
      // A nested element resolution prints its own parentheses inside the outer ones.
      {"((r)) vec_arr",
       indication(name("vec_arr"), std::nullopt,
                  ResolutionIndication::ArrayElement{
                      {}, std::make_unique<ResolutionIndication>(ResolutionIndication::ArrayElement{name("r")}),
                      kSpan})},
  });
}

// One sample or more from the word tables of the enumerations. An operator prints bare on its own
// but quoted as a subprogram designator, as ?>= and "xnor" show. An anonymous designator has no
// VHDL spelling, so it prints as a marker with its number.
TEST(DisplayTest, Vocabularies) {
  expect_all({
      {"to", to_vhdl(Direction::Ascending)},
      {"downto", to_vhdl(Direction::Descending)},
      {"inout", to_vhdl(Mode::InOut)},
      {"linkage", to_vhdl(Mode::Linkage)},
      {"shared variable", to_vhdl(ObjectClass::SharedVariable)},
      {"constant", to_vhdl(ExternalObjectClass::Constant)},
      {"configuration", to_vhdl(EntityClass::Configuration)},
      {"units", to_vhdl(EntityClass::Units)},
      {"file", to_vhdl(EntityClass::File)},
      {"group", to_vhdl(EntityClass::Group)},
      {"register", std::string(vhdl_word(SignalKind::Register))},
      {"bus", std::string(vhdl_word(SignalKind::Bus))},
      {"uo", to_vhdl(BaseSpecifier::UO)},
      {"reverse_range", to_vhdl(RangeAttribute::ReverseRange)},
      {"driving_value", to_vhdl(SignalAttribute::DrivingValue)},
      {"element", to_vhdl(TypeAttribute::Element)},
      {"instance_name", to_vhdl(AttributeDesignator(PlainAttribute::InstanceName))},
      {"?>=", to_vhdl(Operator::QueGTE)},
      {"\"xnor\"", to_vhdl(SubprogramDesignator(Operator::Xnor))},
      {"<anonymous 4>", to_vhdl(Designator::anonymous(4))},
  });
}

// Parsed text printed back: spacing, keyword case and parentheses are regenerated, the
// identifiers keep their case, literals print their values.
struct PrintCase {
  std::string_view code;
  // The text the tree must print as. In this struct the name means the expected text, whereas in
  // Case the member of the same name holds the actual one.
  std::string printed;
};

TEST(DisplayTest, ParsedExpressionsPrintBack) {
  // Where the two columns differ, the parser kept a value or a kind instead of the spelling:
  // 16#FF# is 15 * 16 + 15 = 255, 2#1010_0101# is 128 + 32 + 4 + 1 = 165, and 1.0e3 is 1000. The
  // unit in 10 NS is an identifier and keeps its case, but x'LENGTH names a predefined attribute
  // and turns lower case.
  const PrintCase cases[] = {
      {"a + b * c", "a + b * c"},
      {"(a + b) * c", "(a + b) * c"},
      {"a - b - c", "a - b - c"},
      {"a - (b - c)", "a - (b - c)"},
      {"a ** b ** c", "a ** b ** c"},
      {"NOT A AND B", "not A and B"},
      {"-a * b", "-(a * b)"},
      {"a  &b&   c", "a & b & c"},
      {"a = b or c /= d", "a = b or c /= d"},
      {"a ?= b", "a ?= b"},
      {"?? a", "?? a"},
      {"abs a ** 2", "abs a ** 2"},
      {"\"and\"(a, b)", "\"and\"(a, b)"},
      {"16#FF#", "255"},
      {"2#1010_0101#", "165"},
      {"1_000", "1000"},
      {"1.0e3", "1000"},
      {"2.5", "2.5"},
      {"0.1", "0.1"},
      {"10 NS", "10 NS"},
      {"'a'", "'a'"},
      {"\"say \"\"hi\"\"\"", "\"say \"hi\"\""},
      {"X\"FF\"", "x\"FF\""},
      {"8UX\"F\"", "8ux\"F\""},
      {"null", "null"},
      {"f(a => 1, b => open)", "f(a => 1, b => open)"},
      {"a(1)(2)", "a(1)(2)"},
      {"s(7 downto 0)", "s(7 downto 0)"},
      {"x'LENGTH(2)", "x'length(2)"},
      {"s'Keep", "s'Keep"},
      {"f[integer return bit]'path_name", "f[integer return bit]'path_name"},
      {"f[return bit]'path_name", "f[return bit]'path_name"},
      {"work.pkg.all", "work.pkg.all"},
      {"<< signal .tb.dut.s : bit >>", "<< signal .tb.dut.s : bit >>"},
      {"<<constant @lib.pkg.c:integer>>", "<< constant @lib.pkg.c : integer >>"},
      {"<< variable ^.^.v : bit_vector(0 to 1) >>", "<< variable ^.^.v : bit_vector(0 to 1) >>"},
      {"(1, others => '0')", "(1, others => '0')"},
      {"(a | b => x, 2 to 3 => y)", "(a | b => x, 2 to 3 => y)"},
      {"t'(others => '0')", "t'(others => '0')"},
      {"t'(a)", "t'(a)"},
      {"new t'(a)", "new t'(a)"},
      {"new integer_vector(0 to 3)", "new integer_vector(0 to 3)"},
  };
  for (const PrintCase& c : cases) {
    const auto parsed = test_helpers::parse_with(c.code, parse_expression);
    // A failed parse leaves no tree to print, so the assertion ends the test at that row. A wrong
    // text below only marks the row and lets the rest run.
    ASSERT_TRUE(parsed.ok()) << c.code << ": " << parsed.error().message;
    EXPECT_EQ(parsed.vhdl(), c.printed) << c.code;
  }
}

TEST(DisplayTest, ParsedSubtypeIndicationsPrintBack) {
  // Each row is already in the printer's own spacing and case, so both columns agree. A difference
  // means that the parser built another tree or that the printer lost a part of it.
  const PrintCase cases[] = {
      {"integer range 0 to 7", "integer range 0 to 7"},
      {"bit_vector(7 downto 0)", "bit_vector(7 downto 0)"},
      {"mem_t(open)(7 downto 0)", "mem_t(open)(7 downto 0)"},
      {"mem_t(0 to 3, natural range 1 to 2)", "mem_t(0 to 3, natural range 1 to 2)"},
      {"word_t(x'range)", "word_t(x'range)"},
      {"integer range x'reverse_range", "integer range x'reverse_range"},
      {"resolved std_ulogic", "resolved std_ulogic"},
      {"(resolved) std_ulogic_vector", "(resolved) std_ulogic_vector"},
      {"(x r, y (r)) rec_t", "(x r, y (r)) rec_t"},
      {"work.pkg.t", "work.pkg.t"},
  };
  for (const PrintCase& c : cases) {
    const auto parsed = test_helpers::parse_with(c.code, parse_subtype_indication);
    ASSERT_TRUE(parsed.ok()) << c.code << ": " << parsed.error().message;
    EXPECT_EQ(parsed.vhdl(), c.printed) << c.code;
  }
}

TEST(DisplayTest, NameWithAHundredThousandSuffixesPrintsOnAnOrdinaryStack) {
  std::string code = "r";
  // Repeats .e, (i) and 'foo in turn, giving r.e(i)'foo.e(i)'foo and so on. Each suffix wraps the
  // name before it, so the tree is 100,000 levels deep, and parsing, printing or destroying it
  // with one call per level could exhaust the stack.
  for (int i = 0; i < 100'000; ++i) code += (i % 3 == 0) ? ".e" : (i % 3 == 1) ? "(i)" : "'foo";
  const auto parsed = test_helpers::parse_with(code, parse_expression);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  // The input is spelled exactly as the printer writes it, so the comparison covers all 300,000
  // characters: 1 for r, 33,334 times 2, 33,333 times 3 and 33,333 times 4.
  EXPECT_EQ(parsed.vhdl(), code);
}

}  // namespace
}  // namespace zevrik
