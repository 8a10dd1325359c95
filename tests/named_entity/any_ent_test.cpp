/// @file any_ent_test.cpp
/// @brief Descriptions, entity classes, return kinds, attributes and relations of every entity kind.
#include "named_entity/any_ent.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// One fixture with an entity of every kind, so the description and class tables below read
// one row per kind.
class EntityKindsTest : public ::testing::Test {
 protected:
  // Must stay the first member: the initialisers below call it, and C++ initialises members in the
  // order of their declaration. The same holds further down, where natural needs integer and
  // bit_vector needs both natural and bit. The test framework builds a new object for each test,
  // so an attribute added in one cannot reach another.
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt natural = f.subtype("NATURAL", integer);
  TypeEnt bit = f.enumeration("BIT", {Designator::character('0'), Designator::character('1')});
  TypeEnt bit_vector = f.array("BIT_VECTOR", {natural}, bit);
  // An alias of a type, kept beside the subtype natural because the tables tell them apart: word
  // is described as an alias but has the class Type, while natural has the class Subtype.
  TypeEnt word = f.alias_type("word_t", bit_vector);
  TypeEnt rec = f.type("rec_t", Type{Type::Record{}});
  TypeEnt prot = f.type("prot_t", Type{Type::Protected{Region(), false}});
  TypeEnt file_type = f.type("text", Type{Type::File{}});
  TypeEnt uint = f.universal(UniversalType::Integer);
  TypeEnt ureal = f.universal(UniversalType::Real);
  const AnyEnt& view = f.make(f.id("master_view"), AnyEntKind::View{rec});
  // The 3 is the declaration line, which the position test reads back from a diagnostic.
  const AnyEnt& sig = f.signal("data", bit, 3);
  // Made without a position, which lets the position test show that no diagnostic can be placed on
  // it.
  const AnyEnt& zero = f.literal(Designator::character('0'), bit);
  const AnyEnt& plus =
      f.subprogram(Designator(Operator::Plus), {&f.param("l", integer), &f.param("r", integer)}, integer);
  // Also serves as the parent of nested labels, where its return type integer has to be found
  // again.
  const AnyEnt& to_integer = f.function("to_integer", {&f.param("v", bit_vector)}, integer);
  // No return type makes this a procedure; its empty parameter list still prints as a pair of
  // brackets.
  const AnyEnt& proc = f.subprogram(f.id("p"), {}, std::nullopt);
  // The anonymous designator is why this process is described by the bare word, while one with a
  // label has the label added in quotes.
  const AnyEnt& process =
      f.make(Designator::anonymous(0), AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Process});
};

