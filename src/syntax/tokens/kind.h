/// @file kind.h
/// @brief The 162 token kinds with their debug names and message texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace zevrik {

/// One row per kind, in the fixed order (the value is the row number): name, message text.
/// The symbol table stores reserved words as kinds and the parsers compare kinds by value,
/// so rows must never be reordered.
#define ZEVRIK_TOKEN_KINDS(X)                     \
  X(Architecture, "architecture")                 \
  X(Entity, "entity")                             \
  X(Configuration, "configuration")               \
  X(Package, "package")                           \
  X(Block, "block")                               \
  X(Process, "process")                           \
  X(Generate, "generate")                         \
  X(Postponed, "postponed")                       \
  X(Library, "library")                           \
  X(Label, "label")                               \
  X(Use, "use")                                   \
  X(Context, "context")                           \
  X(Body, "body")                                 \
  X(Component, "component")                       \
  X(Is, "is")                                     \
  X(Return, "return")                             \
  X(Null, "null")                                 \
  X(Of, "of")                                     \
  X(On, "on")                                     \
  X(Generic, "generic")                           \
  X(Map, "map")                                   \
  X(Default, "default")                           \
  X(Port, "port")                                 \
  X(Attribute, "attribute")                       \
  X(Begin, "begin")                               \
  X(If, "if")                                     \
  X(Loop, "loop")                                 \
  X(While, "while")                               \
  X(Case, "case")                                 \
  X(Else, "else")                                 \
  X(Elsif, "elsif")                               \
  X(Then, "then")                                 \
  X(When, "when")                                 \
  X(With, "with")                                 \
  X(Select, "select")                             \
  X(Next, "next")                                 \
  X(Exit, "exit")                                 \
  X(For, "for")                                   \
  X(Force, "force")                               \
  X(Release, "release")                           \
  X(Assert, "assert")                             \
  X(Report, "report")                             \
  X(Severity, "severity")                         \
  X(Wait, "wait")                                 \
  X(After, "after")                               \
  X(Transport, "transport")                       \
  X(Inertial, "inertial")                         \
  X(Reject, "reject")                             \
  X(Unaffected, "unaffected")                     \
  X(Until, "until")                               \
  X(End, "end")                                   \
  X(All, "all")                                   \
  X(Range, "range")                               \
  X(Downto, "downto")                             \
  X(To, "to")                                     \
  X(In, "in")                                     \
  X(Out, "out")                                   \
  X(InOut, "inout")                               \
  X(Buffer, "buffer")                             \
  X(Linkage, "linkage")                           \
  X(Signal, "signal")                             \
  X(Constant, "constant")                         \
  X(Variable, "variable")                         \
  X(File, "file")                                 \
  X(Open, "open")                                 \
  X(Alias, "alias")                               \
  X(Shared, "shared")                             \
  X(Others, "others")                             \
  X(Record, "record")                             \
  X(Type, "type")                                 \
  X(Subtype, "subtype")                           \
  X(Access, "access")                             \
  X(Units, "units")                               \
  X(New, "new")                                   \
  X(Array, "array")                               \
  X(Protected, "protected")                       \
  X(Pure, "pure")                                 \
  X(Impure, "impure")                             \
  X(Function, "function")                         \
  X(Procedure, "procedure")                       \
  X(Vunit, "vunit")                               \
  X(Parameter, "parameter")                       \
  X(Literal, "literal")                           \
  X(Bus, "bus")                                   \
  X(Disconnect, "disconnect")                     \
  X(Group, "group")                               \
  X(Guarded, "guarded")                           \
  X(Register, "register")                         \
  X(Assume, "assume")                             \
  X(AssumeGuarantee, "assume_guarantee")          \
  X(Cover, "cover")                               \
  X(Fairness, "fairness")                         \
  X(Property, "property")                         \
  X(Restrict, "restrict")                         \
  X(RestrictGuarantee, "restrict_guarantee")      \
  X(Sequence, "sequence")                         \
  X(Strong, "strong")                             \
  X(Vmode, "vmode")                               \
  X(Vprop, "vprop")                               \
  X(Private, "private")                           \
  X(View, "view")                                 \
  X(Vpkg, "vpkg")                                 \
  X(Abs, "abs")                                   \
  X(Not, "not")                                   \
  X(Plus, "+")                                    \
  X(Minus, "-")                                   \
  X(QueQue, "??")                                 \
  X(And, "and")                                   \
  X(Or, "or")                                     \
  X(Nand, "nand")                                 \
  X(Nor, "nor")                                   \
  X(Xor, "xor")                                   \
  X(Xnor, "xnor")                                 \
  X(SLL, "sll")                                   \
  X(SRL, "srl")                                   \
  X(SLA, "sla")                                   \
  X(SRA, "sra")                                   \
  X(ROL, "rol")                                   \
  X(ROR, "ror")                                   \
  X(Mod, "mod")                                   \
  X(Rem, "rem")                                   \
  X(EQ, "=")                                      \
  X(NE, "/=")                                     \
  X(LT, "<")                                      \
  X(LTE, "<=")                                    \
  X(GT, ">")                                      \
  X(GTE, ">=")                                    \
  X(QueEQ, "?=")                                  \
  X(QueNE, "?/=")                                 \
  X(QueLT, "?<")                                  \
  X(QueLTE, "?<=")                                \
  X(QueGT, "?>")                                  \
  X(QueGTE, "?>=")                                \
  X(Que, "?")                                     \
  X(Times, "*")                                   \
  X(Pow, "**")                                    \
  X(Div, "/")                                     \
  X(Identifier, "{identifier}")                   \
  X(AbstractLiteral, "{abstract_literal}")        \
  X(StringLiteral, "{string}")                    \
  X(BitString, "{bit_string}")                    \
  X(Character, "{character}")                     \
  X(Tick, "'")                                    \
  X(LeftPar, "(")                                 \
  X(RightPar, ")")                                \
  X(LeftSquare, "[")                              \
  X(RightSquare, "]")                             \
  X(SemiColon, ";")                               \
  X(Colon, ":")                                   \
  X(Bar, "|")                                     \
  X(Dot, ".")                                     \
  X(BOX, "<>")                                    \
  X(LtLt, "<<")                                   \
  X(GtGt, ">>")                                   \
  X(Circ, "^")                                    \
  X(CommAt, "@")                                  \
  X(Concat, "&")                                  \
  X(Comma, ",")                                   \
  X(ColonEq, ":=")                                \
  X(RightArrow, "=>")                             \
  X(LeftBrace, "{")                               \
  X(RightBrace, "}")                              \
  X(GraveAccent, "`")                             \
  X(Text, "{text}")

