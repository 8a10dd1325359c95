/// @file implicits_test.cpp
/// @brief The implicit operations of each kind of type and those only the standard package
/// gets, over types built by hand around a fixture set of standard types.
#include "analysis/implicits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/standard.h"
#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// The formal's name (operands show none while their counter is their place), its class
// unless constant, its mode unless in, its type mark, and ":= ..." for a default.
std::string formal_text(const InterfaceEnt& formal, std::size_t place) {
  // An operand made as anonymous(0) in place 0 prints no name. If its counter differed from its
  // place, the designator would be printed and the expected text would no longer match, so a
  // misnumbered formal fails the test.
  std::string s;
  const AnyEnt& ent = formal.ent();
  const auto* anonymous = std::get_if<Designator::Anonymous>(&ent.designator.value);
  if (anonymous == nullptr || anonymous->counter != place) s += ent.designator.to_string() + " : ";
  // A file formal is not an Object, so it is finished here, before the class, mode and default are
  // read: F of type TEXT gives "file F : TEXT".
  if (const auto* file = ent.kind.as<AnyEntKind::InterfaceFile>()) {
    return "file " + s + file->file_type.designator().to_string();
  }
  // Any formal that is not a file has to be an Object, since the result of the cast is
  // dereferenced without a test.
  const Object& object = *ent.kind.as<Object>();
  // The class goes in front of the name already collected, and the mode after it. A Status formal
  // starts as "Status : ", becomes "variable Status : ", and ends as "variable Status : out
  // FILE_OPEN_STATUS".
  if (object.object_class != ObjectClass::Constant) s = std::string(object.describe()) + " " + s;
  // Mode in is left out, as is the mode of an object that has none, so "signal S : BIT" does not
  // tell those two apart.
  if (object.mode() && *object.mode() != InterfaceMode(Mode::In)) s += object.mode()->to_string() + " ";
  s += object.subtype().designator().to_string();
  if (object.has_default) s += " := ...";
  return s;
}

// `"=" (T; T) return BOOLEAN`; an alias as `TO_BSTRING => ` and what it names.
std::string line(const AnyEnt& ent) {
  // The entity must be an Overloaded one. An alias prints its own name and then recurses into its
  // target, so the expected text fixes the target's whole signature as well as its name.
  if (const auto* alias = ent.kind.as<Overloaded>()->as<Overloaded::Alias>()) {
    return ent.designator.to_string() + " => " + line(alias->aliased.ent());
  }
  const Signature& signature = OverloadedEnt::create(ent).signature();
  std::string s = ent.designator.to_string() + " (";
  // The index does two jobs: it puts "; " before each formal but the first, and it is the place
  // that formal_text compares with an anonymous counter.
  for (std::size_t n = 0; n < signature.formals.size(); ++n) {
    s += (n == 0 ? "" : "; ") + formal_text(signature.formals[n], n);
  }
  s += ")";
  // A procedure has no return type and its line ends at the parenthesis, as in "FILE_CLOSE (file F
  // : TEXT)".
  if (signature.return_type) s += " return " + signature.return_type->designator().to_string();
  return s;
}

// Takes the lists that the builder functions return. The order is kept, so comparing the result
// with an expected vector also checks the order of the operations.
std::vector<std::string> lines(const std::vector<const AnyEnt*>& ents) {
  std::vector<std::string> out;
  for (const AnyEnt* ent : ents) out.push_back(line(*ent));
  return out;
}

// The same for the list of implicits recorded on a type, which is an ImplicitList and not a
// vector.
std::vector<std::string> lines(const ImplicitList& ents) {
  std::vector<std::string> out;
  for (const AnyEnt* ent : ents) out.push_back(line(*ent));
  return out;
}

// Holds a hand-made STANDARD package, its types and a design root that knows their ids. Members
// are initialised in the order they are declared, and many initialisers use earlier members: f
// makes everything, types are placed in package by next_line, and arrays and subtypes name types
// above them. Moving a member up or down can make it read one that is not yet built.
class ImplicitsTest : public ::testing::Test {
 protected:
  // The language standard goes only into the symbol table, and it is through f.symbols() that the
  // root gets it. Derived fixtures pick another standard by passing it here.
  explicit ImplicitsTest(VhdlStandard standard = VhdlStandard::VHDL2008)
      : f(ArenaId{1}, "/zevrik/tests/fixture.vhd", SymbolTable::create(standard)) {
    // This runs in the constructor body, after all the members have been built, so each id exists.
    // The ids are matched by position, so their order must follow that of StandardTypes.
    root.standard_types = StandardTypes{boolean.id(), boolean_vector.id(), bit.id(),         bit_vector.id(),
                                        character.id(), string.id(),       integer.id(),     natural.id(),
                                        real.id(),      time.id(),         file_open_kind.id(), file_open_status.id(),
                                        severity_level.id()};
    // The integer type comes first and the real type second.
    root.universal_types = std::pair(universal_integer.id(), universal_real.id());
  }

  // Must stay the first member: the initialisers below call it to make identifiers and entities.
  EntityFixture f;
  // The parent of every type made through type(). It takes position 1, which is why next_line
  // starts at 2.
  const AnyEnt& package = f.make(f.id("STANDARD"), Design{Design::Package{}}, 1);
  std::uint32_t next_line = 2;

  // A type declared in the package, on a line of its own.
  TypeEnt type(std::string_view name, Type kind) {
    // A fresh position for each type lets expect_placed_at notice an implicit that was given the
    // position of some other type.
    return TypeEnt::create(f.make(f.id(name), std::move(kind), next_line++, &package));
  }
  // Literals are inserted in the order listed. Whether they are characters or identifiers matters
  // to the tests, because it decides if an array of the type gets a TO_STRING.
  TypeEnt enumeration(std::string_view name, const std::vector<Designator>& literals) {
    Type::Enum e;
    for (const Designator& d : literals) e.literals.insert(d);
    return type(name, Type{std::move(e)});
  }
  TypeEnt array(std::string_view name, std::vector<std::optional<TypeEnt>> indexes, TypeEnt elem) {
    return type(name, Type{Type::Array{std::move(indexes), elem}});
  }
  // The cast goes through an unsigned byte because plain char may be signed, and a negative value
  // must not reach the designator.
  static Designator chr(char c) { return Designator::character(static_cast<std::uint8_t>(c)); }

