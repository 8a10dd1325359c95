/// @file resolved_name_test.cpp
/// @brief Resolved names from looked-up entities, the writability and classes of object
/// names, and their texts in messages.
#include "analysis/resolved_name.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// A small design's worth of entities; declaration lines are distinct so that a position
// taken from the wrong entity shows.
class ResolvedNameTest : public ::testing::Test {
 protected:
  static ResolvedName whole(const AnyEnt& object) {
    return ObjectName{ObjectBase{ObjectBase::Object{ObjectEnt::create(object)}}, std::nullopt};
  }
  // An external name refers to its object by class alone, with no entity to take a type from, so
  // the type mark has to be given here.
  static ResolvedName external(ExternalObjectClass object_class, TypeEnt type_mark) {
    return ObjectName{ObjectBase{ObjectBase::ExternalName{object_class}}, type_mark};
  }
  // Goes through the conversion used for names found in the current scope, so the tables below
  // also exercise that choice of alternative. Pass only entities that convert: the expectation
  // records a failure but does not stop before the value is taken.
  ResolvedName scoped(const AnyEnt& ent) {
    Result<ResolvedName, ResolvedNameError> name = ResolvedName::from_scope_entity(ent);
    EXPECT_TRUE(name.ok()) << name.error().message;
    return std::move(name).value();
  }
  // The result refers into `name`, which must outlive it. A temporary is fine inside a single
  // expression, as in `object_name(scoped(regs)).type_mark()`. The name must hold an object name,
  // since the expectation does not return on a null pointer.
  const ObjectName& object_name(const ResolvedName& name) {
    const ObjectName* object = name.as<ObjectName>();
    EXPECT_NE(object, nullptr) << name.describe();
    return *object;
  }
  // The order of `ents` is handed on to the overloaded name, and the test of return types relies
  // on it.
  OverloadedName overloaded(const std::vector<const AnyEnt*>& ents) {
    std::vector<OverloadedEnt> views;
    for (const AnyEnt* ent : ents) views.push_back(OverloadedEnt::create(*ent));
    return OverloadedName::create(views);
  }

  // Members are initialized in the order of their declaration, and the ones below are built from
  // `f` and from each other. `f` therefore comes first, `field` before the record that points to
  // it, and `rec` before the view on it. Moving a member up can make an initializer read one that
  // is not yet constructed.
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt natural = f.subtype("NATURAL", integer, 2);
  TypeEnt bit = f.enumeration("BIT", {Designator::character('0'), Designator::character('1')});
  TypeEnt byte = f.array("byte_t", {natural}, bit);
  const AnyEnt& field = f.make(f.id("field"), AnyEntKind::ElementDeclaration{byte}, 4);
  TypeEnt rec = f.type("rec_t", Type{Type::Record{{&field}}}, 5);
  const AnyEnt& view = f.make(f.id("master_view"), AnyEntKind::View{rec}, 6);

  // The trailing number is the declaration line, which the description table expects back, such as
  // 10 for `data`.
  const AnyEnt& data = f.signal("data", bit, 10);
  const AnyEnt& regs = f.signal("regs", rec, 11);
  const AnyEnt& count = f.object("count", ObjectClass::Variable, integer, 12);
  const AnyEnt& shared = f.object("shared_count", ObjectClass::SharedVariable, integer, 13);
  const AnyEnt& width = f.constant("width", natural, 14);
  const AnyEnt& deferred = f.make(f.id("depth"), AnyEntKind::DeferredConstant{natural}, 15);
  const AnyEnt& clk = f.port("clk", bit, Mode::In, 20);
  const AnyEnt& q = f.port("q", bit, Mode::Out, 21);
  const AnyEnt& io = f.port("io", bit, Mode::InOut, 22);
  const AnyEnt& buf = f.port("buf", bit, Mode::Buffer, 23);
  const AnyEnt& link = f.port("link", bit, Mode::Linkage, 24);
  // This port has a mode view in place of a mode, so its writability and its interface text cannot
  // come from a `Mode` value.
  const AnyEnt& bus = f.object("bus", ObjectClass::Signal, rec, 25, ObjectInterface::port(ViewEnt::create(view)));
  const AnyEnt& g = f.generic("g", natural, 26);
  const AnyEnt& in_var = f.param("v_in", integer, false, ObjectClass::Variable, Mode::In);
  const AnyEnt& inout_var = f.param("v_io", integer, false, ObjectClass::Variable, Mode::InOut);
  const AnyEnt& in_sig = f.param("s_in", bit, false, ObjectClass::Signal, Mode::In);
  // Each object alias has its own line and subtype but points to another object. The three targets
  // differ in what they pass on: a local signal, a port that cannot be written and a port that
  // can.
  const AnyEnt& data_alias = f.make(f.id("d_a"), AnyEntKind::ObjectAlias{ObjectEnt::create(data), bit}, 30);
  const AnyEnt& clk_alias = f.make(f.id("clk_a"), AnyEntKind::ObjectAlias{ObjectEnt::create(clk), bit}, 31);
  const AnyEnt& q_alias = f.make(f.id("q_a"), AnyEntKind::ObjectAlias{ObjectEnt::create(q), bit}, 32);
  const AnyEnt& ext_alias = f.make(f.id("ext_a"), AnyEntKind::ExternalAlias{ObjectClass::SharedVariable, integer}, 33);

