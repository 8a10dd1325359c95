/// @file symbol_table_test.cpp
/// @brief Reserved-word ids per edition, written forms sharing one id, extended identifiers,
/// the predefined-attribute map and concurrent interning.
#include "syntax/tokens/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zevrik {
namespace {

TEST(SymbolTable, ReservedWordsTakeTheFirstIdsInListOrder) {
  struct Row {
    VhdlStandard standard;
    std::size_t count;
    const char* last_but_one;  // "xor", id count - 2
  };
  for (const Row& row : {Row{VhdlStandard::VHDL1993, 97, "xor"}, Row{VhdlStandard::VHDL2008, 115, "xor"},
                         Row{VhdlStandard::VHDL2019, 116, "xor"}}) {
    SymbolTable table(row.standard);
    EXPECT_EQ(table.keyword_count(), row.count);
    EXPECT_EQ(table.insert("abs").id, 0u);
    EXPECT_EQ(table.insert("xnor").id, row.count - 1);
    EXPECT_EQ(table.insert(row.last_but_one).id, row.count - 2);
    // Every reserved word maps back to its own kind.
    for (std::size_t id = 0; id < row.count; ++id) {
      const Kind kind = table.keywords()[id];
      EXPECT_EQ(table.insert(kind_str(kind)).id, id) << kind_str(kind);
    }
  }
  SymbolTable t2008(VhdlStandard::VHDL2008);
  EXPECT_EQ(t2008.insert("left").id, 115u);  // the first attribute name comes right after
  EXPECT_EQ(t2008.keyword_kind(t2008.insert("AssUme_Guarantee")), Kind::AssumeGuarantee);

  SymbolTable t1993(VhdlStandard::VHDL1993);
  const Symbol signal = t1993.insert("Signal");
  EXPECT_EQ(signal.id, 75u);
  EXPECT_EQ(t1993.keyword_kind(signal), Kind::Signal);
  EXPECT_FALSE(t1993.is_reserved(t1993.insert("context")));

  EXPECT_FALSE(t2008.is_reserved(t2008.insert("view")));
  SymbolTable t2019(VhdlStandard::VHDL2019);
  EXPECT_EQ(t2019.keyword_kind(t2019.insert("view")), Kind::View);
  EXPECT_FALSE(t2019.is_reserved(t2019.insert("assume_guarantee")));
}

TEST(SymbolTable, WrittenFormsShareOneIdAndKeepTheirText) {
  SymbolTable table(VhdlStandard::VHDL2008);
  const std::size_t k = table.key_count();
  const Symbol a = table.insert("Clk");
  const Symbol b = table.insert("CLK");
  const Symbol c = table.insert("clk");
  EXPECT_EQ(a.id, k);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b, c);
  EXPECT_EQ(a.to_string(), "Clk");
  EXPECT_EQ(b.to_string(), "CLK");
  EXPECT_EQ(c.to_string(), "clk");
  // "Clk" added two keys (its lower-case form first), so the next new name skips an id.
  EXPECT_EQ(table.insert("other").id, k + 3);
  // Latin-1 letters fold too, but not the multiplication sign.
  EXPECT_EQ(table.insert("\xc9t\xc9").id, table.insert("\xe9t\xe9").id);
  EXPECT_NE(table.insert("a\xd7").id, table.insert("a\xf7").id);
}

