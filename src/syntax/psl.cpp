/// @file psl.cpp
/// @brief PSL declarations and directives as runs of tokens.
#include "syntax/psl.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace zevrik {
namespace {

// Keeps PSL as flat runs of tokens instead of parsing its expressions. The two starts_ predicates
// decide from the tokens ahead without consuming them, and must have said yes before the matching
// parse_ function is called. Both parse_ functions go through read_psl_text, which finds the end
// of the run and gathers the identifiers met on the way. Those names are used once a declarative
// part and its statements exist: the mark_ functions walk both, carry the declared names into
// nested blocks and generates, and turn a plain assertion of such a name into a directive.
bool word_is(const Token& token, std::string_view lower) {
  const Symbol* symbol = token.symbol();
  if (!symbol || !symbol->name || symbol->name->size() != lower.size()) return false;
  return symbol->name->to_lowercase().bytes() == lower;
}

// The PSL words that no VHDL expression holds: an assert whose condition holds one of
// them is a PSL directive.
bool is_psl_word(const Token& token) {
  // Entries are written in lower case because word_is folds only the token's side. Words with a
  // kind of their own, such as next and until, are tested by kind in starts_psl_directive.
  static constexpr std::array<std::string_view, 18> words = {
      "always",  "never",      "eventually", "before",       "before_",      "until_",
      "abort",   "async_abort", "sync_abort", "within",       "next_a",       "next_e",
      "next_event", "next_event_a", "next_event_e", "whilenot", "forall",     "next_a_"};
  if (token.kind != Kind::Identifier) return false;
  for (std::string_view word : words) {
    if (word_is(token, word)) return true;
  }
  return false;
}

// Words that end the enclosing part or start the next item whatever the nesting: a PSL
// text never holds them, so a run missing its semicolon stops there.
bool ends_psl_text_anywhere(Kind kind) {
  switch (kind) {
    case Kind::Begin:
    case Kind::End:
    case Kind::Entity:
    case Kind::Architecture:
    case Kind::Package:
    case Kind::Configuration:
    case Kind::Context:
    case Kind::Library:
    case Kind::Process:
    case Kind::Block:
      return true;
    default:
      return false;
  }
}

// The same at the outer level, where a PSL parameter list cannot hold them.
bool ends_psl_text_outside(Kind kind) {
  // The depth matters because a parameter list may name these kinds, as in "property p (property
  // q)". A run's own keyword is in this set too, so a reader has to step over it before testing.
  switch (kind) {
    case Kind::Signal:
    case Kind::Constant:
    case Kind::Variable:
    case Kind::Shared:
    case Kind::Component:
    case Kind::Type:
    case Kind::Subtype:
    case Kind::Function:
    case Kind::Procedure:
    case Kind::Pure:
    case Kind::Impure:
    case Kind::Attribute:
    case Kind::Alias:
    case Kind::Use:
    case Kind::Postponed:
    case Kind::Property:
    case Kind::Sequence:
    case Kind::Assert:
    case Kind::Assume:
    case Kind::AssumeGuarantee:
    case Kind::Cover:
    case Kind::Restrict:
    case Kind::RestrictGuarantee:
    case Kind::Fairness:
    case Kind::Vunit:
    case Kind::Vmode:
    case Kind::Vprop:
      return true;
    default:
      return false;
  }
}

// The three bracket kinds share one depth counter: only the nesting is followed, not whether each
// bracket meets its own partner.
bool opens(Kind kind) { return kind == Kind::LeftPar || kind == Kind::LeftSquare || kind == Kind::LeftBrace; }
bool closes(Kind kind) { return kind == Kind::RightPar || kind == Kind::RightSquare || kind == Kind::RightBrace; }

// Reads from the current token (the first word, always taken) to the semicolon at the outer
// level; the span of what was read.
TokenSpan read_psl_text(ParsingContext& ctx, std::vector<WithRef<Ident>>& names) {
  TokenStream& stream = ctx.stream;
  const TokenId start = stream.get_current_token_id();
  // Taken before any test: a leading assert or property would otherwise count as the start of the
  // next item and end the run at once.
  stream.skip();
  std::size_t depth = 0;
  for (;;) {
    const Token* token = stream.peek();
    if (!token) {
      ctx.diagnostics.push(stream.eof_error().when("expecting ';'"));
      break;
    }
    // Tested before the token is consumed, so the stopping word stays current for the caller.
    if (ends_psl_text_anywhere(token->kind) || (depth == 0 && ends_psl_text_outside(token->kind))) {
      ctx.diagnostics.push(Diagnostic(stream.pos_after_previous(*token), "Expected ';'", ErrorCode::SyntaxError));
      break;
    }
    // Gathers parameters and operands as well as a declared name, and must come before the skip,
    // while the current id is still this token's.
    if (token->kind == Kind::Identifier) {
      names.push_back(with_ref(Ident{*token->symbol(), stream.get_current_token_id()}));
    }
    stream.skip();
    if (opens(token->kind)) {
      ++depth;
    } else if (closes(token->kind)) {
      // An unmatched closing bracket leaves the depth at 0; an unsigned decrement would wrap and
      // no later semicolon would end the run.
      if (depth > 0) --depth;
    } else if (token->kind == Kind::SemiColon && depth == 0) {
      break;
    }
  }
  // Ends at the semicolon, or at the last token before the stopping word or the end of the tokens.
  return TokenSpan(start, stream.get_last_token_id());
}

// Whether the tokens at `index` and after it touch: "->" is written without a space.
bool touching(const Token& a, const Token& b) { return a.line == b.line && a.end_character == b.start_character; }

}  // namespace

