/// @file declarations.cpp
/// @brief Declaration nodes whose members need the statement types.
#include "ast/declarations.h"

#include "ast/statements.h"

namespace zevrik {

// Defines the special members of SubprogramBody where statements.h is included, because building,
// moving or destroying its statement vector needs the complete element type, which the header only
// forward declares.
SubprogramBody::SubprogramBody() = default;

SubprogramBody::SubprogramBody(TokenSpan span, SubprogramSpecification specification)
    : span(span), specification(std::move(specification)) {}

SubprogramBody::SubprogramBody(TokenSpan span, SubprogramSpecification specification, DeclarativePart declarations,
                               TokenId begin_token, std::vector<LabeledSequentialStatement> statements,
                               TokenId end_token, std::optional<TokenId> end_ident_pos)
    : span(span),
      specification(std::move(specification)),
      declarations(std::move(declarations)),
      begin_token(begin_token),
      statements(std::move(statements)),
      end_token(end_token),
      end_ident_pos(end_ident_pos) {}

// Declaring the moves suppresses the implicit copy operations, so a body can only be handed on by
// moving it.
SubprogramBody::SubprogramBody(SubprogramBody&&) noexcept = default;
SubprogramBody& SubprogramBody::operator=(SubprogramBody&&) noexcept = default;
SubprogramBody::~SubprogramBody() = default;

Designator EnumerationLiteral::to_designator() const {
  // An identifier literal such as idle yields a symbol designator; otherwise the variant holds a
  // character, as for '0'.
  if (const auto* symbol = std::get_if<Symbol>(&value)) return Designator(*symbol);
  return Designator(std::get<Designator::Character>(value));
}

}  // namespace zevrik