  // Both functions share one designator but differ in parameter type. Their return types, INTEGER
  // and its subtype NATURAL, are kept apart when return types are collected.
  const AnyEnt& to_int = f.function("to_int", {&f.param("b", byte)}, integer, 40);
  const AnyEnt& to_int_bit = f.function("to_int", {&f.param("b", bit)}, natural, 41);
};

TEST_F(ResolvedNameTest, DescriptionsAndDeclarationPositionsOfEveryAlternative) {
  struct Case {
    ResolvedName name;
    std::string describe;
    std::string describe_type;
    std::optional<std::uint32_t> decl_line;
  };
  TypeSet two_types{integer, bit};
  const Case cases[] = {
      {scoped(f.make(f.id("ieee"), AnyEntKind::Library{})), "library ieee", "library ieee", std::nullopt},
      {scoped(f.package("pkg", Region(), 50)), "package 'pkg'", "package 'pkg'", 50},
      {scoped(natural.ent()), "subtype 'NATURAL'", "subtype 'NATURAL'", 2},
      // One candidate names itself with its signature; several only by the designator.
      {ResolvedName::Overloaded{f.id("to_int"), f.pos(60), overloaded({&to_int})},
       "function to_int[byte_t return INTEGER]", "function to_int[byte_t return INTEGER]", 40},
      {ResolvedName::Overloaded{f.id("to_int"), f.pos(60), overloaded({&to_int, &to_int_bit})},
       "Overloaded name to_int", "Overloaded name to_int", std::nullopt},
      {ResolvedName::Overloaded{Designator(Operator::Plus), f.pos(60), overloaded({&to_int, &to_int_bit})},
       "Overloaded name \"+\"", "Overloaded name \"+\"", std::nullopt},
      {scoped(data), "signal 'data'", "signal 'data' of type 'BIT'", 10},
      {scoped(shared), "shared variable 'shared_count'", "shared variable 'shared_count' of integer type 'INTEGER'",
       13},
      // A port is described by its class, not by its interface form.
      {scoped(clk), "signal 'clk'", "signal 'clk' of type 'BIT'", 20},
      // The alias's own name and position, the aliased object's class.
      {scoped(data_alias), "alias 'd_a' of signal", "type 'BIT'", 30},
      {scoped(deferred), "deferred constant 'depth'", "subtype 'NATURAL'", 15},
      {scoped(ext_alias), "external name", "integer type 'INTEGER'", std::nullopt},
      // An element of a record signal: the element subtype alone in type messages.
      {ObjectName{ObjectBase{ObjectBase::Object{ObjectEnt::create(regs)}}, byte}, "signal 'regs'", "array type 'byte_t'",
       11},
      {ResolvedName::Expression{TypeCandidates::unambiguous(natural)}, "Expression", "Expression of subtype 'NATURAL'",
       std::nullopt},
      {ResolvedName::Expression{TypeCandidates::ambiguous(two_types)}, "Ambiguous expression", "Ambiguous expression",
       std::nullopt},
      {scoped(view), "view 'master_view'", "view 'master_view'", std::nullopt},
      {scoped(f.make(f.id("u1"), AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Instance}, 70)),
       "instance 'u1'", "instance 'u1'", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.describe);
    EXPECT_EQ(c.name.describe(), c.describe);
    EXPECT_EQ(c.name.describe_type(), c.describe_type);
    std::optional<SrcPos> pos = c.name.decl_pos();
    // This has to be an assertion that returns: once both sides agree, a present `pos` guarantees
    // that `c.decl_line` can be dereferenced below.
    ASSERT_EQ(pos.has_value(), c.decl_line.has_value());
    if (pos) {
      EXPECT_EQ(pos->start().line, *c.decl_line);
    }
  }
}