TEST_F(EntityKindsTest, DescribeNamesEveryKind) {
  // Rows can hold plain pointers because the fixture functions hand out references to entities
  // that the fixture keeps.
  struct Case {
    const AnyEnt* ent;
    std::string text;
  };
  const AnyEnt& library = f.make(f.id("ieee"), AnyEntKind::Library{});
  // Serves twice: as a row of its own and as the design unit that the architecture row has to
  // refer to.
  const AnyEnt& package = f.package("pkg", Region());
  // One kind can need several rows where the text depends on more than the kind. An object is
  // worded by its class and its interface: a signal or variable parameter shows its mode, a
  // constant one is just a parameter, and a port with a view names the view in place of a mode.
  // Universal types are printed without quotes, and subprograms and literals with a signature.
  const Case cases[] = {
      {&process, "process"},
      {&f.make(f.id("p1"), AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Process}), "process 'p1'"},
      {&f.make(f.id("b"), AnyEntKind::Concurrent{Region(), ConcurrentKind::Block}), "block 'b'"},
      {&f.make(f.id("g"), AnyEntKind::Concurrent{Region(), ConcurrentKind::Generate}), "generate 'g'"},
      {&f.make(f.id("u1"), AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Instance}), "instance 'u1'"},
      {&f.make(f.id("l1"), AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Other}), "label 'l1'"},
      {&f.make(f.id("lp"), AnyEntKind::Sequential{SequentialKind::Loop}), "loop statement 'lp'"},
      {&f.make(f.id("c1"), AnyEntKind::Sequential{SequentialKind::Case}), "case statement 'c1'"},
      {&f.make(f.id("i1"), AnyEntKind::Sequential{SequentialKind::If}), "if statement 'i1'"},
      {&word.ent(), "alias 'word_t'"},
      {&f.make(f.id("x"), AnyEntKind::ObjectAlias{*ObjectEnt::from_any(sig), bit}), "object alias 'x'"},
      {&f.make(f.id("e"), AnyEntKind::ExternalAlias{ObjectClass::Signal, bit}), "external alias 'e'"},
      {&integer.ent(), "integer type 'INTEGER'"},
      {&natural.ent(), "subtype 'NATURAL'"},
      {&bit.ent(), "type 'BIT'"},
      {&bit_vector.ent(), "array type 'BIT_VECTOR'"},
      {&rec.ent(), "record type 'rec_t'"},
      {&prot.ent(), "protected type 'prot_t'"},
      {&file_type.ent(), "file type 'text'"},
      {&uint.ent(), "type universal_integer"},
      {&ureal.ent(), "type universal_real"},
      {&f.type("r", Type{Type::Real{}}).ent(), "real type 'r'"},
      {&f.type("t", Type{Type::Physical{}}).ent(), "physical type 't'"},
      {&f.access("ptr", rec).ent(), "access type 'ptr'"},
      {&f.type("inc", Type{Type::Incomplete{}}).ent(), "type 'inc'"},
      {&f.type("gt", Type{Type::Interface{}}).ent(), "type 'gt'"},
      {&to_integer, "function to_integer[BIT_VECTOR return INTEGER]"},
      {&plus, "operator \"+\"[INTEGER, INTEGER return INTEGER]"},
      {&proc, "procedure p[]"},
      {&zero, "'0'[return BIT]"},
      // An alias is described with its own designator and the aliased signature.
      {&f.make(f.id("add"), Overloaded{Overloaded::Alias{OverloadedEnt::create(plus)}}),
       "function add[INTEGER, INTEGER return INTEGER]"},
      {&f.make(Designator(Operator::Minus), Overloaded{Overloaded::Alias{OverloadedEnt::create(plus)}}),
       "operator \"-\"[INTEGER, INTEGER return INTEGER]"},
      {&sig, "signal 'data'"},
      {&f.port("clk", bit, Mode::In, 1), "port 'clk' : in"},
      {&f.object("bus", ObjectClass::Signal, rec, 1, ObjectInterface::port(*ViewEnt::from_any(view))),
       "port 'bus' : view master_view"},
      {&f.param("s", bit, false, ObjectClass::Signal, Mode::In), "signal 's' : in"},
      {&f.param("v", bit, false, ObjectClass::Variable, Mode::InOut), "variable 'v' : inout"},
      {&f.param("k", bit, false, ObjectClass::Constant, Mode::In), "parameter 'k'"},
      {&f.generic("g", integer, 1), "generic 'g'"},
      {&f.object("count", ObjectClass::Variable, integer), "variable 'count'"},
      {&f.object("sv", ObjectClass::SharedVariable, prot), "shared variable 'sv'"},
      {&f.make(f.id("adder"), AnyEntKind::Component{Region()}), "component 'adder'"},
      {&f.make(f.id("data"), AnyEntKind::ElementDeclaration{bit}), "record element 'data'"},
      {&f.make(f.id("f"), AnyEntKind::File{file_type}), "file 'f'"},
      {&f.make(f.id("fp"), AnyEntKind::InterfaceFile{file_type}), "file parameter 'fp'"},
      {&f.make(f.id("a"), AnyEntKind::Attribute{integer}), "attribute 'a'"},
      {&f.make(f.id("i"), AnyEntKind::LoopParameter{integer}), "loop parameter 'i'"},
      {&f.make(f.id("ns"), AnyEntKind::PhysicalLiteral{integer}), "physical literal 'ns'"},
      {&f.make(f.id("dc"), AnyEntKind::DeferredConstant{integer}), "deferred constant 'dc'"},
      {&view, "view 'master_view'"},
      {&library, "library 'ieee'"},
      {&package, "package 'pkg'"},
      {&f.make(f.id("e1"), Design{Design::Entity{}}), "entity 'e1'"},
      {&f.make(f.id("rtl"), Design{Design::Architecture{Visibility(), Region(), DesignEnt::from_any(package)}}),
       "architecture 'rtl'"},
      {&f.make(f.id("cfg"), Design{Design::Configuration{}}), "configuration 'cfg'"},
      {&f.make(f.id("pkg"), Design{Design::PackageBody{}}), "package body 'pkg'"},
      {&f.make(f.id("gp"), Design{Design::UninstPackage{}}), "uninstantiated package 'gp'"},
      {&f.make(f.id("ip"), Design{Design::PackageInstance{}}), "package instance 'ip'"},
      {&f.make(f.id("fp"), Design{Design::InterfacePackage{}}), "package instance 'fp'"},
      {&f.make(f.id("ctx"), Design{Design::Context{}}), "context 'ctx'"},
      // An alias of a port is an object alias, not a port.
      {&f.make(f.id("y"), AnyEntKind::ObjectAlias{*ObjectEnt::from_any(f.port("q", bit, Mode::Out, 2)), bit}),
       "object alias 'y'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ent->describe(), c.text);
}