bool starts_psl_declaration(const TokenStream& stream) {
  const Token* token = stream.peek();
  if (!token) return false;
  if (token->kind == Kind::Property || token->kind == Kind::Sequence) return true;
  // "default" alone is not enough: the next word must be "clock", which is compared by its
  // spelling.
  if (token->kind != Kind::Default) return false;
  const Token* next = stream.get_token(stream.get_current_token_id() + 1);
  return next && word_is(*next, "clock");
}

bool starts_psl_directive(const TokenStream& stream) {
  const Token* token = stream.peek();
  if (!token) return false;
  switch (token->kind) {
    case Kind::Assume:
    case Kind::AssumeGuarantee:
    case Kind::Cover:
    case Kind::Restrict:
    case Kind::RestrictGuarantee:
    case Kind::Fairness:
      return true;
    // The first word of "strong fairness"; the word after it is not looked at.
    case Kind::Strong:
      return true;
    case Kind::Assert:
      break;
    default:
      return false;
  }
  // An assert: PSL when its property holds a PSL word, a sequence in braces, a clock (@),
  // an implication (->, |->, |=>) or next, until and the like, which no VHDL condition can.
  const std::span<const Token> tokens(stream.tokens());
  std::size_t depth = 0;
  for (std::size_t i = stream.get_current_index() + 1; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    // Ends the scan at any depth. The semicolons of a braced sequence are not reached, since its
    // opening brace has already answered true.
    if (t.kind == Kind::SemiColon || t.kind == Kind::Report || t.kind == Kind::Severity) return false;
    // The same stops as in read_psl_text, so an assert without its semicolon is not judged by the
    // tokens of the next item.
    if (ends_psl_text_anywhere(t.kind) || (depth == 0 && ends_psl_text_outside(t.kind))) return false;
    if (opens(t.kind)) ++depth;
    if (closes(t.kind) && depth > 0) --depth;
    switch (t.kind) {
      case Kind::LeftBrace:
      case Kind::RightBrace:
      case Kind::CommAt:
      case Kind::Next:
      case Kind::Until:
        return true;
      // "->" arrives as two tokens that must touch. "|->" is found here as well: its bar matches
      // nothing below, and the next round sees the minus.
      case Kind::Minus:
        if (i + 1 < tokens.size() && tokens[i + 1].kind == Kind::GT && touching(t, tokens[i + 1])) return true;
        break;
      case Kind::Bar:
        if (i + 1 < tokens.size() && tokens[i + 1].kind == Kind::RightArrow && touching(t, tokens[i + 1])) {
          return true;
        }
        break;
      default:
        if (is_psl_word(t)) return true;
        break;
    }
  }
  return false;
}