TEST_F(ResolvedNameTest, WritabilityAndClassOfObjectNames) {
  struct Case {
    std::string label;
    ResolvedName name;
    bool writable;
    ObjectClass object_class;
  };
  // Interface objects of mode in are read-only, while out, inout, buffer, linkage and a mode view
  // count as writable. Without a mode the class decides: signals and variables can be written,
  // constants, generics and deferred constants cannot. An element follows its object, so part of
  // `clk` is read-only too.
  const Case cases[] = {
      {"port in", scoped(clk), false, ObjectClass::Signal},
      {"port out", scoped(q), true, ObjectClass::Signal},
      {"port inout", scoped(io), true, ObjectClass::Signal},
      {"port buffer", scoped(buf), true, ObjectClass::Signal},
      {"port linkage", scoped(link), true, ObjectClass::Signal},
      {"port with a mode view", scoped(bus), true, ObjectClass::Signal},
      {"local signal", scoped(data), true, ObjectClass::Signal},
      {"local variable", scoped(count), true, ObjectClass::Variable},
      {"shared variable", scoped(shared), true, ObjectClass::SharedVariable},
      {"variable parameter in", scoped(in_var), false, ObjectClass::Variable},
      {"variable parameter inout", scoped(inout_var), true, ObjectClass::Variable},
      {"signal parameter in", scoped(in_sig), false, ObjectClass::Signal},
      {"constant", scoped(width), false, ObjectClass::Constant},
      {"generic", scoped(g), false, ObjectClass::Constant},
      {"deferred constant", scoped(deferred), false, ObjectClass::Constant},
      // Aliases take class and mode from the aliased object.
      {"alias of a signal", scoped(data_alias), true, ObjectClass::Signal},
      {"alias of a port in", scoped(clk_alias), false, ObjectClass::Signal},
      {"alias of a port out", scoped(q_alias), true, ObjectClass::Signal},
      {"element of a port in", ObjectName{ObjectBase{ObjectBase::Object{ObjectEnt::create(clk)}}, bit}, false,
       ObjectClass::Signal},
      {"external signal", external(ExternalObjectClass::Signal, bit), true, ObjectClass::Signal},
      {"external variable", external(ExternalObjectClass::Variable, integer), true, ObjectClass::Variable},
      {"external constant", external(ExternalObjectClass::Constant, integer), false, ObjectClass::Constant},
      {"external alias of a shared variable", scoped(ext_alias), true, ObjectClass::Variable},
  };
  // `object_class` folds some classes together. A deferred constant answers Constant, and the
  // external alias created with SharedVariable answers Variable, whereas a directly named shared
  // variable keeps SharedVariable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ObjectName& object = object_name(c.name);
    EXPECT_EQ(object.is_writable(), c.writable);
    EXPECT_EQ(object.object_class(), c.object_class);
  }
}

TEST_F(ResolvedNameTest, InterfaceDescriptions) {
  struct Case {
    ResolvedName name;
    std::string text;
  };
  // Unlike `describe()`, this text shows the interface form: `clk` is "signal 'clk'" there and
  // "interface signal 'clk' of mode in" here. A generic gets no mode, and a mode view is named in
  // place of one. An alias follows its target, so `q_a` reads as an interface through the port
  // `q`, while `d_a` on a local signal keeps the plain text. Objects that are not interfaces fall
  // back to the plain text as well.
  const Case cases[] = {
      {scoped(clk), "interface signal 'clk' of mode in"},
      {scoped(g), "interface constant 'g'"},
      {scoped(bus), "interface signal 'bus' of mode view master_view"},
      {scoped(inout_var), "interface variable 'v_io' of mode inout"},
      {scoped(q_alias), "interface alias 'q_a' of signal of mode out"},
      {scoped(data), "signal 'data'"},
      {scoped(data_alias), "alias 'd_a' of signal"},
      {scoped(deferred), "deferred constant 'depth'"},
      {external(ExternalObjectClass::Signal, bit), "external name"},
  };
  for (const Case& c : cases) EXPECT_EQ(object_name(c.name).describe_interface(), c.text);
}