  TypeEnt boolean = enumeration("BOOLEAN", {f.id("FALSE"), f.id("TRUE")});
  // Only character literals, so an array of BIT gets a TO_STRING, unlike an array of CHARACTER or
  // COLOR.
  TypeEnt bit = enumeration("BIT", {chr('0'), chr('1')});
  // Identifier and character literals mixed, as in the real CHARACTER.
  TypeEnt character = enumeration("CHARACTER", {f.id("NUL"), chr(' '), chr('A'), f.id("DEL")});
  TypeEnt severity_level = enumeration("SEVERITY_LEVEL", {f.id("NOTE"), f.id("FAILURE")});
  // Has to come before NATURAL and POSITIVE, whose subtypes are built from it.
  TypeEnt integer = type("INTEGER", Type{Type::Integer{}});
  TypeEnt natural = type("NATURAL", Type{Type::Subtype{integer}});
  TypeEnt positive = type("POSITIVE", Type{Type::Subtype{integer}});
  TypeEnt real = type("REAL", Type{Type::Real{}});
  TypeEnt time = type("TIME", Type{Type::Physical{}});
  // The index subtype and the element type must already exist, so the arrays come after POSITIVE,
  // NATURAL, CHARACTER, BOOLEAN and BIT.
  TypeEnt string = array("STRING", {positive}, character);
  TypeEnt boolean_vector = array("BOOLEAN_VECTOR", {natural}, boolean);
  TypeEnt bit_vector = array("BIT_VECTOR", {natural}, bit);
  TypeEnt file_open_kind = enumeration("FILE_OPEN_KIND", {f.id("READ_MODE"), f.id("WRITE_MODE")});
  TypeEnt file_open_status = enumeration("FILE_OPEN_STATUS", {f.id("OPEN_OK"), f.id("NAME_ERROR")});
  // The universal types are named in lower case, and line() prints them that way, so the expected
  // texts use the same spelling.
  TypeEnt universal_integer = type("universal_integer", Type{Type::Universal{UniversalType::Integer}});
  TypeEnt universal_real = type("universal_real", Type{Type::Universal{UniversalType::Real}});

  // Only the symbols are needed here. The constructor body then adds the ids of the standard
  // types, and single tests add std_ulogic.
  DesignRoot root{f.symbols()};
  // An ordinary package, work.pkg. In such a unit a type counts as std_ulogic by its recorded id
  // and not by its name.
  UnitId unit_id{f.sym("work"), PrimaryKind::Package, UnitKey::primary(f.sym("pkg"))};

  // The unit is a parameter because some rules depend on which unit is being analysed. All
  // contexts of one test share the root and the arena.
  AnalyzeContext context(const UnitId& unit) { return AnalyzeContext(root, unit, f.source(), f.arena, f.tokens()); }

  // What every implicit subprogram shares with the type it comes with.
  static void expect_placed_at(const std::vector<const AnyEnt*>& ents, TypeEnt of, const Source& unit_source) {
    // Both levels are checked: the subprogram is tied to its type, while each of its formals
    // belongs to the subprogram and has no relation of its own.
    for (const AnyEnt* ent : ents) {
      SCOPED_TRACE(line(*ent));
      EXPECT_EQ(ent->related().kind, Relation::Kind::ImplicitOf);
      // Addresses are compared, so an equal but separate type entity would not pass.
      EXPECT_EQ(ent->related().entity, &of.ent());
      // An implicit subprogram is a sibling of its type, declared in the same parent and not
      // inside the type.
      EXPECT_EQ(ent->parent, of->parent);
      EXPECT_EQ(ent->decl_pos, of->decl_pos);
      EXPECT_EQ(ent->source(), of->source());
      EXPECT_TRUE(ent->kind.as<Overloaded>()->is<Overloaded::SubprogramDecl>());
      for (const InterfaceEnt& formal : OverloadedEnt::create(*ent).signature().formals) {
        EXPECT_EQ(formal->parent, ent);
        EXPECT_EQ(formal->related().kind, Relation::Kind::None);
        EXPECT_EQ(formal->decl_pos, of->decl_pos);
        // The formal's source is compared with the one the caller passes in, whereas the
        // subprogram's is compared with that of the type.
        EXPECT_EQ(formal->source(), unit_source);
      }
    }
  }
};

// The six comparisons of scalar types in the order the builders give them. For "COLOR" the first
// line is "=" (COLOR; COLOR) return BOOLEAN. Arrays do not use this helper, since theirs are split
// between equality and ordering.
std::vector<std::string> comparisons(std::string_view t) {
  std::vector<std::string> out;
  for (std::string_view op : {"=", "/=", "<", "<=", ">", ">="}) {
    out.push_back(fmt::format("\"{}\" ({}; {}) return BOOLEAN", op, t, t));
  }
  return out;
}