WithTokenSpan<PslDeclaration> parse_psl_declaration(ParsingContext& ctx) {
  // Needs a current token, which starts_psl_declaration has established; the keyword is read
  // before the run consumes it.
  PslDeclaration declaration{ctx.stream.peek()->kind, {}};
  const TokenSpan span = read_psl_text(ctx, declaration.names);
  return with_span(std::move(declaration), span);
}

WithTokenSpan<PslDirective> parse_psl_directive(ParsingContext& ctx) {
  PslDirective directive{ctx.stream.peek()->kind, {}};
  const TokenSpan span = read_psl_text(ctx, directive.names);
  return with_span(std::move(directive), span);
}

namespace {

// Gathers pointers into `declarations`, which must therefore stay in place until the marking is
// done.
void collect_psl_names(const DeclarativePart& declarations, std::vector<const Symbol*>& named) {
  for (const WithTokenSpan<Declaration>& declaration : declarations) {
    const auto* psl = std::get_if<PslDeclaration>(&declaration.item.value);
    // A default clock declares no property to assert. The position test below also drops a
    // declaration without a name: in "property is (a);" the first identifier is a, three tokens
    // after the keyword.
    if (psl == nullptr || psl->keyword == Kind::Default || psl->names.empty()) continue;
    // The name follows the keyword.
    if (psl->names.front().item.token == declaration.span.start_token + 1) named.push_back(&psl->names.front().item.item);
  }
}

void mark_statements(std::vector<const Symbol*>& named, ConcurrentStatements& statements);

// Takes the names by value: what a generate body declares is added to its own copy and stays
// unknown to sibling branches and to the enclosing part.
void mark_body(std::vector<const Symbol*> named, GenerateBody& body) {
  if (body.declarations) collect_psl_names(body.declarations->declarations, named);
  mark_statements(named, body.statements);
}

void mark_statements(std::vector<const Symbol*>& named, ConcurrentStatements& statements) {
  for (LabeledConcurrentStatement& labeled : statements) {
    ConcurrentStatement& statement = labeled.statement.item;
    if (auto* block = get_node_if<BlockStatement>(&statement.value)) {
      std::vector<const Symbol*> inner = named;
      collect_psl_names(block->declarations, inner);
      mark_statements(inner, block->statements);
    } else if (auto* for_generate = get_node_if<ForGenerateStatement>(&statement.value)) {
      mark_body(named, for_generate->body);
    } else if (auto* if_generate = get_node_if<IfGenerateStatement>(&statement.value)) {
      for (auto& branch : if_generate->conditionals.branches) mark_body(named, branch.value);
      if (if_generate->conditionals.else_value) mark_body(named, if_generate->conditionals.else_value->value);
    } else if (auto* case_generate = get_node_if<CaseGenerateStatement>(&statement.value)) {
      for (auto& alternative : case_generate->sels.alternatives) mark_body(named, alternative.value);
    }
    // Comes after the descent, because a nested block or generate may declare names even where the
    // outer parts have none.
    if (named.empty()) continue;
    auto* assertion = get_node_if<ConcurrentAssertStatement>(&statement.value);
    if (assertion == nullptr || assertion->postponed) continue;
    // Only a condition that is a bare identifier can qualify: "assert p;" does, "assert p and q;"
    // does not.
    const Name* name = assertion->statement.condition.item.as_name();
    const WithRef<Designator>* designator = name ? name->as_designator() : nullptr;
    const Symbol* symbol = designator ? designator->item.as_identifier() : nullptr;
    if (symbol == nullptr) continue;
    bool is_psl = false;
    for (const Symbol* psl_name : named) is_psl = is_psl || *psl_name == *symbol;
    if (!is_psl) continue;
    // Built in full before the assignment below, which destroys the assertion that `symbol` and
    // the condition's span are read from.
    PslDirective directive{Kind::Assert, {}};
    directive.names.push_back(with_ref(Ident{*symbol, assertion->statement.condition.span.start_token}));
    // Only the inner statement is replaced, so the label around it is kept.
    statement = ConcurrentStatement(std::move(directive));
  }
}

}  // namespace

void mark_named_psl_directives(const DeclarativePart& declarations, ConcurrentStatements& statements) {
  // These names seed the walk, which goes through nested blocks and generates itself.
  std::vector<const Symbol*> named;
  collect_psl_names(declarations, named);
  mark_statements(named, statements);
}

}  // namespace zevrik
