/// @file conditional_analysis.cpp
/// @brief The values tested by conditional analysis directives and the evaluation of their
/// conditions, read from the text of the directive's line.
#include "syntax/tokens/conditional_analysis.h"

#include <cstdint>
#include <optional>

namespace zevrik {
namespace {

// Evaluates the conditions of conditional analysis directives and reads the messages of `warning
// and `error. ConditionLexer cuts the line's text into items with one item of look-ahead, and
// ConditionParser descends over them, computing the truth value as it reads instead of building a
// tree. Names are looked up in a ConditionalAnalysisValues table, whose keys are upper-cased here
// so that case does not matter; only the letters a to z change, other bytes stay as they are. A
// syntax error comes back as a message without a position, which the caller must add.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The words and symbols of a condition, one at a time.
class ConditionLexer {
 public:
  // Bad stands for text that fits no other kind. The lexer reports nothing itself: the parser
  // fails when it finds Bad where it wants something else.
  enum class Kind : std::uint8_t { End, Word, String, LeftPar, RightPar, Relation, Bad };
  struct Item {
    Kind kind = Kind::End;
    // The upper-cased word, the string's text or the relation's symbol.
    std::string text;
  };

  // The first item is read at once, so peek() is valid from the start. The lexer keeps only a
  // view, so the text must outlive it.
  explicit ConditionLexer(std::string_view text) : text_(text) { advance(); }

  const Item& peek() const { return current_; }
  // Overwrites the item that peek() refers to, so a caller that still needs its text must copy it
  // first or use the returned item.
  Item pop() {
    Item item = std::move(current_);
    advance();
    return item;
  }
  bool at_word(std::string_view word) const { return current_.kind == Kind::Word && current_.text == word; }

 private:
  void advance() {
    current_ = Item{};
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                   text_[pos_] == '\f' || text_[pos_] == '\v')) {
      ++pos_;
    }
    // The position stays put at the end or at a comment, so every further pop() yields End again.
    if (pos_ >= text_.size() || text_.substr(pos_, 2) == "--") return;
    const char c = text_[pos_];
    if (is_letter(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && is_word_char(text_[pos_])) ++pos_;
      current_ = Item{Kind::Word, upper(text_.substr(start, pos_ - start))};
    } else if (c == '"') {
      // Bad until the closing quote is found, so a string that runs to the end of the line is
      // never taken for a literal.
      current_.kind = Kind::Bad;
      for (++pos_; pos_ < text_.size(); ++pos_) {
        if (text_[pos_] != '"') {
          current_.text.push_back(text_[pos_]);
        } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          // A doubled quote stands for one quote inside the string: "a""b" reads as a"b. The extra
          // step skips the second of the pair.
          current_.text.push_back('"');
          ++pos_;
        } else {
          ++pos_;
          current_.kind = Kind::String;
          break;
        }
      }
    } else if (c == '(' || c == ')') {
      current_.kind = c == '(' ? Kind::LeftPar : Kind::RightPar;
      ++pos_;
    } else if (c == '=' || c == '<' || c == '>' || c == '/') {
      // Takes the longer symbol where it can, so "<=" is one relation and not "<" followed by "=".
      // A lone "/" and "==" are no relations and become Bad.
      const bool two = pos_ + 1 < text_.size() && text_[pos_ + 1] == '=';
      current_ = Item{c == '/' && !two ? Kind::Bad : Kind::Relation, std::string(text_.substr(pos_, two ? 2 : 1))};
      if (current_.text == "==") current_.kind = Kind::Bad;
      pos_ += two ? 2 : 1;
    } else {
      current_.kind = Kind::Bad;
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Item current_;
};

class ConditionParser {
 public:
  ConditionParser(std::string_view text, const ConditionalAnalysisValues& values) : lexer_(text), values_(values) {}

  Result<bool, std::string> parse() {
    auto value = expression();
    if (!value) return value;
    if (!lexer_.at_word("THEN")) return make_err(std::string("Expected 'then'"));
    lexer_.pop();
    // A trailing comment also reads as End, so "then -- note" is accepted.
    if (lexer_.peek().kind != ConditionLexer::Kind::End) return make_err(std::string("Expected end of line after 'then'"));
    return value;
  }

 private:
  // relation { and|or|xor|xnor relation }, taken from left to right.
  Result<bool, std::string> expression() {
    auto left = relation();
    if (!left) return left;
    bool value = left.value();
    for (;;) {
      const ConditionLexer::Item& item = lexer_.peek();
      // A word that is no operator, such as "then", ends the expression and is left unread for the
      // caller to check.
      if (item.kind != ConditionLexer::Kind::Word) return value;
      const std::string op = item.text;
      if (op != "AND" && op != "OR" && op != "XOR" && op != "XNOR") return value;
      lexer_.pop();
      // The right side is read even when the left already decides the result, so a syntax error in
      // it is still reported. The operators have equal rank: true or false and false is (true or
      // false) and false, which gives false.
      auto right = relation();
      if (!right) return right;
      if (op == "AND") value = value && right.value();
      else if (op == "OR") value = value || right.value();
      else if (op == "XOR") value = value != right.value();
      else value = value == right.value();
    }
  }

