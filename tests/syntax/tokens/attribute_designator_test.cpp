/// @file attribute_designator_test.cpp
/// @brief Attribute designators and the predefined attribute lists of each edition.
#include "syntax/tokens/attribute_designator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zevrik {
namespace {

// Pins the predefined attribute tables of three language editions and the designators their
// entries carry. The helper scans one edition's list by exact name and returns a pointer into that
// list, or null when the edition lacks the name, so absence can be tested directly. The later
// tests go from the names to the designators: their text, their tags and the user-defined form.
const PredefinedAttribute* find(VhdlStandard standard, std::string_view name) {
  const auto& list = predefined_attributes(standard);
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.name == name; });
  return it == list.end() ? nullptr : &*it;
}

TEST(AttributeDesignatorTest, ListsPerEdition) {
  // The sizes fit the lookups below: 30 plus "element" and "subtype" gives 32, and "converse"
  // makes 33.
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL1993).size(), 30u);
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL2008).size(), 32u);
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL2019).size(), 33u);

  // Interning order fixes symbol ids: check the heads and the places that differ.
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL2008).front().name, "left");
  // Indexes count from zero, so this is the fourteenth entry; an insertion ahead of it shifts it
  // and fails here.
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL2008)[13].name, "subtype");
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL2019)[5].name, "length");
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL2019).back().name, "converse");
  EXPECT_EQ(predefined_attributes(VhdlStandard::VHDL1993).back().name, "path_name");

  EXPECT_EQ(find(VhdlStandard::VHDL1993, "element"), nullptr);
  EXPECT_EQ(find(VhdlStandard::VHDL1993, "subtype"), nullptr);
  EXPECT_EQ(find(VhdlStandard::VHDL2008, "converse"), nullptr);
  ASSERT_NE(find(VhdlStandard::VHDL2019, "converse"), nullptr);
}

TEST(AttributeDesignatorTest, EveryListedNameIsTheTextOfItsDesignator) {
  for (VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008, VhdlStandard::VHDL2019}) {
    for (const PredefinedAttribute& a : predefined_attributes(standard)) {
      EXPECT_EQ(a.designator.to_string(), a.name);
      // A user attribute could print the same text, so the text check alone would not prove the
      // entry is a built-in designator.
      EXPECT_NE(a.designator.tag(), AttributeDesignator::Tag::Ident);
    }
  }
  // The loop compares text with text only; these lines tie names to enumerators. The result is
  // dereferenced unchecked, so each name must be in the 2008 list.
  EXPECT_EQ(find(VhdlStandard::VHDL2008, "range")->designator, AttributeDesignator(RangeAttribute::Range));
  EXPECT_EQ(find(VhdlStandard::VHDL2008, "element")->designator, AttributeDesignator(TypeAttribute::Element));
  EXPECT_EQ(find(VhdlStandard::VHDL2008, "driving_value")->designator,
            AttributeDesignator(SignalAttribute::DrivingValue));
  EXPECT_EQ(find(VhdlStandard::VHDL2008, "leftof")->designator, AttributeDesignator(PlainAttribute::LeftOf));
}

TEST(AttributeDesignatorTest, TagsFollowTheVariantOrder) {
  EXPECT_EQ(AttributeDesignator(TypeAttribute::Element).tag(), AttributeDesignator::Tag::Type);
  // Range, type and signal attributes share one tag per group, so ReverseRange gives Range, while
  // the plain attributes below each give a tag of their own.
  EXPECT_EQ(AttributeDesignator(RangeAttribute::ReverseRange).tag(), AttributeDesignator::Tag::Range);
  // Only the tag is read, so the symbol needs no text here.
  EXPECT_EQ(AttributeDesignator::user(Symbol{9, nullptr}).tag(), AttributeDesignator::Tag::Ident);
  EXPECT_EQ(AttributeDesignator(PlainAttribute::Ascending).tag(), AttributeDesignator::Tag::Ascending);
  EXPECT_EQ(AttributeDesignator(PlainAttribute::RightOf).tag(), AttributeDesignator::Tag::RightOf);
  EXPECT_EQ(AttributeDesignator(SignalAttribute::Event).tag(), AttributeDesignator::Tag::Signal);
  EXPECT_EQ(AttributeDesignator(PlainAttribute::SimpleName).tag(), AttributeDesignator::Tag::SimpleName);
  EXPECT_EQ(AttributeDesignator(PlainAttribute::Converse).tag(), AttributeDesignator::Tag::Converse);
}

TEST(AttributeDesignatorTest, UserAttributePrintsItsName) {
  // The symbol takes the address of this text, so it must outlive the designator.
  static const Latin1String keep("Keep");
  const auto user = AttributeDesignator::user(Symbol{9, &keep});
  EXPECT_EQ(user.to_string(), "Keep");
  // A newly built user designator is not yet resolved to a declaration.
  EXPECT_FALSE(user.as_ident()->reference.is_set());
  EXPECT_EQ(fmt::format("{}", AttributeDesignator(SignalAttribute::LastEvent)), "last_event");
}

}  // namespace
}  // namespace zevrik