// Thousands of names, enough to grow every shard's index several times, each written in
// lower case first and later in upper case: a letter may stand in any byte of a word, an
// ASCII word or one with Latin-1 letters, and the upper-case form must find its id.
TEST(SymbolTable, EveryWrittenFormFindsItsIdAmongManyNames) {
  SymbolTable table(VhdlStandard::VHDL2008);
  const auto name = [](int n, bool upper) {
    std::string text;
    for (int length = 1 + n % 19, i = 0; i < length; ++i) {
      const int letter = (n * 7 + i * 3) % 26;
      text.push_back(static_cast<char>((upper ? 'A' : 'a') + letter));
    }
    text += std::to_string(n);
    // Every fifth name has a Latin-1 letter somewhere in its second word.
    if (n % 5 == 0) text.insert(std::min<std::size_t>(text.size(), 9), 1, upper ? '\xc0' : '\xe0');
    return text;
  };
  constexpr int kCount = 6000;
  std::vector<std::size_t> ids;
  for (int n = 0; n < kCount; ++n) ids.push_back(table.insert(name(n, false)).id);
  for (int n = 0; n < kCount; ++n) {
    ASSERT_EQ(table.insert(name(n, true)).id, ids[n]) << name(n, true);
    ASSERT_EQ(table.lookup(name(n, false))->id, ids[n]);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST(SymbolTable, ExtendedIdentifiersAreInternedAsWritten) {
  SymbolTable table(VhdlStandard::VHDL2008);
  const Symbol clk = table.insert("Clk");
  EXPECT_EQ(table.insert_extended("Clk").id, clk.id);  // the exact text is already a key
  const Symbol lower = table.insert("clk2");
  const Symbol upper = table.insert_extended("CLK2");
  EXPECT_NE(upper.id, lower.id);
  EXPECT_EQ(upper.to_string(), "CLK2");
  EXPECT_NE(table.insert_extended("\\Foo\\").id, table.insert_extended("\\foo\\").id);
  EXPECT_EQ(table.insert_extended("\\Foo\\").id, table.insert_extended("\\Foo\\").id);
}

TEST(SymbolTable, LookupNeverInserts) {
  SymbolTable table(VhdlStandard::VHDL2008);
  const std::size_t before = table.key_count();
  EXPECT_FALSE(table.lookup("unknown_name"));
  EXPECT_EQ(table.key_count(), before);
  table.insert("Known");
  EXPECT_TRUE(table.lookup("Known"));
  EXPECT_TRUE(table.lookup("known"));
  EXPECT_FALSE(table.lookup("KNOWN"));
  EXPECT_EQ(table.insert_utf8("\xc3\x89T\xc3\x89").id, table.insert("\xe9t\xe9").id);
}

TEST(SymbolTableDeathTest, InsertUtf8AboveLatin1IsAnInternalError) {
  SymbolTable table(VhdlStandard::VHDL2008);
  EXPECT_EXIT(table.insert_utf8("a\xe2\x82\xac"), testing::ExitedWithCode(101), "Utf8ToLatin1Error");
}

TEST(SymbolTable, PredefinedAttributesPerEdition) {
  SymbolTable t2008(VhdlStandard::VHDL2008);
  const AttributeDesignator* range = t2008.predefined_attribute(t2008.insert("range"));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(*range, AttributeDesignator(RangeAttribute::Range));
  ASSERT_NE(t2008.predefined_attribute(t2008.insert("Subtype")), nullptr);
  EXPECT_EQ(*t2008.predefined_attribute(t2008.insert("REVERSE_RANGE")), AttributeDesignator(RangeAttribute::ReverseRange));
  EXPECT_EQ(*t2008.predefined_attribute(t2008.insert("last_value")), AttributeDesignator(SignalAttribute::LastValue));
  EXPECT_EQ(t2008.predefined_attribute(t2008.insert("converse")), nullptr);
  EXPECT_EQ(t2008.predefined_attribute(t2008.insert("foo")), nullptr);

  SymbolTable t1993(VhdlStandard::VHDL1993);
  EXPECT_EQ(t1993.predefined_attribute(t1993.insert("element")), nullptr);
  EXPECT_EQ(t1993.predefined_attribute(t1993.insert("subtype")), nullptr);
  SymbolTable t2019(VhdlStandard::VHDL2019);
  ASSERT_NE(t2019.predefined_attribute(t2019.insert("converse")), nullptr);
}

TEST(SymbolTable, CacheGivesTheTablesIds) {
  auto table = SymbolTable::create(VhdlStandard::VHDL2008);
  SymbolCache cache(table);
  const Symbol first = cache.intern("Data");
  EXPECT_EQ(first.id, table->insert("data").id);
  EXPECT_EQ(cache.intern("DATA").id, first.id);
  EXPECT_EQ(cache.intern("DATA").to_string(), "DATA");
  EXPECT_EQ(cache.intern("entity").id, table->insert("entity").id);
  EXPECT_NE(cache.intern_extended("\\Data\\").id, first.id);
  // Enough names to make the cache grow several times.
  std::vector<std::size_t> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back(cache.intern("n" + std::to_string(i)).id);
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(table->insert("N" + std::to_string(i)).id, ids[i]);
}

// The cache compares a name's first sixteen bytes in registers and the rest in memory: names
// that differ only past a boundary, or only in length, must stay apart.
TEST(SymbolTable, CacheTellsNamesApartAtEveryLength) {
  auto table = SymbolTable::create(VhdlStandard::VHDL2008);
  SymbolCache cache(table);
  std::vector<std::string> names;
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string base = std::string(length - 1, 'a');
    names.push_back(base + "b");
    names.push_back(base + "c");
    // The same with a zero byte inside, which the zero padding must not hide.
    if (length > 1) names.push_back(std::string(length - 1, '\0') + "b");
  }
  std::set<std::size_t> ids;
  for (const std::string& name : names) ids.insert(cache.intern(name).id);
  EXPECT_EQ(ids.size(), names.size());
  // Again after the table has grown past several growths of the cache, in either case.
  for (int i = 0; i < 3000; ++i) cache.intern("filler_name_beyond_sixteen_" + std::to_string(i));
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(cache.intern(name).id, table->insert(name).id) << name;
    EXPECT_EQ(cache.intern(upper).id, table->insert(name).id) << name;
    EXPECT_EQ(cache.intern(upper).to_string(), upper);
  }
}