  Result<bool, std::string> parenthesized() {
    // Tested here as well because "not" comes straight to this method: its operand must be in
    // parentheses.
    if (lexer_.peek().kind != ConditionLexer::Kind::LeftPar) return make_err(std::string("Expected '('"));
    lexer_.pop();
    auto value = expression();
    if (!value) return value;
    if (lexer_.peek().kind != ConditionLexer::Kind::RightPar) return make_err(std::string("Expected ')'"));
    lexer_.pop();
    return value;
  }

  // ( expression ) | not ( expression ) | identifier relation "string"
  Result<bool, std::string> relation() {
    if (lexer_.peek().kind == ConditionLexer::Kind::LeftPar) return parenthesized();
    if (lexer_.at_word("NOT")) {
      lexer_.pop();
      auto value = parenthesized();
      if (!value) return value;
      return !value.value();
    }
    if (lexer_.peek().kind != ConditionLexer::Kind::Word) {
      return make_err(std::string("Expected a conditional analysis identifier"));
    }
    const std::string name = lexer_.pop().text;
    if (lexer_.peek().kind != ConditionLexer::Kind::Relation) {
      return make_err(std::string("Expected '=', '/=', '<', '<=', '>' or '>='"));
    }
    const std::string op = lexer_.pop().text;
    if (lexer_.peek().kind != ConditionLexer::Kind::String) return make_err(std::string("Expected string literal"));
    const std::string literal = lexer_.pop().text;
    // Compares byte by byte as text, not as numbers: "1993" is below "2008", but "10" is also
    // below "9". Case counts in values, though not in names. An undefined name compares as empty
    // text, so it is below any non-empty literal and "/=" holds for it.
    const int order = std::string_view(values_.get(name)).compare(literal);
    if (op == "=") return order == 0;
    if (op == "/=") return order != 0;
    if (op == "<") return order < 0;
    if (op == "<=") return order <= 0;
    if (op == ">") return order > 0;
    // Only ">=" is left, since the lexer passes on no other relation.
    return order >= 0;
  }

  ConditionLexer lexer_;
  const ConditionalAnalysisValues& values_;
};

}  // namespace

ConditionalAnalysisValues ConditionalAnalysisValues::predefined(VhdlStandard standard) {
  ConditionalAnalysisValues values;
  // Any edition other than the first two named here reads as "2019".
  const char* version = standard == VhdlStandard::VHDL1993 ? "1993"
                        : standard == VhdlStandard::VHDL2008 ? "2008"
                                                             : "2019";
  values.set("VHDL_VERSION", version);
  // A checker reads what a simulator reads: models and test benches are written for the
  // simulation branch.
  values.set("TOOL_TYPE", "SIMULATION");
  values.set("TOOL_VENDOR", "zevrik");
  values.set("TOOL_NAME", "zevrik");
  values.set("TOOL_EDITION", "");
  values.set("TOOL_VERSION", ZEVRIK_VERSION);
  return values;
}

// Keeps one entry per upper-cased name, so setting "tool_name" replaces "TOOL_NAME". May
// invalidate views that get() returned earlier.
void ConditionalAnalysisValues::set(std::string_view name, std::string value) {
  std::string key = upper(name);
  for (auto& [known, stored] : values_) {
    if (known == key) {
      stored = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::move(key), std::move(value));
}

// The view points into the stored entry, so copy it if it must survive a later set().
std::string_view ConditionalAnalysisValues::get(std::string_view name) const {
  const std::string key = upper(name);
  for (const auto& [known, value] : values_) {
    if (known == key) return value;
  }
  return {};
}

Result<bool, std::string> evaluate_analysis_condition(std::string_view text, const ConditionalAnalysisValues& values) {
  return ConditionParser(text, values).parse();
}

// Reuses the condition lexer, so doubled quotes, a trailing comment and an unclosed string are
// treated as they are in conditions.
Result<std::string, std::string> analysis_directive_message(std::string_view text) {
  ConditionLexer lexer(text);
  if (lexer.peek().kind != ConditionLexer::Kind::String) return make_err(std::string("Expected string literal"));
  std::string message = lexer.pop().text;
  if (lexer.peek().kind != ConditionLexer::Kind::End) return make_err(std::string("Expected end of line"));
  return message;
}

}  // namespace zevrik