TEST_F(EntityKindsTest, EntityClassFollowsAliasesAndKinds) {
  // An empty expected value stands for a kind that has no entity class.
  struct Case {
    const AnyEnt* ent;
    std::optional<EntityClass> expected;
  };
  // A shared variable falls under Variable and a deferred constant under Constant. The object
  // alias takes the class of the signal it points to. Physical literals, package bodies and loop
  // parameters give no class.
  const Case cases[] = {
      {&sig, EntityClass::Signal},
      {&f.object("sv", ObjectClass::SharedVariable, prot), EntityClass::Variable},
      {&f.constant("c", integer), EntityClass::Constant},
      {&f.make(f.id("dc"), AnyEntKind::DeferredConstant{integer}), EntityClass::Constant},
      {&f.make(f.id("x"), AnyEntKind::ObjectAlias{*ObjectEnt::from_any(sig), bit}), EntityClass::Signal},
      {&natural.ent(), EntityClass::Subtype},
      {&word.ent(), EntityClass::Type},
      {&to_integer, EntityClass::Function},
      {&proc, EntityClass::Procedure},
      {&zero, EntityClass::Literal},
      {&process, EntityClass::Label},
      {&f.make(f.id("lp"), AnyEntKind::Sequential{SequentialKind::Loop}), EntityClass::Label},
      {&f.make(f.id("f"), AnyEntKind::File{file_type}), EntityClass::File},
      {&f.make(f.id("adder"), AnyEntKind::Component{Region()}), EntityClass::Component},
      {&f.package("pkg", Region()), EntityClass::Package},
      {&f.make(f.id("ns"), AnyEntKind::PhysicalLiteral{integer}), std::nullopt},
      {&f.make(f.id("pkg"), Design{Design::PackageBody{}}), std::nullopt},
      {&f.make(f.id("i"), AnyEntKind::LoopParameter{integer}), std::nullopt},
  };
  // The description is added to the message because a mismatch between two classes would not tell
  // which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.ent->entity_class(), c.expected) << c.ent->describe();
}

// A sequential label has no return kind of its own, so the answer comes from the nearest enclosing
// entity that is not such a label.
TEST_F(EntityKindsTest, KindClassWalksOutOfSequentialLabels) {
  const AnyEnt& loop = f.make(f.id("lp"), AnyEntKind::Sequential{SequentialKind::Loop}, std::nullopt, &to_integer);
  // Two labels deep: the case statement lies in the loop and the loop in to_integer. Looking only
  // at the direct parent would stop at the loop and miss the function.
  const AnyEnt& inner = f.make(f.id("c"), AnyEntKind::Sequential{SequentialKind::Case}, std::nullopt, &loop);
  KindClass in_function = inner.kind_class();
  EXPECT_EQ(in_function.kind, KindClass::Kind::Function);
  EXPECT_EQ(in_function.return_type, integer);

  const AnyEnt& in_proc = f.make(f.id("lp2"), AnyEntKind::Sequential{SequentialKind::Loop}, std::nullopt, &proc);
  EXPECT_EQ(in_proc.kind_class().kind, KindClass::Kind::Procedure);

  // A process is neither function nor procedure, so the walk ends there with Other.
  const AnyEnt& in_process = f.make(f.id("lp3"), AnyEntKind::Sequential{SequentialKind::Loop}, std::nullopt, &process);
  EXPECT_EQ(in_process.kind_class().kind, KindClass::Kind::Other);
  // Without a parent the walk runs out of entities and has to end with Other as well.
  const AnyEnt& orphan = f.make(f.id("lp4"), AnyEntKind::Sequential{SequentialKind::Loop});
  EXPECT_EQ(orphan.kind_class().kind, KindClass::Kind::Other);
}

TEST_F(EntityKindsTest, ErrorNeedsADeclarationPosition) {
  DiagnosticList diagnostics;
  sig.error(diagnostics, "message", ErrorCode::Unused);
  zero.error(diagnostics, "no position", ErrorCode::Unused);
  // Asserts instead of expecting, since the next lines index the first element.
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].pos.start().line, 3u);
  EXPECT_EQ(diagnostics[0].code, ErrorCode::Unused);
}

