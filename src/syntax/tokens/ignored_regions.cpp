/// @file ignored_regions.cpp
/// @brief Hiding the tokens between "morvane off" and "morvane on", reading the rest of a line
/// for tool directives, and the token loop of a design source that drops both.
#include "syntax/tokens/ignored_regions.h"

#include <array>

#include "data/latin_1.h"
#include "syntax/tokens/conditional_analysis.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {
namespace {

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool has_pragma(const std::vector<Comment>& comments, Pragma pragma, std::size_t from = 0) {
  for (std::size_t i = from; i < comments.size(); ++i) {
    if (comment_pragma(comments[i]) == pragma) return true;
  }
  return false;
}

bool trailing_is_on(const TokenComments* comments) {
  return comments && comments->trailing && comment_pragma(*comments->trailing) == Pragma::On;
}

}  // namespace

Pragma comment_pragma(std::string_view text) {
  // Most comments are not pragmas: only trim those that mention the word at all.
  if (!may_hold_pragma(text) || text.find("morvane o") == std::string_view::npos) return Pragma::None;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char ch = decode_utf8(text, begin);
    if (!is_white_space(ch.code_point)) break;
    begin += ch.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const Utf8Char ch = decode_utf8(text, start);
    if (start + ch.length != end || !is_white_space(ch.code_point)) break;
    end = start;
  }
  const std::string_view core = text.substr(begin, end - begin);
  if (core == "morvane off") return Pragma::Off;
  if (core == "morvane on") return Pragma::On;
  return Pragma::None;
}

Result<std::optional<Token>, Diagnostic> Tokenizer::pop_outside_ignored_regions() {
  Result<std::optional<Token>, Diagnostic> result{std::optional<Token>()};
  if (auto err = pop_outside_into(result.value())) result = make_err(std::move(*err));
  return result;
}

Diagnostic Tokenizer::token_diagnostic(TokenError&& err) const {
  return Diagnostic(SrcPos(source_, err.range), std::move(err.message), ErrorCode::SyntaxError);
}

std::optional<Diagnostic> Tokenizer::pop_regions_into(std::optional<Token>& out) {
  auto diagnostic = [this](TokenError&& err) { return token_diagnostic(std::move(err)); };
  {
    for (bool popped = true;; popped = false) {
      if (!popped) {
        if (auto err = pop_into(out)) return diagnostic(std::move(*err));
      }
      if (!out) {
        carry_into_final_comments();
        return std::nullopt;
      }
      TokenComments* comments = store_->comments_mut(*out);
      if (!comments) {
        attach_carried(*out);
        return std::nullopt;
      }

      std::vector<Comment>& leading = comments->leading;
      std::size_t off = 0;
      while (off < leading.size() && comment_pragma(leading[off]) != Pragma::Off) ++off;
      // No region, or one switched off and on again before the token: nothing is hidden.
      if (off == leading.size() || has_pragma(leading, Pragma::On, off + 1)) {
        attach_carried(*out);
        return std::nullopt;
      }
      // The hidden tokens are passed over, but their text is kept from the "off" comment on.
      const Position region_start = leading[off].range.start;
      carried_.insert(carried_.end(), std::make_move_iterator(leading.begin()),
                      std::make_move_iterator(leading.begin() + static_cast<std::ptrdiff_t>(off)));
      // The region is this token alone.
      if (trailing_is_on(comments)) {
        carried_.push_back(verbatim_text(region_start, comments->trailing->range.end));
        continue;
      }

      for (;;) {
        if (pop_into(out)) continue;  // errors inside a region are not reported
        if (!out) {
          // Never switched on again: the region runs to the end, final comments included.
          Comment rest = verbatim_text(region_start, contents_->end());
          while (!rest.value.empty() && rest.value.back() == '\n') rest.value.pop_back();
          carried_.push_back(std::move(rest));
          final_comments_ = std::move(carried_);
          carried_.clear();
          return std::nullopt;
        }
        TokenComments* inner_comments = store_->comments_mut(*out);
        if (!inner_comments) continue;
        if (trailing_is_on(inner_comments)) {
          carried_.push_back(verbatim_text(region_start, inner_comments->trailing->range.end));
          break;
        }
        std::vector<Comment>& inner = inner_comments->leading;
        std::size_t on = 0;
        while (on < inner.size() && comment_pragma(inner[on]) != Pragma::On) ++on;
        if (on < inner.size()) {
          carried_.push_back(verbatim_text(region_start, inner[on].range.end));
          inner.erase(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(on) + 1);
          attach_carried(*out);
          return std::nullopt;
        }
      }
    }
  }
}