TEST_F(ResolvedNameTest, TypeMarkOfWholeObjectsAndParts) {
  EXPECT_EQ(object_name(scoped(regs)).type_mark(), rec);
  EXPECT_EQ(object_name(scoped(data_alias)).type_mark(), bit);
  EXPECT_EQ(object_name(scoped(deferred)).type_mark(), natural);
  // An explicit type mark takes precedence over the type of the base: `regs` is of type `rec_t`,
  // but the name stands for one of its elements and answers `byte_t`.
  const ObjectName element{ObjectBase{ObjectBase::Object{ObjectEnt::create(regs)}}, byte};
  EXPECT_EQ(element.type_mark(), byte);
}

TEST_F(ResolvedNameTest, TypeMarkMissingOnAnAliasIsAnInternalError) {
  // A plain object can supply its declared type when the mark is absent, as `regs` does above. An
  // alias base cannot, so leaving out its mark breaks an invariant of the object name. The
  // conversion from an alias entity keeps it by filling in the alias's subtype.
  const ObjectName broken{ObjectBase{ObjectBase::ObjectAlias{ObjectEnt::create(data), &data_alias}}, std::nullopt};
  // The call ends the process, so it runs as a death test in a child process. Both the exit status
  // and the text on stderr must match.
  EXPECT_EXIT(broken.type_mark(), ::testing::ExitedWithCode(kInternalErrorStatus), "No type mark implies object base");
}

// The rendered outcome of a conversion: the alternative's description in type messages
// (which shows whether an object name carries a type mark), or the error with its code.
std::string outcome(const Result<ResolvedName, ResolvedNameError>& result) {
  // The code's name comes first, so the tables can tell an internal error from a mismatch the user
  // can cause.
  if (!result.ok()) return std::string(error_code_name(result.error().code)) + ": " + result.error().message;
  // The variant's numeric value is the index, so these strings must stay in the order of the
  // variant enumeration. An alternative added there needs an entry here at the same place, or the
  // names shift or the index runs past the end.
  static constexpr const char* kVariants[] = {"Library",    "Design",     "Type",       "Overloaded",
                                              "ObjectName", "Expression", "OtherEntity"};
  return std::string(kVariants[static_cast<int>(result->variant())]) + ": " + result->describe_type();
}