TEST_F(EntityKindsTest, AttributeSpecifiedTwiceKeepsTheFirst) {
  // The two declarations differ in type and in the case of their names. They still collide,
  // because attributes are matched by an identifier that ignores case.
  const AnyEnt& first = f.make(f.id("keep"), AnyEntKind::Attribute{integer});
  const AnyEnt& second = f.make(f.id("KEEP"), AnyEntKind::Attribute{bit});
  // An empty result means that the attribute was stored.
  EXPECT_FALSE(f.arena.add_attr(sig.id, *AttributeEnt::from_any(first), f.pos(10)).has_value());
  std::optional<Diagnostic> duplicate = f.arena.add_attr(sig.id, *AttributeEnt::from_any(second), f.pos(12));

  ASSERT_TRUE(duplicate.has_value());
  // The message carries the spelling of the rejected attribute, KEEP, and names the entity by its
  // description.
  EXPECT_EQ(duplicate->message, "Duplicate specification of attribute 'KEEP' for signal 'data'");
  EXPECT_EQ(duplicate->code, ErrorCode::Duplicate);
  EXPECT_EQ(duplicate->pos.start().line, 12u);
  EXPECT_EQ(testing::related_lines(*duplicate),
            (std::vector<std::pair<std::uint32_t, std::string>>{{10, "Previously specified here"}}));
  // The rejected call must leave the stored value alone, so a lookup by name still gives the first
  // declaration.
  EXPECT_EQ(sig.get_attribute(f.sym("keep"))->id(), first.id);
  EXPECT_FALSE(sig.get_attribute(f.sym("other")).has_value());
}

// Being implicit is passed on along some relations only. The entities are plain libraries because
// the relation decides here and the kind plays no part.
TEST_F(EntityKindsTest, ImplicitThroughInstancesAndDerivations) {
  const AnyEnt& op = f.implicit_op(Operator::EQ, {}, integer, integer.ent());
  const AnyEnt& instance = f.make(f.id("i"), AnyEntKind::Library{}, std::nullopt, nullptr, Relation::instance_of(op));
  // Two steps from the operator: derived comes from instance, which is an instance of op. The
  // check has to follow the chain and not just its first link.
  const AnyEnt& derived =
      f.make(f.id("d"), AnyEntKind::Library{}, std::nullopt, nullptr, Relation::derived_from(instance));
  // A body declared by an implicit entity is not implicit itself, although the link to op is
  // recorded and is_declared_by finds it.
  const AnyEnt& body = f.make(f.id("b"), AnyEntKind::Library{}, std::nullopt, nullptr, Relation::declared_by(op));
  EXPECT_TRUE(derived.is_implicit());
  EXPECT_FALSE(body.is_implicit());
  EXPECT_FALSE(sig.is_implicit());
  EXPECT_TRUE(body.is_declared_by(op));
}

// Four candidates go in and one comes out; the other three are held back for three different
// reasons, so each filter is tested by itself.
TEST_F(EntityKindsTest, UnusedEntitiesSkipReferencedAndCompletedOnes) {
  const AnyEnt& used = f.signal("used", bit, 1);
  const AnyEnt& unused = f.signal("unused", bit, 2);
  // Is not in the set of references. It drops out because the entity that declares it, proc, is in
  // the owner set.
  const AnyEnt& body =
      f.subprogram(f.id("p"), {}, std::nullopt, 3, Relation::declared_by(proc), Overloaded::Variant::Subprogram);
  const AnyEnt& excluded = f.signal("excluded", bit, 4);
  EntityIdSet referenced{used.id};
  EntityIdSet owners{proc.id};
  // The predicate is the third filter and refuses excluded, which is neither referenced nor
  // declared by an owner.
  auto result = unused_entities({&used, &unused, &body, &excluded}, referenced, owners,
                                [&](const AnyEnt& e) { return e.id != excluded.id; });
  EXPECT_EQ(result, (std::vector<const AnyEnt*>{&unused}));
}