Comment Tokenizer::verbatim_text(Position start, Position end) const {
  Comment comment;
  comment.range = Range{start, end};
  comment.verbatim = true;
  for (std::uint32_t line = start.line; line <= end.line && line < contents_->num_lines(); ++line) {
    const std::string_view text = contents_->line(line);
    // Columns count UTF-16 units; walk the UTF-8 bytes to find them.
    auto byte_at = [&](std::uint32_t column) {
      if (contents_->line_is_ascii(line)) return std::min<std::size_t>(column, text.size());
      std::size_t index = 0;
      std::uint32_t units = 0;
      while (index < text.size() && units < column) {
        const Utf8Char ch = decode_utf8(text, index);
        units += ch.code_point > 0xFFFF ? 2 : 1;
        index += ch.length;
      }
      return index;
    };
    const std::size_t from = line == start.line ? byte_at(start.character) : 0;
    const std::size_t to = line == end.line ? byte_at(end.character) : text.size();
    if (from < to) comment.value.append(text.substr(from, to - from));
  }
  return comment;
}

void Tokenizer::attach_carried(Token& token) {
  if (carried_.empty()) return;
  std::vector<Comment>& leading = store_->ensure_comments(token).leading;
  leading.insert(leading.begin(), std::make_move_iterator(carried_.begin()), std::make_move_iterator(carried_.end()));
  carried_.clear();
}

void Tokenizer::carry_into_final_comments() {
  if (carried_.empty()) return;
  if (final_comments_) {
    carried_.insert(carried_.end(), std::make_move_iterator(final_comments_->begin()),
                    std::make_move_iterator(final_comments_->end()));
  }
  final_comments_ = std::move(carried_);
  carried_.clear();
}

void Tokenizer::keep_directive_text(const Token& directive, Position end) {
  if (const TokenComments* comments = store_->comments(directive)) {
    carried_.insert(carried_.end(), comments->leading.begin(), comments->leading.end());
  }
  carried_.push_back(verbatim_text(directive.range().start, end));
}

Result<Token, Diagnostic> Tokenizer::rest_of_line() {
  // Back to just after the last token: the blanks its trailing-comment check passed over
  // belong to the text.
  p_ -= unread_blanks_;
  unread_blanks_ = 0;
  scratch_.clear();
  const Position start = pos();
  for (;;) {
    const char* q = p_;
    while (q != end_ && *q != '\n' && static_cast<std::uint8_t>(*q) < 0x80) ++q;
    scratch_.append(p_, q);
    p_ = q;
    const int c = peek();
    if (c == kEnd || c == '\n') break;
    if (c == kBad) {
      const TokenError err = latin1_error();
      return make_err(Diagnostic(SrcPos(source_, err.range), err.message, ErrorCode::SyntaxError));
    }
    scratch_.push_back(static_cast<char>(c));
    pop_char();
  }
  return store_->make(Kind::Text, TextValue{Latin1String(scratch_)}, Range{start, pos()});
}