// Joins the parts without sorting or dropping duplicates, so each expected list below has to name
// its parts in the order the builder produces them.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Compares the complete list of each builder, so an extra, lacking or misplaced operation fails
// just as a wrong signature does. The texts come from the small helpers below, each giving one run
// of operations that several types share.
TEST_F(ImplicitsTest, EachKindOfTypeGetsItsOperationsInOrder) {
  AnalyzeContext ctx = context(unit_id);
  // A recorded std_ulogic is bit-like; its subtype std_logic is not.
  const TypeEnt std_ulogic = enumeration("std_ulogic", {chr('U'), chr('0'), chr('1')});
  const TypeEnt std_logic = type("std_logic", Type{Type::Subtype{std_ulogic}});
  // Needed before any case is built: without the recorded id, std_ulogic in work.pkg would be a
  // plain enumeration and ULOGICS would lose its matching operators.
  root.std_ulogic = std_ulogic.id();
  const TypeEnt color = enumeration("COLOR", {f.id("RED"), f.id("GREEN")});
  const TypeEnt rec = type("REC", Type{Type::Record{}});

  // The list is built through a function so that the builder runs inside the loop, under the trace
  // that names the case. The functions capture locals of this test by reference and must not
  // outlive it.
  struct Case {
    std::string name;
    TypeEnt type;
    std::function<std::vector<const AnyEnt*>()> build;
    std::vector<std::string> expected;
  };
  // The result is a parameter because for an array it is the element type: two BIT_VECTOR operands
  // give a BIT. The greater-than forms come before the less-than forms, the reverse of
  // comparisons().
  const auto matching = [](std::string_view a, std::string_view result) {
    std::vector<std::string> out;
    for (std::string_view op : {"?=", "?/=", "?>", "?>=", "?<", "?<="}) {
      out.push_back(fmt::format("\"{}\" ({}; {}) return {}", op, a, a, result));
    }
    return out;
  };
  // For arrays, MINIMUM and MAXIMUM take one array and return an element, as in MINIMUM (L :
  // BIT_VECTOR) return BIT. The scalar forms take L and R. Equality is left out because other
  // operations come between it and these.
  const auto ordering = [](std::string_view a, std::string_view e) {
    std::vector<std::string> out;
    for (std::string_view op : {">", ">=", "<", "<="}) {
      out.push_back(fmt::format("\"{}\" ({}; {}) return BOOLEAN", op, a, a));
    }
    out.push_back(fmt::format("MINIMUM (L : {}) return {}", a, e));
    out.push_back(fmt::format("MAXIMUM (L : {}) return {}", a, e));
    return out;
  };
  // All four forms return the array type, even the one that joins two elements: for BIT_VECTOR,
  // "&" (BIT; BIT) returns BIT_VECTOR.
  const auto concatenation = [](std::string_view a, std::string_view e) {
    return std::vector<std::string>{
        fmt::format("\"&\" ({}; {}) return {}", a, e, a), fmt::format("\"&\" ({}; {}) return {}", e, a, a),
        fmt::format("\"&\" ({}; {}) return {}", a, a, a), fmt::format("\"&\" ({}; {}) return {}", e, e, a)};
  };
  // Kept apart from the ordering operators because records, access types and arrays of records
  // have equality but no ordering.
  const auto equality = [](std::string_view a) {
    return std::vector<std::string>{fmt::format("\"=\" ({}; {}) return BOOLEAN", a, a),
                                    fmt::format("\"/=\" ({}; {}) return BOOLEAN", a, a)};
  };
  // For an enumeration TO_STRING comes first, whereas the numeric types have it after MINIMUM and
  // MAXIMUM.
  const std::vector<std::string> enum_head = {"TO_STRING (VALUE : COLOR) return STRING",
                                              "MINIMUM (L : COLOR; R : COLOR) return COLOR",
                                              "MAXIMUM (L : COLOR; R : COLOR) return COLOR"};
  // The operations common to integer and real types. The right operand of "**" is passed in
  // because it is INTEGER for a declared type but universal_integer for both universal types, the
  // real one included.
  const auto scalar = [](std::string_view t, std::string_view exponent, bool with_mod) {
    std::vector<std::string> out = {
        fmt::format("MINIMUM (L : {0}; R : {0}) return {0}", t),
        fmt::format("MAXIMUM (L : {0}; R : {0}) return {0}", t),
        fmt::format("TO_STRING (VALUE : {0}) return STRING", t),
        fmt::format("\"-\" ({0}) return {0}", t),
        fmt::format("\"+\" ({0}) return {0}", t),
        fmt::format("\"+\" ({0}; {0}) return {0}", t),
        fmt::format("\"-\" ({0}; {0}) return {0}", t),
        fmt::format("\"*\" ({0}; {0}) return {0}", t),
        fmt::format("\"/\" ({0}; {0}) return {0}", t),
        fmt::format("\"abs\" ({0}) return {0}", t),
        fmt::format("\"**\" ({0}; {1}) return {0}", t, exponent),
    };
    // Only the integer types have "mod" and "rem", and they follow "**", so they are appended
    // rather than placed among the other operators.
    if (with_mod) {
      out.push_back(fmt::format("\"mod\" ({0}; {0}) return {0}", t));
      out.push_back(fmt::format("\"rem\" ({0}; {0}) return {0}", t));
    }
    return out;
  };

  const TypeEnt my_int = type("MY_INT", Type{Type::Integer{}});
  const TypeEnt my_real = type("MY_REAL", Type{Type::Real{}});
  const TypeEnt distance = type("DISTANCE", Type{Type::Physical{}});
  // Two index types make this two-dimensional. It keeps equality and ordering but gets no
  // concatenation, TO_STRING or matching operators, although its element is BIT.
  const TypeEnt bit_matrix = array("BIT_MATRIX", {natural, natural}, bit);
  const TypeEnt naturals = array("NATURALS", {natural}, natural);
  const TypeEnt colors = array("COLORS", {natural}, color);
  const TypeEnt records = array("RECORDS", {natural}, rec);
  // This array and the next differ only in the element, std_ulogic or its subtype std_logic. Both
  // get TO_STRING, but only the first gets the matching operators.
  const TypeEnt ulogics = array("ULOGICS", {natural}, std_ulogic);
  const TypeEnt logics = array("LOGICS", {natural}, std_logic);
  const TypeEnt ptr = type("PTR", Type{Type::Access{integer}});
  const TypeEnt text = type("TEXT", Type{Type::File{}});

  // Some rows hold results that are easy to miss. Dividing one DISTANCE by another gives
  // universal_integer, not DISTANCE. The builder for physical types gives no TO_STRING; TIME gets
  // its own from the standard package. universal_real has extra mixed forms with
  // universal_integer, placed between "**" and the comparisons.
  const std::vector<Case> cases = {
      {"enumeration", color, [&] { return enum_type_implicits(ctx, color); },
       concat({enum_head, comparisons("COLOR")})},
      {"BIT is bit-like", bit, [&] { return enum_type_implicits(ctx, bit); },
       concat({{"TO_STRING (VALUE : BIT) return STRING", "MINIMUM (L : BIT; R : BIT) return BIT",
                "MAXIMUM (L : BIT; R : BIT) return BIT"},
               comparisons("BIT"),
               matching("BIT", "BIT")})},
      {"integer", my_int, [&] { return integer_type_implicits(ctx, my_int); },
       concat({scalar("MY_INT", "INTEGER", true), comparisons("MY_INT")})},
      {"real", my_real, [&] { return real_type_implicits(ctx, my_real); },
       concat({scalar("MY_REAL", "INTEGER", false), comparisons("MY_REAL")})},
      {"universal_integer", universal_integer,
       [&] { return universal_type_implicits(ctx, true, universal_integer.ent()); },
       concat({scalar("universal_integer", "universal_integer", true), comparisons("universal_integer")})},
      {"universal_real", universal_real, [&] { return universal_type_implicits(ctx, false, universal_real.ent()); },
       concat({scalar("universal_real", "universal_integer", false),
               {"\"*\" (universal_real; universal_integer) return universal_real",
                "\"*\" (universal_integer; universal_real) return universal_real",
                "\"/\" (universal_real; universal_integer) return universal_real"},
               comparisons("universal_real")})},
      {"physical", distance, [&] { return physical_type_implicits(ctx, distance); },
       concat({{"MINIMUM (L : DISTANCE; R : DISTANCE) return DISTANCE",
                "MAXIMUM (L : DISTANCE; R : DISTANCE) return DISTANCE", "\"-\" (DISTANCE) return DISTANCE",
                "\"+\" (DISTANCE) return DISTANCE", "\"abs\" (DISTANCE) return DISTANCE",
                "\"+\" (DISTANCE; DISTANCE) return DISTANCE", "\"-\" (DISTANCE; DISTANCE) return DISTANCE",
                "\"*\" (DISTANCE; INTEGER) return DISTANCE", "\"*\" (DISTANCE; REAL) return DISTANCE",
                "\"*\" (INTEGER; DISTANCE) return DISTANCE", "\"*\" (REAL; DISTANCE) return DISTANCE",
                "\"/\" (DISTANCE; INTEGER) return DISTANCE", "\"/\" (DISTANCE; REAL) return DISTANCE",
                "\"/\" (DISTANCE; DISTANCE) return universal_integer",
                "\"mod\" (DISTANCE; DISTANCE) return DISTANCE", "\"rem\" (DISTANCE; DISTANCE) return DISTANCE"},
               comparisons("DISTANCE")})},
      // CHARACTER has identifier literals too, so STRING gets no TO_STRING.
      {"array of characters", string, [&] { return array_type_implicits(ctx, string, character, 1); },
       concat({equality("STRING"),
               concatenation("STRING", "CHARACTER"),
               ordering("STRING", "CHARACTER")})},
      {"array of BIT", bit_vector, [&] { return array_type_implicits(ctx, bit_vector, bit, 1); },
       concat({equality("BIT_VECTOR"),
               {"TO_STRING (VALUE : BIT_VECTOR) return STRING"},
               concatenation("BIT_VECTOR", "BIT"),
               ordering("BIT_VECTOR", "BIT"),
               matching("BIT_VECTOR", "BIT")})},
      {"two-dimensional array of BIT", bit_matrix, [&] { return array_type_implicits(ctx, bit_matrix, bit, 2); },
       concat({equality("BIT_MATRIX"), ordering("BIT_MATRIX", "BIT")})},
      // The element subtype stays as written.
      {"array of a subtype of INTEGER", naturals, [&] { return array_type_implicits(ctx, naturals, natural, 1); },
       concat({equality("NATURALS"), concatenation("NATURALS", "NATURAL"), ordering("NATURALS", "NATURAL")})},
      {"array of identifier literals", colors, [&] { return array_type_implicits(ctx, colors, color, 1); },
       concat({equality("COLORS"), concatenation("COLORS", "COLOR"), ordering("COLORS", "COLOR")})},
      {"array of records", records, [&] { return array_type_implicits(ctx, records, rec, 1); },
       concat({equality("RECORDS"), concatenation("RECORDS", "REC")})},
      {"array of std_ulogic", ulogics, [&] { return array_type_implicits(ctx, ulogics, std_ulogic, 1); },
       concat({equality("ULOGICS"),
               {"TO_STRING (VALUE : ULOGICS) return STRING"},
               concatenation("ULOGICS", "std_ulogic"),
               ordering("ULOGICS", "std_ulogic"),
               matching("ULOGICS", "std_ulogic")})},
      {"array of std_logic", logics, [&] { return array_type_implicits(ctx, logics, std_logic, 1); },
       concat({equality("LOGICS"),
               {"TO_STRING (VALUE : LOGICS) return STRING"},
               concatenation("LOGICS", "std_logic"),
               ordering("LOGICS", "std_logic")})},
      {"record", rec, [&] { return record_type_implicits(ctx, rec); }, equality("REC")},
      {"access", ptr, [&] { return access_type_implicits(ctx, ptr); },
       concat({{"DEALLOCATE (variable P : inout PTR)"}, equality("PTR")})},
      {"file", text, [&] { return file_type_implicits(ctx, text, string); },
       {"FILE_OPEN (file F : TEXT; External_Name : STRING; Open_Kind : FILE_OPEN_KIND := ...)",
        "FILE_OPEN (variable Status : out FILE_OPEN_STATUS; file F : TEXT; External_Name : STRING; "
        "Open_Kind : FILE_OPEN_KIND := ...)",
        "FILE_CLOSE (file F : TEXT)", "READ (file F : TEXT; variable VALUE : out STRING)",
        "WRITE (file F : TEXT; VALUE : STRING)", "FLUSH (file F : TEXT)", "ENDFILE (file F : TEXT) return BOOLEAN"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<const AnyEnt*> built = c.build();
    EXPECT_EQ(lines(built), c.expected);
    expect_placed_at(built, c.type, f.source());
    // A builder returns its entities and leaves the type untouched. Recording them is a separate
    // step, which declare_own does in the tests of the standard package.
    EXPECT_TRUE(c.type->implicits.empty()) << "the caller records them";
  }
}

// Asks the same question from two units. In work.pkg only BIT and the recorded id count. In
// ieee.std_logic_1164 the name is enough, so other_std_ulogic gives false in the first unit and
// true in the second. A subtype such as std_logic gives false in both.
TEST_F(ImplicitsTest, BitLikeByIdOutsideStdLogic1164AndByNameInside) {
  const UnitId std_logic_1164{f.sym("ieee"), PrimaryKind::Package, UnitKey::primary(f.sym("std_logic_1164"))};
  const TypeEnt recorded = enumeration("std_ulogic", {chr('U'), chr('0')});
  // A separate entity from the recorded one, with the same name in another letter case, so only
  // its id tells the two apart.
  const TypeEnt other_std_ulogic = enumeration("STD_ULOGIC", {chr('U'), chr('0')});
  const TypeEnt std_logic = type("std_logic", Type{Type::Subtype{recorded}});
  root.std_ulogic = recorded.id();

  struct Case {
    std::string name;
    // A reference to unit_id or to the local std_logic_1164, both of which outlive the table.
    const UnitId& unit;
    TypeEnt type;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"BIT", unit_id, bit, true},
      {"the recorded std_ulogic", unit_id, recorded, true},
      {"a subtype of std_ulogic", unit_id, std_logic, false},
      {"another type named std_ulogic", unit_id, other_std_ulogic, false},
      {"BOOLEAN", unit_id, boolean, false},
      {"std_ulogic by name in std_logic_1164", std_logic_1164, other_std_ulogic, true},
      {"std_logic in std_logic_1164", std_logic_1164, std_logic, false},
      {"BIT in std_logic_1164", std_logic_1164, bit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit is fixed when a context is made, so each case needs its own.
    AnalyzeContext ctx = context(c.unit);
    EXPECT_EQ(is_bit_or_std_ulogic(ctx, c.type), c.expected);
  }
}

TEST_F(ImplicitsTest, ToStringFormalIsNamedValueAndOperatorFormalsAreAnonymous) {
  AnalyzeContext ctx = context(unit_id);
  const OverloadedEnt to_string = to_string_function(ctx, "TO_STRING", integer);
  const Signature& signature = to_string.signature();
  ASSERT_EQ(signature.formals.size(), 1u);
  // The lookup uses lower case while the formal is printed as VALUE: VHDL identifiers ignore case,
  // and a call may name this formal in either spelling.
  EXPECT_TRUE(signature.formals.lookup(f.pos(0), f.id("value")).ok());

  const std::vector<const AnyEnt*> ops = comparison_operators(ctx, integer);
  // The first comparison operator is "=", the order that comparisons() lists.
  const Signature& eq = OverloadedEnt::create(*ops[0]).signature();
  // The operands of an operator cannot be named in a call, so a lookup of L finds nothing.
  EXPECT_FALSE(eq.formals.lookup(f.pos(0), f.id("L")).ok());
  // The counters run by place, 0 for the left operand and 1 for the right, which is what lets
  // formal_text leave them unnamed.
  EXPECT_EQ(eq.formals[0]->designator, Designator::anonymous(0));
  EXPECT_EQ(eq.formals[1]->designator, Designator::anonymous(1));
}

// Adds the region and the diagnostics that standard_package_implicits writes to. A test first
// calls declare_own for the types whose own operations it needs, then makes the call, and then
// reads the results from the region and from the types' implicits.
class StandardPackageImplicitsTest : public ImplicitsTest {
 protected:
  explicit StandardPackageImplicitsTest(VhdlStandard standard = VhdlStandard::VHDL2008) : ImplicitsTest(standard) {}

  Region region{RegionKind::PackageDeclaration};
  DiagnosticList diagnostics;

  // What the type declarations of the package record and declare before the extra ones.
  void declare_own(TypeEnt of, const std::vector<const AnyEnt*>& ents) {
    // Each entity goes to two places: the list kept on the type, which shows order and owner, and
    // the region, where it is found by name. The tests read both.
    for (const AnyEnt* ent : ents) {
      f.arena.add_implicit(of.id(), *ent);
      region.add(*ent, diagnostics);
    }
  }

  // Sorted, so a test need not depend on the order in which a region returns overloads. The order
  // of declaration is checked through the types' implicits instead.
  std::vector<std::string> declared(std::string_view name) {
    std::vector<std::string> out;
    const NamedEntities* found = region.lookup_immediate(f.id(name));
    // A name that is not declared gives an empty list, which is how the VHDL-1993 test shows that
    // a function is absent.
    if (found == nullptr) return out;
    for (const OverloadedEnt& ent : found->as_overloaded()->entities()) out.push_back(line(ent.ent()));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The operator must have been declared, because the lookup result is used at once. To check that
  // one is absent, the tests call lookup_immediate themselves.
  std::vector<std::string> declared(Operator op) {
    std::vector<std::string> out;
    for (const OverloadedEnt& ent : region.lookup_immediate(Designator(op))->as_overloaded()->entities()) {
      out.push_back(line(ent.ent()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// BOOLEAN and BOOLEAN_VECTOR are not passed to declare_own, so their lists afterwards hold just
// what the standard package added. The other types already have operations, and their additions
// are found by size or from the end.
TEST_F(StandardPackageImplicitsTest, AddsTheExtraDeclarationsOfTheStandardTypes) {
  AnalyzeContext ctx = context(unit_id);
  declare_own(real, real_type_implicits(ctx, real));
  declare_own(time, physical_type_implicits(ctx, time));
  declare_own(bit, enum_type_implicits(ctx, bit));
  declare_own(bit_vector, array_type_implicits(ctx, bit_vector, bit, 1));
  // The sizes are taken before the call and mark where the added entries start. BIT, for instance,
  // has 15 of its own: TO_STRING, MINIMUM, MAXIMUM, six comparisons and six matching operators.
  const std::size_t own_bit_vector = bit_vector->implicits.size();
  const std::size_t own_bit = bit->implicits.size();

  standard_package_implicits(ctx, region, diagnostics);
  // No messages means that none of the additions clashed with an operation declared above.
  EXPECT_EQ(testing::messages(diagnostics), std::vector<std::string>{});

  // Three of these seven, for BIT, BIT_VECTOR and REAL, come from declare_own. The call adds two
  // for REAL and two for TIME.
  EXPECT_EQ(declared("TO_STRING"),
            (std::vector<std::string>{
                "TO_STRING (VALUE : BIT) return STRING", "TO_STRING (VALUE : BIT_VECTOR) return STRING",
                "TO_STRING (VALUE : REAL) return STRING", "TO_STRING (VALUE : REAL; DIGITS : NATURAL) return STRING",
                "TO_STRING (VALUE : REAL; FORMAT : STRING) return STRING", "TO_STRING (VALUE : TIME) return STRING",
                "TO_STRING (VALUE : TIME; UNIT : TIME) return STRING"}));

  // Each extra declaration is recorded with its type, in order.
  const std::vector<std::string> bit_logic = {
      "\"and\" (BIT; BIT) return BIT", "\"or\" (BIT; BIT) return BIT",     "\"nand\" (BIT; BIT) return BIT",
      "\"nor\" (BIT; BIT) return BIT", "\"xor\" (BIT; BIT) return BIT",    "\"xnor\" (BIT; BIT) return BIT",
      "\"not\" (BIT) return BIT",      "\"??\" (BIT) return BOOLEAN",
      "RISING_EDGE (signal S : BIT) return BOOLEAN", "FALLING_EDGE (signal S : BIT) return BOOLEAN"};
  EXPECT_EQ(lines({bit->implicits.begin() + own_bit, bit->implicits.end()}), bit_logic);
  EXPECT_EQ(lines(boolean->implicits),
            (std::vector<std::string>{"\"and\" (BOOLEAN; BOOLEAN) return BOOLEAN",
                                      "\"or\" (BOOLEAN; BOOLEAN) return BOOLEAN",
                                      "\"nand\" (BOOLEAN; BOOLEAN) return BOOLEAN",
                                      "\"nor\" (BOOLEAN; BOOLEAN) return BOOLEAN",
                                      "\"xor\" (BOOLEAN; BOOLEAN) return BOOLEAN",
                                      "\"xnor\" (BOOLEAN; BOOLEAN) return BOOLEAN", "\"not\" (BOOLEAN) return BOOLEAN",
                                      "RISING_EDGE (signal S : BOOLEAN) return BOOLEAN",
                                      "FALLING_EDGE (signal S : BOOLEAN) return BOOLEAN"}));
  // The additions are the last two entries, after the operations REAL brought itself.
  EXPECT_EQ(lines({real->implicits.end() - 2, real->implicits.end()}),
            (std::vector<std::string>{"TO_STRING (VALUE : REAL; DIGITS : NATURAL) return STRING",
                                      "TO_STRING (VALUE : REAL; FORMAT : STRING) return STRING"}));
  EXPECT_EQ(lines({time->implicits.end() - 2, time->implicits.end()}),
            (std::vector<std::string>{"TO_STRING (VALUE : TIME) return STRING",
                                      "TO_STRING (VALUE : TIME; UNIT : TIME) return STRING"}));

  // The order is by operator and then by form: two arrays, the reduction of one array to an
  // element, then the two mixed forms. Six operators give 24 lines, and "not" and the six shifts
  // make 31.
  std::vector<std::string> vector_logic;
  for (std::string_view op : {"and", "or", "nand", "nor", "xor", "xnor"}) {
    vector_logic.push_back(fmt::format("\"{}\" (BIT_VECTOR; BIT_VECTOR) return BIT_VECTOR", op));
    vector_logic.push_back(fmt::format("\"{}\" (BIT_VECTOR) return BIT", op));
    vector_logic.push_back(fmt::format("\"{}\" (BIT_VECTOR; BIT) return BIT_VECTOR", op));
    vector_logic.push_back(fmt::format("\"{}\" (BIT; BIT_VECTOR) return BIT_VECTOR", op));
  }
  vector_logic.push_back("\"not\" (BIT_VECTOR) return BIT_VECTOR");
  // The shifts are the language's too, though the standard package does not list them.
  for (std::string_view op : {"sll", "srl", "sla", "sra", "rol", "ror"}) {
    vector_logic.push_back(fmt::format("\"{}\" (BIT_VECTOR; INTEGER) return BIT_VECTOR", op));
  }
  // The first two are aliases of the TO_STRING that BIT_VECTOR brought with it. TO_OSTRING and
  // TO_HSTRING are functions of their own, each followed by its alias.
  const std::vector<std::string> conversions = {
      "TO_BSTRING => TO_STRING (VALUE : BIT_VECTOR) return STRING",
      "TO_BINARY_STRING => TO_STRING (VALUE : BIT_VECTOR) return STRING",
      "TO_OSTRING (VALUE : BIT_VECTOR) return STRING",
      "TO_OCTAL_STRING => TO_OSTRING (VALUE : BIT_VECTOR) return STRING",
      "TO_HSTRING (VALUE : BIT_VECTOR) return STRING",
      "TO_HEX_STRING => TO_HSTRING (VALUE : BIT_VECTOR) return STRING"};
  EXPECT_EQ(lines({bit_vector->implicits.begin() + own_bit_vector, bit_vector->implicits.end()}),
            concat({vector_logic, conversions}));

  std::vector<std::string> boolean_vector_logic;
  // Each line is copied, so vector_logic keeps its BIT texts.
  for (std::string l : vector_logic) {
    // The search starts again from the front after each replacement and still ends, because
    // "BOOLEAN" does not contain "BIT". The line "and" (BIT_VECTOR; BIT) return BIT_VECTOR becomes
    // "and" (BOOLEAN_VECTOR; BOOLEAN) return BOOLEAN_VECTOR.
    for (std::size_t at; (at = l.find("BIT")) != std::string::npos;) l.replace(at, 3, "BOOLEAN");
    boolean_vector_logic.push_back(l);
  }
  // The same logic and shifts as BIT_VECTOR, but none of the string conversions.
  EXPECT_EQ(lines(boolean_vector->implicits), boolean_vector_logic);

  // The reduction and the unary "not" sit beside the binary forms under one designator.
  EXPECT_EQ(declared(Operator::And),
            (std::vector<std::string>{"\"and\" (BIT; BIT) return BIT", "\"and\" (BIT; BIT_VECTOR) return BIT_VECTOR",
                                      "\"and\" (BIT_VECTOR) return BIT", "\"and\" (BIT_VECTOR; BIT) return BIT_VECTOR",
                                      "\"and\" (BIT_VECTOR; BIT_VECTOR) return BIT_VECTOR",
                                      "\"and\" (BOOLEAN; BOOLEAN) return BOOLEAN",
                                      "\"and\" (BOOLEAN; BOOLEAN_VECTOR) return BOOLEAN_VECTOR",
                                      "\"and\" (BOOLEAN_VECTOR) return BOOLEAN",
                                      "\"and\" (BOOLEAN_VECTOR; BOOLEAN) return BOOLEAN_VECTOR",
                                      "\"and\" (BOOLEAN_VECTOR; BOOLEAN_VECTOR) return BOOLEAN_VECTOR"}));
  // BIT alone has the condition operator here.
  EXPECT_EQ(declared(Operator::QueQue), std::vector<std::string>{"\"??\" (BIT) return BOOLEAN"});
}

TEST_F(StandardPackageImplicitsTest, AliasesNameTheSubprogramTheyStandFor) {
  AnalyzeContext ctx = context(unit_id);
  declare_own(bit_vector, array_type_implicits(ctx, bit_vector, bit, 1));
  // The entry after "=" and "/=". It is taken from the type because TO_STRING is overloaded in the
  // region and could not be looked up as a single entity. The assertion below guards the index.
  const AnyEnt* own_to_string = bit_vector->implicits[2];
  ASSERT_EQ(line(*own_to_string), "TO_STRING (VALUE : BIT_VECTOR) return STRING");
  standard_package_implicits(ctx, region, diagnostics);
  // The test stops here if anything was reported, since the lookups below rely on the declarations
  // being there.
  ASSERT_TRUE(diagnostics.empty());

  // For names with a single overload. The result is dereferenced even after a failed expectation,
  // so the name must be declared.
  const auto only = [&](std::string_view name) -> const AnyEnt& {
    const NamedEntities* found = region.lookup_immediate(f.id(name));
    EXPECT_NE(found, nullptr) << name;
    return found->as_overloaded()->as_unique()->ent();
  };
  const auto aliased = [&](std::string_view name) -> const AnyEnt& {
    return only(name).kind.as<Overloaded>()->as<Overloaded::Alias>()->aliased.ent();
  };
  // Compared by address: the alias refers to the very entity recorded on BIT_VECTOR, not to
  // another with the same signature.
  EXPECT_EQ(&aliased("TO_BSTRING"), own_to_string);
  EXPECT_EQ(&aliased("TO_BINARY_STRING"), own_to_string);
  EXPECT_EQ(&aliased("TO_HEX_STRING"), &only("TO_HSTRING"));
  EXPECT_EQ(&aliased("TO_OCTAL_STRING"), &only("TO_OSTRING"));

  const AnyEnt& alias = only("TO_HEX_STRING");
  // An alias has no parent, unlike the implicit subprograms, which share the parent of their type.
  EXPECT_EQ(alias.parent, nullptr);
  EXPECT_EQ(alias.related().kind, Relation::Kind::ImplicitOf);
  // The relation leads to the type, BIT_VECTOR, and not to TO_HSTRING, which is reached through
  // the alias itself.
  EXPECT_EQ(alias.related().entity, &bit_vector.ent());
  EXPECT_EQ(alias.decl_pos, only("TO_HSTRING").decl_pos);
}

// The shipped standard package while its type declarations are not analysed: every
// standard type is still the placeholder made before the package's declarations.
TEST(StandardPackagePlaceholders, BuildsWhatNeedsNoCompleteTypeAndReportsNothing) {
  EntityFixture f;
  // Filled by index from kStandardTypeNames, so ids and names stay in step for
  // standard_types_from.
  std::array<std::optional<EntityId>, kStandardTypeNames.size()> ids;
  for (std::size_t n = 0; n < ids.size(); ++n) ids[n] = f.type(kStandardTypeNames[n], Type{Type::Incomplete{}}).id();
  DesignRoot root{f.symbols()};
  root.standard_types = standard_types_from(ids);
  root.universal_types = std::pair(f.universal(UniversalType::Integer).id(), f.universal(UniversalType::Real).id());
  AnalyzeContext ctx(root, UnitId{f.sym("std"), PrimaryKind::Package, UnitKey::primary(f.sym("standard"))},
                     f.source(), f.arena, f.tokens());
  Region region(RegionKind::PackageDeclaration);
  DiagnosticList diagnostics;

  standard_package_implicits(ctx, region, diagnostics);
  EXPECT_TRUE(diagnostics.empty());
  // This alias needs the TO_STRING that BIT_VECTOR brings, and a placeholder has none, so it is
  // left out without a message. TO_HEX_STRING is still there because its target, TO_HSTRING, is
  // added by the same call.
  EXPECT_EQ(region.lookup_immediate(f.id("TO_BSTRING")), nullptr);
  EXPECT_NE(region.lookup_immediate(f.id("TO_HEX_STRING")), nullptr);
  EXPECT_NE(region.lookup_immediate(Designator(Operator::QueQue)), nullptr);
}

// Here BIT_VECTOR is a complete array but declare_own was not called, so its TO_STRING is not
// there. With a placeholder that is accepted; with a complete type it ends the program with code
// 101.
TEST_F(StandardPackageImplicitsTest, BitVectorArrayWithoutItsToStringIsAnInternalError) {
  AnalyzeContext ctx = context(unit_id);
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the other tests. The
  // text is matched against what the child writes to standard error.
  EXPECT_EXIT(standard_package_implicits(ctx, region, diagnostics), ::testing::ExitedWithCode(101),
              "BIT_VECTOR has no implicit TO_STRING");
}

// Under VHDL-1993, whose standard package has no BOOLEAN_VECTOR.
class Vhdl1993ImplicitsTest : public StandardPackageImplicitsTest {
 protected:
  Vhdl1993ImplicitsTest() : StandardPackageImplicitsTest(VhdlStandard::VHDL1993) {
    // The base constructor has filled in the ids by now, so this has to come after it. Only the
    // record in the root is cleared; the fixture's boolean_vector entity still exists.
    root.standard_types->boolean_vector.reset();
  }
};

// A 1993 design may declare its own TO_STRING, MINIMUM, FLUSH and the rest that 2008 added:
// no type brings them along.
TEST_F(Vhdl1993ImplicitsTest, TypesGetNoneOfWhat2008Added) {
  AnalyzeContext ctx = context(unit_id);
  const TypeEnt color = enumeration("COLOR", {f.id("RED"), f.id("GREEN")});
  const TypeEnt my_int = type("MY_INT", Type{Type::Integer{}});
  const TypeEnt distance = type("DISTANCE", Type{Type::Physical{}});
  // An array of BOOLEAN declared by a design, used below to see which logical operators come with
  // the array type itself.
  const TypeEnt flags = array("FLAGS", {natural}, boolean);
  const TypeEnt text = type("TEXT", Type{Type::File{}});

  // Compares the whole printed designator, so the name of an operator has to include its quotes,
  // as in "\"mod\"".
  const auto has = [](const std::vector<const AnyEnt*>& ents, std::string_view name) {
    return std::any_of(ents.begin(), ents.end(), [&](const AnyEnt* ent) { return ent->designator.to_string() == name; });
  };
  struct Case {
    std::string name;
    std::vector<const AnyEnt*> built;
    std::vector<std::string_view> absent;
    // Shows that the builder did produce the older operations. With the absent names alone, an
    // empty list would pass.
    std::vector<std::string_view> present;
  };
  const std::vector<Case> cases = {
      {"enumeration", enum_type_implicits(ctx, color), {"TO_STRING", "MINIMUM", "MAXIMUM"}, {"\"<\""}},
      {"BIT", enum_type_implicits(ctx, bit), {"TO_STRING", "\"?=\""}, {"\"=\""}},
      {"integer", integer_type_implicits(ctx, my_int), {"TO_STRING", "MINIMUM", "MAXIMUM"}, {"\"mod\"", "\"**\""}},
      {"universal_real", universal_type_implicits(ctx, false, universal_real.ent()), {"TO_STRING", "MINIMUM"},
       {"\"*\""}},
      {"physical", physical_type_implicits(ctx, distance), {"MINIMUM", "MAXIMUM"}, {"\"/\""}},
      {"array of BIT", array_type_implicits(ctx, bit_vector, bit, 1), {"TO_STRING", "MINIMUM", "\"?=\""},
       {"\"&\"", "\"<\""}},
      {"array of characters", array_type_implicits(ctx, string, character, 1), {"TO_STRING", "MAXIMUM"}, {"\"<=\""}},
      {"file", file_type_implicits(ctx, text, string), {"FLUSH"}, {"FILE_OPEN", "READ", "ENDFILE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::string_view name : c.absent) EXPECT_FALSE(has(c.built, name)) << name;
    for (std::string_view name : c.present) EXPECT_TRUE(has(c.built, name)) << name;
  }

  // An array of BOOLEAN has the logical operators on two arrays, "not" and the shifts, but
  // neither the reduction nor the mixed array-scalar forms.
  std::vector<std::string> logic;
  // Takes one binary operator, "not" and one shift as samples. A reduction or a mixed form of
  // "and" would start with the same text and so appear as an additional line.
  for (const std::string& l : lines(array_type_implicits(ctx, flags, boolean, 1))) {
    if (l.starts_with("\"and\"") || l.starts_with("\"not\"") || l.starts_with("\"sll\"")) logic.push_back(l);
  }
  EXPECT_EQ(logic, (std::vector<std::string>{"\"and\" (FLAGS; FLAGS) return FLAGS", "\"not\" (FLAGS) return FLAGS",
                                             "\"sll\" (FLAGS; INTEGER) return FLAGS"}));
}

TEST_F(Vhdl1993ImplicitsTest, TheStandardPackageAddsOnlyTheLogicalAndShiftOperators) {
  AnalyzeContext ctx = context(unit_id);
  declare_own(bit, enum_type_implicits(ctx, bit));
  declare_own(bit_vector, array_type_implicits(ctx, bit_vector, bit, 1));
  declare_own(time, physical_type_implicits(ctx, time));
  // Taken after the type's own operations are declared, so that the comparison at the end sees
  // only what the package adds.
  const std::size_t own_bit_vector = bit_vector->implicits.size();

  standard_package_implicits(ctx, region, diagnostics);
  EXPECT_EQ(testing::messages(diagnostics), std::vector<std::string>{});

  // Even TIME, which gets TO_STRING from the package under VHDL-2008, has none here.
  for (std::string_view name : {"TO_STRING", "TO_HSTRING", "TO_BSTRING", "RISING_EDGE"}) {
    EXPECT_EQ(declared(name), std::vector<std::string>{}) << name;
  }
  EXPECT_EQ(region.lookup_immediate(Designator(Operator::QueQue)), nullptr);
  // One form for each of three types. There is no reduction and no mixed form, and nothing for
  // BOOLEAN_VECTOR, whose id this fixture clears.
  EXPECT_EQ(declared(Operator::And),
            (std::vector<std::string>{"\"and\" (BIT; BIT) return BIT",
                                      "\"and\" (BIT_VECTOR; BIT_VECTOR) return BIT_VECTOR",
                                      "\"and\" (BOOLEAN; BOOLEAN) return BOOLEAN"}));
  // Thirteen lines: six binary operators, "not" and six shifts, with none of the string
  // conversions after them.
  std::vector<std::string> vector_ops;
  for (std::string_view op : {"and", "or", "nand", "nor", "xor", "xnor"}) {
    vector_ops.push_back(fmt::format("\"{}\" (BIT_VECTOR; BIT_VECTOR) return BIT_VECTOR", op));
  }
  vector_ops.push_back("\"not\" (BIT_VECTOR) return BIT_VECTOR");
  for (std::string_view op : {"sll", "srl", "sla", "sra", "rol", "ror"}) {
    vector_ops.push_back(fmt::format("\"{}\" (BIT_VECTOR; INTEGER) return BIT_VECTOR", op));
  }
  EXPECT_EQ(lines({bit_vector->implicits.begin() + own_bit_vector, bit_vector->implicits.end()}), vector_ops);
}

}  // namespace
}  // namespace zevrik