TEST_F(EntityKindsTest, CopiedSubprogramKindOwnsItsSignature) {
  const AnyEnt& a = f.param("a", bit);
  const AnyEnt& b = f.param("b", bit);
  const AnyEnt& fn = f.function("f", {&a, &b}, integer, 7);
  std::optional<AnyEntKind> original = fn.kind;
  AnyEntKind copy = *original;
  // Destroys the source before the copy is read. A copy that merely pointed at the signature of
  // the original would now refer to freed storage.
  original.reset();
  const Overloaded* ov = copy.as<Overloaded>();
  ASSERT_NE(ov, nullptr);
  EXPECT_TRUE(copy.is<Overloaded>());
  EXPECT_EQ(copy.variant(), AnyEntKind::Variant::Overloaded);
  ASSERT_EQ(ov->signature().formals.size(), 2u);
  // Compares addresses: the signature is copied, but its formals still refer to the same parameter
  // entities.
  EXPECT_EQ(&ov->signature().formals[1].ent(), &b);
  // A kind on its own has no designator, so only the word is left of the usual description.
  EXPECT_EQ(copy.describe(), "function");
  // The visitor has to receive the payload type itself; the lambda answers true only for
  // Overloaded.
  EXPECT_EQ(copy.visit([](const auto& payload) { return std::is_same_v<std::decay_t<decltype(payload)>, Overloaded>; }),
            true);
}

TEST_F(EntityKindsTest, ObjectKeepsItsInterfacePart) {
  const ViewEnt master = ViewEnt::create(view);
  // Covers an object without interface, a generic, and ports and parameters each with a mode and
  // with a view.
  const std::optional<ObjectInterface> cases[] = {
      std::nullopt,
      ObjectInterface::generic(),
      ObjectInterface::port(Mode::Buffer),
      ObjectInterface::port(master),
      ObjectInterface::parameter(Mode::InOut),
      ObjectInterface::parameter(master),
  };
  for (const std::optional<ObjectInterface>& iface : cases) {
    // Default and guarded flags are both set, so the checks show that storing an interface part
    // does not disturb them.
    const Object object(iface, bit, true, ObjectClass::Signal, true);
    const std::optional<ObjectInterface> kept = object.iface();
    // Asserted first, because the values are read below only where an interface part exists.
    ASSERT_EQ(kept.has_value(), iface.has_value());
    EXPECT_EQ(object.is_interface(), iface.has_value());
    EXPECT_EQ(object.subtype(), bit);
    EXPECT_TRUE(object.has_default && object.guarded);
    EXPECT_EQ(object.object_class, ObjectClass::Signal);
    if (!iface) {
      EXPECT_FALSE(object.mode().has_value());
      continue;
    }
    EXPECT_EQ(kept->value, iface->value);
    EXPECT_EQ(object.is_generic(), iface->is_generic());
    EXPECT_EQ(object.mode(), iface->mode());

    // A mode view is kept apart from the subtype: copies own their own, and a new subtype
    // leaves the view.
    Object copy = object;
    const Object moved = std::move(copy);
    // Starts out different in each argument, so whatever the assignment failed to carry over would
    // show.
    Object assigned(std::nullopt, integer, false, ObjectClass::Constant);
    assigned = moved;
    // Changes the subtype after the copy. The view must survive this, and moved must still have
    // bit, which is checked at the end.
    assigned.set_subtype(integer);
    Object reassigned = assigned;
    // The target already holds an interface part, possibly with a view of its own, which the move
    // has to replace.
    reassigned = std::move(assigned);
    // The cast gives both pointers one type, without which the element type of the braced list
    // could not be deduced.
    for (const Object* other : {&moved, static_cast<const Object*>(&reassigned)}) {
      ASSERT_TRUE(other->iface().has_value());
      EXPECT_EQ(other->iface()->value, iface->value);
      EXPECT_EQ(other->mode(), iface->mode());
    }
    EXPECT_EQ(moved.subtype(), bit);
    EXPECT_EQ(reassigned.subtype(), integer);
    EXPECT_EQ(object.subtype(), bit);
  }
}

using EntityKindsDeathTest = EntityKindsTest;

// A duplicate attribute is answered with a diagnostic, but an attribute named by an operator ends
// the process with code 101. The suite has its own name because googletest runs suites ending in
// DeathTest before the others.
TEST_F(EntityKindsDeathTest, AttributeDeclarationMustBeNamedByAnIdentifier) {
  const AnyEnt& bad = f.make(Designator(Operator::Plus), AnyEntKind::Attribute{integer});
  // The call runs in a child process, so the exit does not end the test run. The text is a regular
  // expression matched against the error output, hence the escaped brace.
  EXPECT_EXIT(f.arena.add_attr(sig.id, *AttributeEnt::from_any(bad), f.pos(1)), ::testing::ExitedWithCode(101),
              "Internal error: Bad attribute designator: AttributeEnt \\{ ent: AnyEnt");
}

}  // namespace
}  // namespace zevrik
