/// @file ignored_regions.h
/// @brief The comment pragmas that switch regions of a source off and on again, and the token
/// loop of a design source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "data/vhdl_standard.h"
#include "data/diagnostic.h"
#include "syntax/tokens/token.h"
#include "syntax/tokens/token_buffer.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {

/// What a comment says to the region filter.
enum class Pragma : std::uint8_t { None, Off, On };

/// The pragma a comment holds: its text, with Unicode white space trimmed at both ends,
/// must read exactly "morvane off" or "morvane on".
Pragma comment_pragma(std::string_view comment_text);
inline Pragma comment_pragma(const Comment& comment) { return comment_pragma(comment.value); }

/// Whether a comment may hold a pragma, told inline for the tokenizer, which asks it of every
/// comment: one whose first character past spaces and tabs is an ASCII one other than the
/// pragma's first holds none.
inline bool may_hold_pragma(std::string_view comment_text) {
  std::size_t lead = 0;
  while (lead < comment_text.size() && (comment_text[lead] == ' ' || comment_text[lead] == '\t')) ++lead;
  if (lead == comment_text.size()) return false;
  const auto first = static_cast<std::uint8_t>(comment_text[lead]);
  return first <= ' ' || first >= 0x80 || first == 'm';
}

class Tokenizer;

/// Whether tokens keep their comments. Only the formatter writes them back; a checking run
/// drops each token's comments once its pragmas are read, so they take no memory.
enum class KeepComments : bool { No, Yes };

/// Reads every token of a source through the ignored-region filter, pushing each tokenizer
/// error and going on. Tool directives (a grave accent, an identifier and the rest of the
/// line) leave no token; a grave accent not followed by an identifier is reported as
/// "Expecting identifier". The conditional analysis directives are evaluated for the
/// edition: the tokens of a branch not taken are passed over, and its text is kept like a
/// directive's. The tokenizer's final comments are left with it.
TokenList read_design_source_tokens(Tokenizer& tokenizer, DiagnosticHandler& diagnostics,
                                    KeepComments keep = KeepComments::Yes,
                                    VhdlStandard standard = VhdlStandard::VHDL2008);

/// As `read_design_source_tokens`, with the tokenizer's store and source: the buffer a
/// token stream and the file's units share.
std::shared_ptr<const TokenBuffer> read_token_buffer(Tokenizer& tokenizer, DiagnosticHandler& diagnostics,
                                                     KeepComments keep = KeepComments::Yes,
                                                     VhdlStandard standard = VhdlStandard::VHDL2008);

}  // namespace zevrik