TEST(SymbolTable, ThreadCacheFollowsTheTable) {
  auto a = SymbolTable::create(VhdlStandard::VHDL2008);
  auto b = SymbolTable::create(VhdlStandard::VHDL1993);
  SymbolCache& first = SymbolCache::for_this_thread(a);
  EXPECT_EQ(&SymbolCache::for_this_thread(a), &first);
  EXPECT_EQ(first.intern("signal").id, a->insert("signal").id);
  EXPECT_EQ(SymbolCache::for_this_thread(b).intern("signal").id, 75u);
  EXPECT_EQ(SymbolCache::for_this_thread(a).intern("Signal").id, a->insert("signal").id);
}

TEST(SymbolTable, ThreadsInterningTheSameTextsGetOneIdPerText) {
  for (int round = 0; round < 20; ++round) {
    auto table = SymbolTable::create(VhdlStandard::VHDL2008);
    constexpr int kThreads = 8;
    constexpr int kNames = 300;
    std::vector<std::vector<std::size_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        SymbolCache cache(table);
        for (int i = 0; i < kNames; ++i) {
          // Threads alternate written forms, so lower-case keys race with written ones.
          std::string name = "sig_" + std::to_string((i * 7 + t) % kNames);
          if (t % 2 == 1) name[0] = 'S';
          seen[t].push_back((t % 3 == 0 ? table->insert(name) : cache.intern(name)).id);
        }
      });
    }
    for (auto& th : threads) th.join();
    std::vector<std::size_t> by_name(kNames, 0);
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kNames; ++i) {
        const int name = (i * 7 + t) % kNames;
        if (t == 0) by_name[name] = seen[t][i];
        EXPECT_EQ(seen[t][i], by_name[name]) << "thread " << t << " name " << name;
      }
    }
    std::set<std::size_t> distinct(by_name.begin(), by_name.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
  }
}

}  // namespace
}  // namespace zevrik