TEST_F(ResolvedNameTest, EntitiesFromTheScopeAndFromADesignUnit) {
  // The same entity is converted along both paths, because the two accept different kinds:
  // `from_scope` is for a name found directly, `from_design` for one selected from a design unit.
  struct Case {
    const AnyEnt* ent;
    std::string from_scope;
    std::string from_design;
  };
  TypeEnt file_type = f.type("text", Type{Type::File{}});
  const AnyEnt& attribute = f.make(f.id("keep"), AnyEntKind::Attribute{bit});
  // Where the columns differ, the design path is the stricter one. Libraries, generates, loops and
  // loop parameters can be named from the scope but not selected from a unit. Attributes and
  // record elements are an internal error from the scope and an ordinary mismatch from a unit.
  // Overloaded entities are an internal error on both paths, so callers must sort out subprograms
  // before converting.
  const Case cases[] = {
      {&ext_alias, "ObjectName: integer type 'INTEGER'", "ObjectName: integer type 'INTEGER'"},
      {&data_alias, "ObjectName: type 'BIT'", "ObjectName: type 'BIT'"},
      {&data, "ObjectName: signal 'data' of type 'BIT'", "ObjectName: signal 'data' of type 'BIT'"},
      {&deferred, "ObjectName: subtype 'NATURAL'", "ObjectName: subtype 'NATURAL'"},
      {&rec.ent(), "Type: record type 'rec_t'", "Type: record type 'rec_t'"},
      {&f.alias_type("word", byte).ent(), "Type: alias 'word'", "Type: alias 'word'"},
      {&f.package("pkg", Region()), "Design: package 'pkg'", "Design: package 'pkg'"},
      {&f.make(f.id("ieee"), AnyEntKind::Library{}), "Library: library ieee",
       "MismatchedKinds: library cannot be selected from design unit"},
      {&f.make(f.id("f"), AnyEntKind::File{file_type}), "OtherEntity: file 'f'", "OtherEntity: file 'f'"},
      {&f.make(f.id("fp"), AnyEntKind::InterfaceFile{file_type}), "OtherEntity: file parameter 'fp'",
       "OtherEntity: file parameter 'fp'"},
      {&f.make(f.id("comp"), AnyEntKind::Component{Region()}), "OtherEntity: component 'comp'",
       "OtherEntity: component 'comp'"},
      {&f.make(f.id("ns"), AnyEntKind::PhysicalLiteral{integer}), "OtherEntity: physical literal 'ns'",
       "OtherEntity: physical literal 'ns'"},
      {&view, "OtherEntity: view 'master_view'", "OtherEntity: view 'master_view'"},
      {&f.make(f.id("gen"), AnyEntKind::Concurrent{Region(), ConcurrentKind::Generate}), "OtherEntity: generate 'gen'",
       "MismatchedKinds: generate cannot be selected from design unit"},
      {&f.make(f.id("lp"), AnyEntKind::Sequential{SequentialKind::Loop}), "OtherEntity: loop statement 'lp'",
       "MismatchedKinds: loop statement cannot be selected from design unit"},
      {&f.make(f.id("i"), AnyEntKind::LoopParameter{integer}), "OtherEntity: loop parameter 'i'",
       "MismatchedKinds: loop parameter cannot be selected from design unit"},
      {&attribute, "Internal: attribute should never be looked up from the current scope",
       "MismatchedKinds: attribute cannot be selected from design unit"},
      {&field, "Internal: record element should never be looked up from the current scope",
       "MismatchedKinds: record element cannot be selected from design unit"},
      {&to_int, "Internal: Internal error. Unreachable as overloaded is handled outside this function",
       "Internal: Internal error. Unreachable as overloaded is handled outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ent->describe());
    EXPECT_EQ(outcome(ResolvedName::from_scope_entity(*c.ent)), c.from_scope);
    EXPECT_EQ(outcome(ResolvedName::from_design_entity(*c.ent)), c.from_design);
  }
}

TEST_F(ResolvedNameTest, OverloadCandidatesAndTheirReturnTypes) {
  // The missing return type is what makes this a procedure. It shares the designator `to_int` with
  // the two functions, so it can stand among their candidates.
  const AnyEnt& proc = f.subprogram(f.id("to_int"), {&f.param("x", integer)}, std::nullopt);
  const AnyEnt& alias =
      f.make(f.id("conv"), Overloaded{Overloaded::Alias{OverloadedEnt::create(to_int_bit)}});
  const OverloadedName names = overloaded({&to_int_bit, &proc, &to_int});
  EXPECT_EQ(collect_overload_candidates(names), names.entities());

  // Return types as declared (a subtype stays a subtype), through aliases, each once, in
  // the candidates' order; procedures add nothing.
  std::vector<OverloadedEnt> candidates = collect_overload_candidates(names);
  // The alias leads to `to_int_bit`, whose NATURAL is already in the set. The four candidates give
  // NATURAL, nothing, INTEGER and NATURAL again, so two types remain, in order of first
  // appearance. INTEGER and NATURAL both stay because a subtype is not reduced to its base type.
  candidates.push_back(OverloadedEnt::create(alias));
  std::optional<TypeSet> types = overloaded_return_types(candidates);
  ASSERT_TRUE(types);
  ASSERT_EQ(types->size(), 2u);
  EXPECT_EQ(types->at_index(0), natural);
  EXPECT_EQ(types->at_index(1), integer);

  // When no candidate returns a value, the result is an absent set, not an empty one. A lone
  // procedure and an empty candidate list are treated alike, so callers have to test the optional
  // before reading types.
  EXPECT_FALSE(overloaded_return_types({OverloadedEnt::create(proc)}));
  EXPECT_FALSE(overloaded_return_types({}));
}

}  // namespace
}  // namespace zevrik