namespace {

// What a tool directive's word makes of it.
enum class DirectiveWord : std::uint8_t { If, Elsif, Else, End, Warning, Error, Other };

DirectiveWord directive_word(const Token& name) {
  switch (name.kind) {
    case Kind::If: return DirectiveWord::If;
    case Kind::Elsif: return DirectiveWord::Elsif;
    case Kind::Else: return DirectiveWord::Else;
    case Kind::End: return DirectiveWord::End;
    default: break;
  }
  if (const Symbol* symbol = name.symbol(); symbol && symbol->name) {
    const Latin1String lower = symbol->name->to_lowercase();
    if (lower.bytes() == "warning") return DirectiveWord::Warning;
    if (lower.bytes() == "error") return DirectiveWord::Error;
  }
  return DirectiveWord::Other;
}

std::string_view text_of(const Token& text) {
  const TextValue* value = text.get_if<TextValue>();
  return value ? value->text.bytes() : std::string_view();
}

// The token loop of a design source: tokens, tool directives kept as text, and the
// conditional analysis directives, whose false branches are passed over like a region
// switched off.
class DesignSourceReader {
 public:
  DesignSourceReader(Tokenizer& tokenizer, DiagnosticHandler& diagnostics, KeepComments keep,
                     VhdlStandard standard)
      : tokenizer_(tokenizer),
        diagnostics_(diagnostics),
        keep_(keep),
        values_(ConditionalAnalysisValues::predefined(standard)) {}

  TokenList read() {
    TokenList tokens;
    // Library sources hold about four tokens a line; reserving spares most regrowth copies.
    tokens.reserve(tokenizer_.line_count() * 4);
    // The next token; one handed back by a verification unit is read before any other.
    std::optional<Token> next;
    bool handed_back = false;
    for (;;) {
      if (!handed_back) {
        if (auto err = tokenizer_.pop_batch_into(tokens, next, kHandled)) {
          diagnostics_.push(std::move(*err));
          continue;
        }
        if (!next) break;
      }
      Token token = *next;
      handed_back = false;
      // One look-up for the rare kinds, so the common token pays no more.
      if (kMayStartVerificationUnit[static_cast<std::size_t>(token.kind)]) {
        if (starts_verification_unit(token, tokens)) {
          next = skip_verification_unit(token);
          handed_back = next.has_value();
          continue;
        }
      }
      if (keep_ == KeepComments::No) tokenizer_.drop_comments(token);
      if (token.kind != Kind::GraveAccent) {
        tokens.push_back(token);
        continue;
      }
      if (!read_directive(token)) break;
    }
    for (const SrcPos& pos : open_ifs_) {
      diagnostics_.push(Diagnostic(pos, "Missing `end if", ErrorCode::SyntaxError));
    }
    return tokens;
  }

 private:
  // The kinds that need more than a place in the list: directives and verification units.
  static constexpr auto kHandled = [] {
    std::array<bool, kKindCount> table{};
    table[static_cast<std::size_t>(Kind::GraveAccent)] = true;
    table[static_cast<std::size_t>(Kind::Vunit)] = true;
    table[static_cast<std::size_t>(Kind::Vmode)] = true;
    table[static_cast<std::size_t>(Kind::Vprop)] = true;
    return table;
  }();

  // The kinds that may start a verification unit.
  static constexpr auto kMayStartVerificationUnit = [] {
    std::array<bool, kKindCount> table{};
    table[static_cast<std::size_t>(Kind::Vunit)] = true;
    table[static_cast<std::size_t>(Kind::Vmode)] = true;
    table[static_cast<std::size_t>(Kind::Vprop)] = true;
    return table;
  }();

  // vunit, vmode and vprop are reserved words that VHDL itself uses only in "use vunit".
  static bool starts_verification_unit(const Token& token, const TokenList& before) {
    if (token.kind != Kind::Vunit && token.kind != Kind::Vmode && token.kind != Kind::Vprop) return false;
    return before.empty() || before.back().kind != Kind::Use;
  }

