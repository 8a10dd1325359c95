/// @file kind_test.cpp
/// @brief Token kind order, names, message texts and kind lists.
#include "syntax/tokens/kind.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace zevrik {
namespace {

// Pins the numeric value, name and message text of selected token kinds, then checks how lists of
// kinds are joined into the wording used in messages. The first test ties enum positions to fixed
// numbers, so inserting or moving a kind ahead of a listed one shows up here. The second derives
// reserved-word texts from their names, and the third covers separators, quoting and order in
// kinds_str.
TEST(Kind, FixedValuesNamesAndTexts) {
  struct Case {
    Kind kind;
    int value;
    std::string_view name;
    std::string_view text;
  };
  const std::vector<Case> cases = {
      {Kind::Architecture, 0, "Architecture", "architecture"},
      {Kind::Signal, 60, "Signal", "signal"},
      {Kind::InOut, 57, "InOut", "inout"},
      {Kind::AssumeGuarantee, 89, "AssumeGuarantee", "assume_guarantee"},
      {Kind::RestrictGuarantee, 94, "RestrictGuarantee", "restrict_guarantee"},
      {Kind::Vpkg, 101, "Vpkg", "vpkg"},
      {Kind::Abs, 102, "Abs", "abs"},
      {Kind::QueQue, 106, "QueQue", "??"},
      {Kind::SLL, 113, "SLL", "sll"},
      {Kind::QueNE, 128, "QueNE", "?/="},
      {Kind::Que, 133, "Que", "?"},
      {Kind::Div, 136, "Div", "/"},
      {Kind::Identifier, 137, "Identifier", "{identifier}"},
      {Kind::Tick, 142, "Tick", "'"},
      {Kind::Bar, 149, "Bar", "|"},
      {Kind::BOX, 151, "BOX", "<>"},
      {Kind::RightArrow, 159, "RightArrow", "=>"},
      {Kind::GraveAccent, 162, "GraveAccent", "`"},
      {Kind::Text, 163, "Text", "{text}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.kind), c.value) << c.name;
    EXPECT_EQ(kind_name(c.kind), c.name);
    EXPECT_EQ(kind_str(c.kind), c.text);
  }
}

TEST(Kind, ReservedWordTextsAreLowerCaseNames) {
  // Reserved words fill the values 0 to 101: Vpkg at 101 is the last, and Abs at 102 starts the
  // operator words. A new reserved word means raising this bound.
  for (int v = 0; v <= 101; ++v) {
    const Kind kind = static_cast<Kind>(v);
    // These two texts hold an underscore that the names lack: AssumeGuarantee lowers to
    // "assumeguarantee", not "assume_guarantee".
    if (kind == Kind::AssumeGuarantee || kind == Kind::RestrictGuarantee) continue;
    std::string lower(kind_name(kind));
    // std::tolower is undefined for negative values other than EOF, hence the cast through
    // unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(kind_str(kind), lower) << v;
  }
}

TEST(KindsStr, JoinsWithCommasAndOr) {
  EXPECT_EQ(kinds_str({}), "");
  EXPECT_EQ(kinds_str({Kind::SemiColon}), "';'");
  EXPECT_EQ(kinds_str({Kind::SemiColon, Kind::Is}), "';' or 'is'");
  EXPECT_EQ(kinds_str({Kind::Identifier, Kind::Subtype, Kind::Range}), "'{identifier}', 'subtype' or 'range'");
  EXPECT_EQ(kinds_str({Kind::Plus, Kind::Minus, Kind::Times, Kind::Div, Kind::Pow}), "'+', '-', '*', '/' or '**'");
  // The quotes are added without escaping, so a tick between them gives three in a row.
  EXPECT_EQ(kinds_str({Kind::Tick}), "'''");
  const std::vector<Kind> kept_order = {Kind::Is, Kind::Is, Kind::Begin};
  EXPECT_EQ(kinds_str(kept_order), "'is', 'is' or 'begin'") << "nothing sorted or removed";
}

}  // namespace
}  // namespace zevrik