/// A token kind: 0-101 reserved words, 102-136 operators, 137-163 the other tokens.
enum class Kind : std::uint8_t {
// Keeps the first column of a row and drops the message text, so the first row becomes the
// enumerator `Architecture`. The names are capitalised because many of the words are C++ keywords
// or operator spellings, such as `if`, `case`, `and` and `not`, which could not be enumerators in
// lower case. The second column needs no such care, since it is only used as a string. The macro
// is undefined again right after the list, so files that include this header do not see it, and
// kind.cpp expands the same rows with macros of its own.
#define ZEVRIK_KIND_ENUM(name, text) name,
  // No row sets a value, so numbering starts at 0 and follows the list: `Architecture` is 0,
  // `Vpkg` 101, `Abs` 102, `Div` 136, `Identifier` 137 and `Text` 163. A row put in the middle
  // therefore shifts the value of each row after it. The operator block is not the same set that
  // `kind_to_operator` accepts: `Que` (133) lies inside it but maps to no operator, while `Concat`
  // (156) lies outside it and does map to one. A range test on 102 to 136 is thus no substitute
  // for that function.
  ZEVRIK_TOKEN_KINDS(ZEVRIK_KIND_ENUM)
#undef ZEVRIK_KIND_ENUM
};

/// Number of kinds (164).
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::Text) + 1;
// The count comes from `Text`, so that row has to stay last: 163 + 1 = 164. A row added before it
// makes the count 165 and stops the build here until the number is changed on purpose, along with
// the ranges given above the enum. A row added after it would leave the count at 164 and pass this
// check, but the name tables in kind.cpp would then have more initialisers than elements and fail
// to compile. Swapping two rows changes neither the count nor the table sizes, so nothing here
// catches a reordering.
static_assert(kKindCount == 164);

/// The kind's name as in the code ("SemiColon"), for debug texts.
std::string_view kind_name(Kind kind);

/// The kind's message text ("architecture", ";", "{identifier}").
std::string_view kind_str(Kind kind);

/// The kinds for a message, each between apostrophes, joined by ", " with " or " before
/// the last: "'a'", "'a' or 'b'", "'a', 'b' or 'c'"; empty for no kinds. Order is kept.
std::string kinds_str(std::span<const Kind> kinds);
// Lets a caller write the kinds in braces, as in `kinds_str({Kind::SemiColon, Kind::Comma})`,
// which gives "';' or ','". A C++20 `std::span` cannot be built from such a list by itself, so
// without this overload the caller would need a named array first. Kinds are neither sorted nor
// stripped of duplicates: naming `Comma` twice gives "',' or ','". The function is defined in the
// header, so `inline` is needed to let several source files include it without a duplicate
// definition at link time.
inline std::string kinds_str(std::initializer_list<Kind> kinds) {
  // The span is built explicitly so that the call picks the span overload; passing `kinds` on as
  // it is would select this function again and recurse without end. The span only borrows the
  // list's elements. That is enough, because the array behind a braced argument lives until the
  // caller's full expression ends, and the returned string holds its own copy of the texts. An
  // empty list gives a span of size 0, whose pointer is never read, and so an empty string.
  return kinds_str(std::span<const Kind>(kinds.begin(), kinds.size()));
}

}  // namespace zevrik