  // A PSL verification unit, which the checker does not read: its text, up to the brace
  // that closes its body, is kept to be written back. A body never closed ends before the
  // next word that starts a design unit, which is returned to be read as usual.
  std::optional<Token> skip_verification_unit(const Token& start) {
    std::vector<Comment> kept = tokenizer_.take_carried();
    std::size_t depth = 0;
    bool opened = false;
    Position end = start.range().end;
    std::optional<Token> stop;
    for (;;) {
      auto next = tokenizer_.pop_outside_ignored_regions();
      if (!next) continue;  // PSL is not read
      if (!next.value()) break;
      const Token& token = *next.value();
      if (is_unit_start(token.kind)) {
        stop = token;
        break;
      }
      end = token.range().end;
      if (token.kind == Kind::LeftBrace) {
        ++depth;
        opened = true;
      } else if (token.kind == Kind::RightBrace && depth > 0 && --depth == 0) {
        break;
      }
    }
    if (!opened || depth > 0) {
      diagnostics_.push(Diagnostic(start.pos(source()), "Expected '}'", ErrorCode::SyntaxError));
    }
    // The stopping token's comments came after the text kept.
    std::vector<Comment> after;
    if (stop) {
      if (TokenComments* comments = tokenizer_.store()->comments_mut(*stop)) after = std::move(comments->leading);
    }
    tokenizer_.take_carried();
    tokenizer_.put_back_carried(std::move(kept));
    tokenizer_.keep_directive_text(start, end);
    if (stop) {
      if (TokenComments* comments = tokenizer_.store()->comments_mut(*stop)) comments->leading.clear();
      std::vector<Comment> carried = tokenizer_.take_carried();
      carried.insert(carried.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
      if (!carried.empty()) {
        std::vector<Comment>& leading = tokenizer_.store()->ensure_comments(*stop).leading;
        leading.insert(leading.begin(), std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));
      }
    }
    return stop;
  }

  static bool is_unit_start(Kind kind) {
    switch (kind) {
      case Kind::Entity:
      case Kind::Architecture:
      case Kind::Package:
      case Kind::Configuration:
      case Kind::Context:
      case Kind::Library:
      case Kind::Vunit:
      case Kind::Vmode:
      case Kind::Vprop:
        return true;
      default:
        return false;
    }
  }

  // A tool directive: the grave accent, its name and the rest of the line leave no token;
  // their text is kept with the next token's comments. False at the end of the source.
  bool read_directive(Token directive) {
    auto name = tokenizer_.pop_outside_ignored_regions();
    if (!name) {
      diagnostics_.push(std::move(name).error());
      auto rest = tokenizer_.rest_of_line();
      if (!rest) {
        diagnostics_.push(std::move(rest).error());
      } else {
        tokenizer_.keep_directive_text(directive, rest->range().end);
      }
      return true;
    }
    if (!name.value()) {
      diagnostics_.push(Diagnostic(directive.pos(source()), "Expecting identifier", ErrorCode::SyntaxError));
      return false;
    }
    const DirectiveWord word = directive_word(*name.value());
    if (name.value()->kind != Kind::Identifier && word == DirectiveWord::Other) {
      diagnostics_.push(Diagnostic(name.value()->pos(source()), "Expecting identifier", ErrorCode::SyntaxError));
      if (auto rest = tokenizer_.rest_of_line()) tokenizer_.keep_directive_text(directive, rest->range().end);
      return true;
    }
    auto rest = tokenizer_.rest_of_line();
    if (!rest) {
      diagnostics_.push(std::move(rest).error());
      return true;
    }
    const std::string_view text = text_of(*rest);
    const Position end = rest->range().end;
    const SrcPos line_pos(source(), Range{directive.range().start, end});
    switch (word) {
      case DirectiveWord::If:
        if (condition(text, rest->pos(source()))) {
          open_ifs_.push_back(line_pos);
          tokenizer_.keep_directive_text(directive, end);
        } else {
          skip_branches(directive, line_pos, true);
        }
        break;
      case DirectiveWord::Elsif:
      case DirectiveWord::Else:
        if (open_ifs_.empty()) {
          diagnostics_.push(Diagnostic(line_pos, word == DirectiveWord::Else ? "`else without `if" : "`elsif without `if",
                                       ErrorCode::SyntaxError));
          tokenizer_.keep_directive_text(directive, end);
        } else {
          // The branch read so far was the one taken: the rest of the chain is passed over.
          const SrcPos if_pos = open_ifs_.back();
          open_ifs_.pop_back();
          skip_branches(directive, if_pos, false);
        }
        break;
      case DirectiveWord::End:
        if (open_ifs_.empty()) {
          diagnostics_.push(Diagnostic(line_pos, "`end without `if", ErrorCode::SyntaxError));
        } else {
          open_ifs_.pop_back();
        }
        tokenizer_.keep_directive_text(directive, end);
        break;
      case DirectiveWord::Error:
      case DirectiveWord::Warning:
        if (auto message = analysis_directive_message(text); !message) {
          diagnostics_.push(Diagnostic(rest->pos(source()), message.error(), ErrorCode::SyntaxError));
        } else {
          diagnostics_.push(Diagnostic(line_pos, message.value(),
                                       word == DirectiveWord::Error ? ErrorCode::SyntaxError
                                                                    : ErrorCode::AnalysisDirective));
        }
        tokenizer_.keep_directive_text(directive, end);
        break;
      case DirectiveWord::Other:
        tokenizer_.keep_directive_text(directive, end);
        break;
    }
    return true;
  }

