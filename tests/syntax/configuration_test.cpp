/// @file configuration_test.cpp
/// @brief Configuration declarations (block and component configurations, binding
/// indications, verification-unit bindings) and configuration specifications.
#include "syntax/configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/concurrent_outline.h"
#include "syntax/declarative_part.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

// Parses configuration declarations and configuration specifications and checks them by outline,
// diagnostics and source spans. Good input is rendered back to text and compared with the expected
// outline, while in the error tables the outline either tells success from failure or stays
// unused. The span tests then follow the tree from the whole declaration down to a single binding.
// The last test runs specifications inside a declarative part, where the token after the first
// semicolon decides whether the specification goes on.
struct Case {
  std::string_view code;
  std::string_view outline;  // "" when the construct fails
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

// Writes the parts in a fixed order: use clauses, vunit bindings, block configuration. The text
// from vunits has to bring its own leading space, since none is added between "is" and it. The
// closing name is not printed, so "end configuration cfg;" and "end;" give the same outline.
std::string declaration_outline(const ConfigurationDeclaration& c) {
  std::string out = "configuration " + c.ident.tree.item.to_string() + " of " + to_vhdl(c.entity_name) + " is";
  for (const auto& d : c.declarations) out += " " + outline(d.item) + ";";
  out += test_helpers::vunits(c.vunit_bind_inds);
  return out + " " + outline(c.block_config) + " end;";
}

TEST(ConfigurationDeclaration, BlockAndComponentConfigurations) {
  // Apart from the first row, whose closing words are shortened, each outline repeats its input
  // exactly. Inside a block, a colon after the names makes a component configuration, as in "for
  // u1 : c", while "for gen_block" and "for g(1)" without one open a nested block configuration.
  // After "use", the word "vunit" separates a verification binding from an entity aspect, and a
  // component may have either, both or neither.
  const Case cases[] = {
      {"configuration cfg of e is for rtl end for; end configuration cfg;",
       "configuration cfg of e is for rtl end for; end;"},
      {"configuration cfg of work.e is use work.p.all; use work.q.all; for rtl end for; end;",
       "configuration cfg of work.e is use work.p.all; use work.q.all; for rtl end for; end;"},
      {"configuration cfg of e is for rtl for u1 : comp use entity work.e(a); end for; end for; end;",
       "configuration cfg of e is for rtl for u1 : comp use entity work.e(a); end for; end for; end;"},
      {"configuration cfg of e is for rtl for u1, u2 : comp use open; end for; end for; end;",
       "configuration cfg of e is for rtl for u1, u2 : comp use open; end for; end for; end;"},
      {"configuration cfg of e is for rtl for all : comp use configuration work.c; end for; for others : comp end "
       "for; end for; end;",
       "configuration cfg of e is for rtl for all : comp use configuration work.c; end for; for others : comp end "
       "for; end for; end;"},
      {"configuration cfg of e is for rtl for gen_block for u1 : c end for; end for; end for; end;",
       "configuration cfg of e is for rtl for gen_block for u1 : c end for; end for; end for; end;"},
      {"configuration cfg of e is for rtl for g(1) for u1 : c end for; end for; end for; end;",
       "configuration cfg of e is for rtl for g(1) for u1 : c end for; end for; end for; end;"},
      {"configuration cfg of e is for rtl for u1 : c use entity work.e generic map (n => 1) port map (a => b); end "
       "for; end for; end;",
       "configuration cfg of e is for rtl for u1 : c use entity work.e generic map (n => 1) port map (a => b); end "
       "for; end for; end;"},
      // A component configuration with a nested block configuration of the bound entity.
      {"configuration cfg of e is for rtl for u1 : c use entity work.sub; for sub_rtl for all : leaf use open; end "
       "for; end for; end for; end for; end;",
       "configuration cfg of e is for rtl for u1 : c use entity work.sub; for sub_rtl for all : leaf use open; end "
       "for; end for; end for; end for; end;"},
      {"configuration cfg of e is use vunit prop_a, prop_b; use vunit prop_c; for rtl end for; end;",
       "configuration cfg of e is use vunit prop_a, prop_b; use vunit prop_c; for rtl end for; end;"},
      {"configuration cfg of e is for rtl for u1 : c use vunit v1; end for; end for; end;",
       "configuration cfg of e is for rtl for u1 : c use vunit v1; end for; end for; end;"},
      {"configuration cfg of e is for rtl for u1 : c use entity work.x; use vunit v1, v2; end for; end for; end;",
       "configuration cfg of e is for rtl for u1 : c use entity work.x; use vunit v1, v2; end for; end for; end;"},
  };
  for (const Case& c : cases) {
    auto p = parse_with(c.code, parse_configuration_declaration);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // This assertion sits in the test body, so a row that fails to parse ends the whole test,
    // while an outline mismatch below lets the remaining rows run.
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(declaration_outline(p.value()), c.outline);
  }
}

TEST(ConfigurationDeclaration, Errors) {
  // A comma changes what the parser still accepts. "for u1 x" may yet be a block configuration
  // named u1, so x is answered with "Expected 'end' or 'for'"; "for u1, u2 x" can only be an
  // instance list, so x is answered with "Expected ',' or ':'". A wrong closing name is reported
  // without failing the declaration, which makes it the one row here with a non-empty outline.
  const Case cases[] = {
      {"configuration cfg of e is for rtl use work.pkg.all; end for; end;", "", {{"Expected 'end' or 'for'", "use"}}},
      {"configuration cfg of e is for rtl for u1 : comp generic (n => 1); end for; end for; end;", "",
       {{"Expected 'map'", "("}}},
      {"configuration cfg of e is for rtl for u1 : comp signal s; end for; end for; end;", "",
       {{"Expected 'end', 'for', 'use', 'generic' or 'port'", "signal"}}},
      {"configuration cfg of e is for rtl for u1 : c use foo; end for; end for; end;", "",
       {{"Expected 'open', 'configuration' or 'entity'", "foo"}}},
      {"configuration cfg of e is for rtl for u1, u2 x : c end for; end for; end;", "", {{"Expected ',' or ':'", "x"}}},
      {"configuration cfg of e is for rtl for u1 x : c end for; end for; end;", "", {{"Expected 'end' or 'for'", "x"}}},
      {"configuration cfg of e is for rtl for a.b : c end for; end for; end;", "", {{"Expected simple name", "a.b"}}},
      {"configuration cfg of e is for rtl for 1 : c end for; end for; end;", "",
       {{"Expected 'all', 'others' or '{identifier}'", "1"}}},
      {"configuration cfg of e is for rtl for u1 : c use entity work.e; use open; end for; end for; end;", "",
       {{"Expected 'vunit'", "open"}}},
      {"configuration cfg of e is use vunit a b; for rtl end for; end;", "", {{"Expected ',' or ';'", "b"}}},
      {"configuration cfg of e is for rtl for u1 : c use entity work.e; x end for; end;", "",
       {{"Expected 'end' or 'for'", "x"}}},
      {"configuration cfg of e is for rtl end for; end configuration other;", "configuration cfg",
       {{"End identifier mismatch, expected cfg", "other"}}},
      {"configuration cfg of e is for rtl end for;", "", {{"Unexpected EOF, when expecting 'end'", ""}}},
      {"configuration cfg of e is for rtl", "", {{"Unexpected EOF", ""}}},
  };
  for (const Case& c : cases) {
    auto p = parse_with(c.code, parse_configuration_declaration);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // The outline serves as a flag here: its text is never compared, so "configuration cfg" merely
    // says that the parse succeeds.
    EXPECT_EQ(p.ok(), !c.outline.empty()) << c.code;
  }
}

TEST(ConfigurationDeclaration, Spans) {
  const std::string_view code =
      "configuration cfg of e is use vunit a; use vunit b; for rtl for u1 : comp use entity work.e(a); end for; end "
      "for; end cfg;";
  auto p = parse_with(code, parse_configuration_declaration);
  ASSERT_TRUE(p.ok()) << test_helpers::describe(p.diagnostics);
  const ConfigurationDeclaration& c = p.value();
  // The span of the declaration runs from its first word through the final semicolon, which here
  // is the entire input.
  EXPECT_EQ(span_text(p, c.span), code);
  // The position of the closing name is optional; "end cfg;" supplies it, where a plain "end;" has
  // no name to record.
  ASSERT_TRUE(c.end_ident_pos);
  // The input starts directly at "configuration", so there is no context clause to store.
  EXPECT_TRUE(c.context_clause.empty());
  ASSERT_EQ(c.vunit_bind_inds.size(), 2u);
  // Each vunit binding has its own span from its "use" to its semicolon, so the second one does
  // not reach back to the first.
  EXPECT_EQ(span_text(p, c.vunit_bind_inds[1].span), "use vunit b;");
  // The block span encloses its component configuration and ends with the block's own "end for;",
  // the second one in the text.
  EXPECT_EQ(span_text(p, c.block_config.span), "for rtl for u1 : comp use entity work.e(a); end for; end for;");
  // Both at and std::get throw on a missing item or another alternative, so a wrong tree fails the
  // test here instead of being read as a component configuration.
  const auto& component = std::get<ComponentConfiguration>(c.block_config.items.at(0).value);
  EXPECT_EQ(span_text(p, component.span), "for u1 : comp use entity work.e(a); end for;");
  // The specification part stops after the component name; "use" already belongs to the binding
  // indication.
  EXPECT_EQ(span_text(p, component.spec.span), "for u1 : comp");
  // The binding span includes its semicolon but not the "end for;" that closes the component
  // configuration around it.
  EXPECT_EQ(span_text(p, component.bind_ind->span), "use entity work.e(a);");
  // The "use" words in this input introduce vunit bindings and an entity aspect, so none of them
  // adds a use clause to the block.
  EXPECT_TRUE(c.block_config.use_clauses.empty());
}

TEST(ConfigurationSpecification, SimpleAndCompoundForms) {
  // The simple form ends at the first semicolon. The compound form goes on to "end for;", and a
  // vunit binding is accepted in that form. In all rows the outline equals the input, including
  // the closing words, because the two forms must stay distinguishable.
  const Case cases[] = {
      {"for all : comp use entity work.e;", "for all : comp use entity work.e;"},
      {"for u1 : comp use entity work.e(rtl) port map (a => b);",
       "for u1 : comp use entity work.e(rtl) port map (a => b);"},
      // Without an entity aspect only the maps form the binding indication.
      {"for u1 : comp generic map (n => 1);", "for u1 : comp generic map (n => 1);"},
      {"for all : comp use entity work.e; end for;", "for all : comp use entity work.e; end for;"},
      {"for all : comp use entity work.e; use vunit v1; end for;",
       "for all : comp use entity work.e; use vunit v1; end for;"},
  };
  for (const Case& c : cases) {
    auto p = parse_with(c.code, parse_configuration_specification);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(outline(p.value()), c.outline);
    // The span must equal the input, so a compound specification covers its "end for;" as well.
    EXPECT_EQ(span_text(p, p.value().span), c.code);
    // Nothing may be left over: stopping early at the first semicolon of a compound form would
    // show up here.
    EXPECT_TRUE(p.at_end()) << c.code;
  }

  auto compound = parse_with("for all : comp use entity work.e; end for;", parse_configuration_specification);
  ASSERT_TRUE(compound.ok());
  // The end token is an optional index into the token list. The "end for" of this input fills it,
  // and it points at "end" rather than at "for".
  EXPECT_EQ(compound.text_of(compound.tokens[*compound.value().end_token].range()), "end");
  // The binding indication keeps its own extent inside the compound form and stops before "end
  // for;".
  EXPECT_EQ(span_text(compound, compound.value().bind_ind.span), "use entity work.e;");
  auto bare = parse_with("for u1 : comp generic map (n => 1);", parse_configuration_specification);
  ASSERT_TRUE(bare.ok());
  // A binding made of maps alone has no "use", so its span starts at "generic" and leaves out the
  // "for u1 : comp" in front.
  EXPECT_EQ(span_text(bare, bare.value().bind_ind.span), "generic map (n => 1);");

  // Without a colon the whole name is reported, as with "lbl(1)", whereas "all" can only begin an
  // instance list, so there the token after it is reported for the missing colon. Once "use vunit"
  // has followed, the compound form is fixed and the input may not stop before "end".
  const Case errors[] = {
      {"for u1 use entity work.e;", "", {{"Expected component specification", "u1"}}},
      {"for lbl(1) use entity work.e;", "", {{"Expected component specification", "lbl(1)"}}},
      {"for all : comp use entity work.e; use vunit v1;", "", {{"Unexpected EOF, when expecting 'end'", ""}}},
      {"for all comp use entity work.e;", "", {{"Expected ':'", "comp"}}},
  };
  for (const Case& c : errors) {
    auto p = parse_with(c.code, parse_configuration_specification);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // All of these rows must fail, so their outline field is not consulted.
    EXPECT_FALSE(p.ok()) << c.code;
  }
}

TEST(ConfigurationSpecification, InDeclarativeParts) {
  // A use clause after the simple form is the next declaration, not a vunit binding.
  const std::string_view code =
      "for all : comp use entity work.e; use work.p.all; for u1 : comp use open; signal s : bit; begin";
  auto p = parse_with(code, parse_declarative_part);
  expect_diagnostics(code, all_diagnostics(p), {});
  ASSERT_TRUE(p.ok());
  // The four entries are a specification, the use clause, a second specification and the signal;
  // "begin" ends the list without becoming an entry.
  ASSERT_EQ(p.value().size(), 4u);
  EXPECT_EQ(outline(get_node<ConfigurationSpecification>(p.value()[0].item.value)),
            "for all : comp use entity work.e;");
  // The span proves that the first specification did not absorb the use clause behind it.
  EXPECT_EQ(span_text(p, p.value()[0].span), "for all : comp use entity work.e;");
  EXPECT_EQ(test_helpers::outline(p.value()[1].item), "use work.p.all");
  EXPECT_EQ(outline(get_node<ConfigurationSpecification>(p.value()[2].item.value)), "for u1 : comp use open;");

  // A broken specification ends the declarative part with its error.
  auto broken = parse_with("for u1 use entity work.e; signal s : bit; begin", parse_declarative_part);
  // Failure has to be established before error() is read, since that accessor belongs to a parse
  // without a value.
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message, "Expected component specification");
}

}  // namespace
}  // namespace zevrik