  // The truth of a condition; a malformed one is reported and its branch read, so the
  // text in it is still checked.
  bool condition(std::string_view text, const SrcPos& pos) {
    auto value = evaluate_analysis_condition(text, values_);
    if (value) return value.value();
    diagnostics_.push(Diagnostic(pos, value.error(), ErrorCode::SyntaxError));
    return true;
  }

  // Passes over the text from `start` to the `end of its `if (or, when `seeking`, to the
  // first `elsif that holds or `else at its level, whose branch is then read). The text
  // passed over, directives included, is kept to be written back.
  void skip_branches(const Token& start, const SrcPos& if_pos, bool seeking) {
    // The text kept before the branch must not go to a token passed over.
    std::vector<Comment> kept = tokenizer_.take_carried();
    auto keep_text = [&](Position end) {
      tokenizer_.take_carried();
      tokenizer_.put_back_carried(std::move(kept));
      tokenizer_.keep_directive_text(start, end);
    };
    std::size_t depth = 0;
    for (;;) {
      auto next = tokenizer_.pop_outside_ignored_regions();
      if (!next) continue;  // the text of a branch not taken is not read
      if (!next.value()) {
        open_ifs_.push_back(if_pos);
        keep_text(tokenizer_.end_of_source());
        return;
      }
      if (next.value()->kind != Kind::GraveAccent) continue;
      auto name = tokenizer_.pop_outside_ignored_regions();
      if (!name || !name.value()) continue;
      const DirectiveWord word = directive_word(*name.value());
      auto rest = tokenizer_.rest_of_line();
      if (!rest) continue;
      const Position end = rest->range().end;
      if (word == DirectiveWord::If) {
        ++depth;
      } else if (word == DirectiveWord::End) {
        if (depth == 0) {
          keep_text(end);
          return;
        }
        --depth;
      } else if (depth == 0 && seeking &&
                 (word == DirectiveWord::Else ||
                  (word == DirectiveWord::Elsif && condition(text_of(*rest), rest->pos(source()))))) {
        open_ifs_.push_back(if_pos);
        keep_text(end);
        return;
      }
    }
  }

  const Source& source() const { return tokenizer_.source(); }

  Tokenizer& tokenizer_;
  DiagnosticHandler& diagnostics_;
  KeepComments keep_;
  ConditionalAnalysisValues values_;
  // The `if directives whose branch is being read, innermost last.
  std::vector<SrcPos> open_ifs_;
};

}  // namespace

TokenList read_design_source_tokens(Tokenizer& tokenizer, DiagnosticHandler& diagnostics, KeepComments keep,
                                    VhdlStandard standard) {
  // Comments that are no pragmas would be dropped with the rest: they are never made.
  tokenizer.keep_comments(keep == KeepComments::Yes);
  return DesignSourceReader(tokenizer, diagnostics, keep, standard).read();
}

std::shared_ptr<const TokenBuffer> read_token_buffer(Tokenizer& tokenizer, DiagnosticHandler& diagnostics,
                                                     KeepComments keep, VhdlStandard standard) {
  TokenList tokens = read_design_source_tokens(tokenizer, diagnostics, keep, standard);
  return std::make_shared<const TokenBuffer>(TokenBuffer{tokenizer.source(), std::move(tokens), tokenizer.store(), {}, {}});
}

}  // namespace zevrik
