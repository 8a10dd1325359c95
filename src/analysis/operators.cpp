/// @file operators.cpp
/// @brief Operator expressions: lookup of the operator's functions, the choice among them,
/// and the untargeted and targeted analysis of operator chains without recursion along the
/// left operands.
#include "analysis/operators.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "analysis/resolved_name.h"
#include "analysis/standard.h"
#include "named_entity/overloaded.h"

namespace zevrik {

namespace {

// The operator and the operands of a binary or unary expression; none for other forms.
struct OperatorNode {
  OperatorRef* op = nullptr;
  std::array<WithTokenSpan<Expression>*, 2> operands{};
  std::size_t arity = 0;

  std::span<WithTokenSpan<Expression>* const> operand_list() const { return {operands.data(), arity}; }
};

std::optional<OperatorNode> operator_node(Expression& expression) {
  if (auto* binary = std::get_if<BinaryExpression>(&expression.value)) {
    return OperatorNode{&binary->op, {binary->left.get(), binary->right.get()}, 2};
  }
  if (auto* unary = std::get_if<UnaryExpression>(&expression.value)) {
    return OperatorNode{&unary->op, {unary->operand.get(), nullptr}, 1};
  }
  return std::nullopt;
}

Operator op_of(const OperatorRef& op) { return op.item.item; }

// The function an earlier analysis chose for this occurrence, when the slot still names one.
std::optional<OverloadedEnt> chosen_before(AnalyzeContext& ctx, const OperatorRef& op) {
  const std::optional<EntityId> id = op.item.reference.get();
  if (!id) return std::nullopt;
  const AnyEnt& ent = ctx.arena.get(*id);
  if (!ent.unaliased().is_overloaded()) return std::nullopt;
  return OverloadedEnt::create(ent);
}

Diagnostic no_match(const SrcPos& pos, Operator op) {
  return Diagnostic(pos, fmt::format("Found no match for {}", Designator::operator_symbol(op).describe()),
                    ErrorCode::Unresolved);
}

// The operand types with the `exact_base` of each, read once for the many candidates.
struct Operands {
  const std::vector<ExpressionType>& types;
  std::array<std::optional<TypeEnt>, 2> exact{};

  explicit Operands(const std::vector<ExpressionType>& operand_types) : types(operand_types) {
    for (std::size_t i = 0; i < types.size() && i < exact.size(); ++i) exact[i] = exact_base(types[i]);
  }
  bool fits(const TypeMatcher& matcher, std::size_t i, TypeEnt formal) const {
    if (i < exact.size() && exact[i]) return matcher.exact_can_be_target(*exact[i], formal);
    return matcher.can_be_target(types[i], formal);
  }
};

// `known` names an operand already known to fit its formal, which is not tested again.
bool fits_operands(const TypeMatcher& matcher, const OperatorCandidate& candidate, const Operands& operands,
                   std::size_t known = static_cast<std::size_t>(-1)) {
  for (std::size_t i = 0; i < operands.types.size(); ++i) {
    if (i == known) continue;
    const std::optional<TypeEnt>& formal = i < candidate.formal_bases.size() ? candidate.formal_bases[i] : std::nullopt;
    if (!formal || !operands.fits(matcher, i, *formal)) return false;
  }
  return true;
}

template <typename Keep>
void keep_if(std::vector<const OperatorCandidate*>& candidates, Keep keep) {
  std::erase_if(candidates, [&](const OperatorCandidate* candidate) { return !keep(*candidate); });
}

// Whether a return type fits the target's base type.
bool returns(const TypeMatcher& matcher, const OperatorCandidate& candidate, TypeEnt target_base) {
  return matcher.type_can_be_target(candidate.return_base, target_base);
}

// The candidates filed under the base types an operand may have, when those are known and
// none is universal: such an operand fits only a formal of one of them. None otherwise; an
// operand of one type gives its block as it is, several types their blocks merged into
// `merged` in the order of the set.
std::optional<std::span<const FiledOperator>> filed_under_bases(const OperatorFunctions& functions,
                                                                const Operands& operands, std::size_t i,
                                                                std::vector<FiledOperator>& merged) {
  const ExpressionType& type = operands.types[i];
  if (type.as_unambiguous() != nullptr) {
    // `exact` is the operand's base type unless that is universal.
    if (!operands.exact[i]) return std::nullopt;
    return functions.filed_under(i, operands.exact[i]->ent());
  }
  const TypeSet* several = type.as_ambiguous();
  if (several == nullptr) return std::nullopt;
  for (TypeEnt base : *several) {
    if (base.kind().is<Type::Universal>()) return std::nullopt;
  }
  for (TypeEnt base : *several) {
    const std::span<const FiledOperator> filed = functions.filed_under(i, base.ent());
    merged.insert(merged.end(), filed.begin(), filed.end());
  }
  // Back into the order of the set, which the choice keeps.
  std::sort(merged.begin(), merged.end(),
            [](const FiledOperator& a, const FiledOperator& b) { return a.index < b.index; });
  return merged;
}

// The universal type whose actuals a formal of base type `base` takes (universal actuals
// allowed, no universal formal taking other types): that of an integer or real type, or of
// the universal type itself.
std::optional<UniversalType> universal_taken(TypeEnt base) {
  const Type& kind = base.kind();
  if (kind.is<Type::Integer>()) return UniversalType::Integer;
  if (kind.is<Type::Real>()) return UniversalType::Real;
  if (const auto* universal = kind.as<Type::Universal>()) return universal->type;
  return std::nullopt;
}

// Universal operands meet a few sets many times over, and a small set is quickly gone through.
constexpr std::size_t kFewCandidates = 16;

// Reads the candidates that take a universal operand at each position, once.
void read_universal_takers(const OperatorFunctions& functions, std::size_t arity) {
  if (functions.universal_takers_read) return;
  functions.universal_takers_read = true;
  for (std::size_t i = 0; i < arity; ++i) {
    for (std::size_t index = 0; index < functions.candidates.size(); ++index) {
      const std::optional<TypeEnt>& base = functions.candidates[index].formal_bases[i];
      if (const std::optional<UniversalType> takes = universal_taken(*base)) {
        functions.universal_takers[i][*takes == UniversalType::Integer ? 0 : 1].push_back(
            FiledOperator{&base->ent(), static_cast<std::uint32_t>(index)});
      }
    }
  }
}

// The candidates whose formal at `i` takes operand `i` when that is of one universal type
// and the set is large; none otherwise.
std::optional<std::span<const FiledOperator>> universal_takers(const OperatorFunctions& functions,
                                                               const Operands& operands, std::size_t i) {
  if (functions.candidates.size() < kFewCandidates) return std::nullopt;
  const TypeEnt* one = operands.types[i].as_unambiguous();
  if (one == nullptr) return std::nullopt;
  const auto* universal = one->base_type().kind().as<Type::Universal>();
  if (universal == nullptr) return std::nullopt;
  read_universal_takers(functions, operands.types.size());
  return functions.universal_takers[i][universal->type == UniversalType::Integer ? 0 : 1];
}

// The candidates whose formals the operands fit, universal actuals allowed, in order. An
// operand whose possible types are known and not universal fits only the candidates with a
// formal of one of them at its position, so only those are tested; else an operand of one
// universal type fits only those whose formal takes it.
std::vector<const OperatorCandidate*> fitting_operands(const OperatorFunctions& functions, const Operands& operands) {
  const std::vector<ExpressionType>& types = operands.types;
  constexpr TypeMatcher kWithUniversal{true, false};
  const std::vector<OperatorCandidate>& candidates = functions.candidates;
  std::vector<const OperatorCandidate*> left;
  for (std::size_t i = 0; i < types.size() && i < functions.by_formal.size(); ++i) {
    std::vector<FiledOperator> merged;
    const std::optional<std::span<const FiledOperator>> filed = filed_under_bases(functions, operands, i, merged);
    if (!filed) continue;
    left.reserve(filed->size());
    // Filed under one of the operand's base types, each candidate's formal takes the operand.
    for (const FiledOperator& entry : *filed) {
      const OperatorCandidate& candidate = candidates[entry.index];
      if (fits_operands(kWithUniversal, candidate, operands, i)) left.push_back(&candidate);
    }
    return left;
  }
  for (std::size_t i = 0; i < types.size() && i < functions.universal_takers.size(); ++i) {
    const std::optional<std::span<const FiledOperator>> takers = universal_takers(functions, operands, i);
    if (!takers) continue;
    left.reserve(takers->size());
    for (const FiledOperator& entry : *takers) {
      const OperatorCandidate& candidate = candidates[entry.index];
      if (fits_operands(kWithUniversal, candidate, operands, i)) left.push_back(&candidate);
    }
    return left;
  }
  left.reserve(candidates.size());
  for (const OperatorCandidate& c : candidates) {
    if (fits_operands(kWithUniversal, c, operands)) left.push_back(&c);
  }
  return left;
}

// Whether every candidate returns the same base type.
bool one_return_base(const std::vector<const OperatorCandidate*>& candidates) {
  return std::all_of(candidates.begin(), candidates.end(),
                     [&](const OperatorCandidate* c) { return c->return_base == candidates.front()->return_base; });
}

bool returns_base(const std::vector<const OperatorCandidate*>& candidates, TypeEnt base) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](const OperatorCandidate* c) { return c->return_base == base; });
}

// Narrows the candidates down by the operand types and the target; a list of one is taken
// as it is.
ExprResult<OverloadResolution> choose_operator(AnalyzeContext& ctx, std::optional<TypeEnt> target,
                                               const OperatorRef& op, const OperatorFunctions& functions,
                                               const std::vector<ExpressionType>& types,
                                               DiagnosticHandler& diagnostics) {
  constexpr TypeMatcher kWithUniversal{true, false};
  constexpr TypeMatcher kExact{false, false};
  const std::vector<OperatorCandidate>& candidates = functions.candidates;
  std::optional<TypeEnt> target_base;
  if (target) target_base = target->base_type();
  const Operands operands(types);
  std::vector<const OperatorCandidate*> left;
  if (candidates.size() >= 2) {
    left = fitting_operands(functions, operands);
  } else {
    for (const OperatorCandidate& c : candidates) left.push_back(&c);
  }
  if (left.size() >= 2 && target_base) {
    keep_if(left, [&](const OperatorCandidate& c) { return returns(kWithUniversal, c, *target_base); });
  }
  if (left.size() >= 2 && one_return_base(left)) {
    keep_if(left, [&](const OperatorCandidate& c) { return fits_operands(kExact, c, operands); });
  }
  if (left.size() >= 2) {
    if (target_base) {
      keep_if(left, [&](const OperatorCandidate& c) { return returns(kExact, c, *target_base); });
    } else {
      // An operator on universal operands wins over the same operator on an integer or real type.
      bool integer = false;
      bool real = false;
      for (const OperatorCandidate* c : left) {
        integer = integer || c->return_base.kind().is<Type::Integer>();
        real = real || c->return_base.kind().is<Type::Real>();
      }
      const bool universal_integer = integer && returns_base(left, universal_integer_type(ctx));
      const bool universal_real = real && returns_base(left, universal_real_type(ctx));
      keep_if(left, [&](const OperatorCandidate& c) {
        const Type& kind = c.return_base.kind();
        return !(kind.is<Type::Integer>() && universal_integer) && !(kind.is<Type::Real>() && universal_real);
      });
    }
  }
  if (left.empty()) {
    for (const OperatorCandidate& c : candidates) {
      if (fits_operands(kExact, c, operands)) left.push_back(&c);
    }
    if (left.size() != 1) left.clear();
  }
  if (left.empty()) {
    diagnostics.push(no_match(ctx.pos(op.token), op_of(op)));
    return reported();
  }
  if (left.size() == 1) return OverloadResolution::unique(left.front()->ent);
  std::vector<OverloadedEnt> several;
  several.reserve(left.size());
  for (const OperatorCandidate* c : left) several.push_back(c->ent);
  return OverloadResolution::ambiguous(std::move(several));
}

// Whether the choice cannot be trusted: an operand of a type whose full declaration is not
// known here.
bool choice_is_unknown(const std::vector<ExpressionType>& types) {
  for (const ExpressionType& type : types) {
    if (const TypeEnt* t = type.as_unambiguous(); t != nullptr && is_unanalysed_type(*t)) return true;
  }
  return false;
}

// Analyses the operands of a chosen operator against its formals' declared types, from
// operand `first` on. An operand whose type without target is settled (by position) and
// fits its formal is left as it is.
StepResult analyze_operands(AnalyzeContext& ctx, Scope& scope, OverloadedEnt chosen,
                            std::span<WithTokenSpan<Expression>* const> operands, std::size_t first,
                            std::span<const std::optional<TypeEnt>> settled, DiagnosticHandler& diagnostics) {
  const FormalRegion& formals = chosen.signature().formals;
  for (std::size_t i = first; i < operands.size() && i < formals.size(); ++i) {
    const std::optional<TypeEnt> type = formals[i].type_mark();
    if (!type) continue;
    if (i < settled.size() && settled[i] && settled_fits(*settled[i], *type)) continue;
    ZEVRIK_TRY_STEP(
        analyze_expression_with_target(ctx, scope, *type, operands[i]->span, operands[i]->item, diagnostics));
  }
  return step_ok();
}

TypeEnt return_type_of(OverloadedEnt chosen) {
  const std::optional<TypeEnt> type = chosen.return_type();
  if (!type) internal_error("An operator function without return type was chosen");
  return *type;
}

ExpressionType type_of_resolution(const OverloadResolution& resolution) {
  if (const OverloadedEnt* unique = resolution.as_unique()) return ExpressionType::unambiguous(return_type_of(*unique));
  return ExpressionType::ambiguous(return_types_of_functions(*resolution.as_ambiguous()));
}

// The binary nodes of a left-deep chain from `top` down: each node's left operand is the
// next node, until a node whose operator was chosen before or whose left operand is not a
// binary expression.
// Whether the chain from `top` down is `top` alone, as most operator expressions are: then
// no list of its nodes is made.
bool is_single_node(AnalyzeContext& ctx, Expression& top) {
  const auto* binary = std::get_if<BinaryExpression>(&top.value);
  return binary == nullptr || chosen_before(ctx, binary->op) ||
         !std::holds_alternative<BinaryExpression>(binary->left->item.value);
}

std::vector<Expression*> left_spine(AnalyzeContext& ctx, Expression& top) {
  std::vector<Expression*> spine{&top};
  while (auto* binary = std::get_if<BinaryExpression>(&spine.back()->value)) {
    if (chosen_before(ctx, binary->op)) break;
    Expression& next = binary->left->item;
    if (!std::holds_alternative<BinaryExpression>(next.value)) break;
    spine.push_back(&next);
  }
  return spine;
}

// The operand types of one operator node, and which of them are settled.
struct OperandTypes {
  std::vector<ExpressionType> types;
  std::vector<std::optional<TypeEnt>> settled;

  void clear() {
    types.clear();
    settled.clear();
  }
  // Room for both operands at once: growing one by one would allocate twice per list.
  void make_room() {
    if (types.capacity() >= 2) return;
    types.reserve(2);
    settled.reserve(2);
  }
  // Types one operand without target; false, with the error in `error`, when that fails.
  bool add(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Expression>& operand, DiagnosticHandler& diagnostics,
           std::optional<AnalysisError>& error) {
    CountingDiagnostics counted(diagnostics);
    ExprResult<ExpressionType> type = expression_type(ctx, scope, operand.span, operand.item, counted);
    if (!type.ok()) {
      error = std::move(type).error();
      return false;
    }
    make_room();
    settled.push_back(settled_type(type.value(), operand.item, counted.count()));
    types.push_back(std::move(type).value());
    return true;
  }
  // A left operand typed before, by the node below it.
  void add_carried(ExpressionType type) {
    make_room();
    settled.emplace_back();
    types.push_back(std::move(type));
  }
};

// One operator node without target, the type of its left operand given when known. The
// operand types it found are left in `operands`.
ExprResult<ExpressionType> node_type(AnalyzeContext& ctx, Scope& scope, Expression& expression,
                                     std::optional<ExpressionType> left_type, OperandTypes& operands,
                                     DiagnosticHandler& diagnostics) {
  const OperatorNode node = *operator_node(expression);
  operands.clear();
  std::vector<ExpressionType>& types = operands.types;
  if (std::optional<OverloadedEnt> chosen = chosen_before(ctx, *node.op)) {
    return ExpressionType::unambiguous(return_type_of(*chosen));
  }
  ExprResult<const OperatorFunctions*> candidates =
      lookup_operator(ctx, diagnostics, scope, node.op->token, op_of(*node.op), node.arity);
  if (!candidates.ok()) return make_err(std::move(candidates).error());
  for (std::size_t i = 0; i < node.arity; ++i) {
    if (i == 0 && left_type) {
      operands.add_carried(std::move(*left_type));
      continue;
    }
    std::optional<AnalysisError> error;
    if (!operands.add(ctx, scope, *node.operands[i], diagnostics, error)) return make_err(std::move(*error));
  }
  if (choice_is_unknown(types)) return reported();
  ExprResult<OverloadResolution> chosen =
      choose_operator(ctx, std::nullopt, *node.op, *candidates.value(), types, diagnostics);
  if (!chosen.ok()) return make_err(std::move(chosen).error());
  if (const OverloadedEnt* unique = chosen.value().as_unique()) {
    node.op->item.reference.set(unique->id());
    ZEVRIK_TRY_STEP(analyze_operands(ctx, scope, *unique, node.operand_list(), 0, operands.settled, diagnostics));
  }
  return type_of_resolution(chosen.value());
}

// What is left to do at one level of a targeted chain once the levels below are done.
struct Deferred {
  OverloadedEnt chosen;
  OperatorNode node;
  TypeEnt target;
  TokenSpan span;
  const OperandTypes* operands;
};

}  // namespace

ExprResult<const OperatorFunctions*> lookup_operator(AnalyzeContext& ctx, DiagnosticHandler& diagnostics,
                                                    Scope& scope, TokenId token, Operator op, std::size_t arity) {
  auto found = scope.lookup(Designator::operator_symbol(op));
  if (!found.ok()) {
    // Without a usable standard package no operator is defined, which was reported once.
    const bool standard_missing = !ctx.root.universal_types;
    if (found.error().as_conflict() != nullptr || !standard_missing) {
      diagnostics.push(no_declaration(found.error(), ctx.token_access, token));
    }
    return reported();
  }
  const NamedEntities& entities = found.value();
  if (const AnyEnt* single = entities.as_single()) {
    diagnostics.push(Diagnostic(
        ctx.pos(token), fmt::format("Operator symbol cannot denote non-overloaded symbol {}", single->describe()),
        ErrorCode::Internal));
    return reported();
  }
  const OverloadedName& set = *entities.as_overloaded();
  if (arity > 2) internal_error("An operator takes one or two operands");
  OperatorCandidateCache::Entry& entry = ctx.operator_candidates().entries.try_emplace(set.identity()).first->second;
  const OperatorFunctions*& kept = entry.by_arity[arity];
  if (kept == nullptr) {
    const auto make = [&]() {
      OperatorFunctions functions;
      for (const auto& [key, candidate] : set) {
        const Signature& signature = candidate.signature();
        if (!signature.return_type || signature.formals.size() != arity) continue;
        const auto index = static_cast<std::uint32_t>(functions.candidates.size());
        OperatorCandidate& c =
            functions.candidates.emplace_back(OperatorCandidate{candidate, {}, signature.return_type->base_type()});
        for (std::size_t i = 0; i < arity; ++i) {
          c.formal_bases[i] = formal_base_type(signature.formals[i]);
          functions.by_formal[i].push_back(FiledOperator{&c.formal_bases[i]->ent(), index});
        }
      }
      for (std::vector<FiledOperator>& filed : functions.by_formal) std::sort(filed.begin(), filed.end());
      return functions;
    };
    // A shared set is never written once published.
    kept = ctx.root.shared_answers().operator_functions(set, arity, [&]() {
      OperatorFunctions functions = make();
      if (functions.candidates.size() >= kFewCandidates) read_universal_takers(functions, arity);
      return functions;
    });
    if (kept == nullptr) {
      if (!entry.held) entry.held = set;
      kept = &entry.own[arity].emplace(make());
    }
  }
  if (kept->candidates.empty()) {
    diagnostics.push(no_match(ctx.pos(token), op));
    return reported();
  }
  return kept;
}

ExprResult<OverloadResolution> resolve_operator(AnalyzeContext& ctx, Scope& scope, std::optional<TypeEnt> target,
                                                OperatorRef& op, const OperatorFunctions& candidates,
                                                std::span<WithTokenSpan<Expression>* const> operands,
                                                DiagnosticHandler& diagnostics) {
  if (std::optional<OverloadedEnt> chosen = chosen_before(ctx, op)) return OverloadResolution::unique(*chosen);
  OperandTypes typed;
  for (WithTokenSpan<Expression>* operand : operands) {
    std::optional<AnalysisError> error;
    if (!typed.add(ctx, scope, *operand, diagnostics, error)) return make_err(std::move(*error));
  }
  if (choice_is_unknown(typed.types)) return reported();
  ExprResult<OverloadResolution> chosen = choose_operator(ctx, target, op, candidates, typed.types, diagnostics);
  if (!chosen.ok()) return chosen;
  if (const OverloadedEnt* unique = chosen.value().as_unique()) {
    op.item.reference.set(unique->id());
    ZEVRIK_TRY_STEP(analyze_operands(ctx, scope, *unique, operands, 0, typed.settled, diagnostics));
  }
  return chosen;
}

ExprResult<ExpressionType> analyze_operator_expression(AnalyzeContext& ctx, Scope& scope, Expression& expression,
                                                       DiagnosticHandler& diagnostics) {
  OperandTypes types;
  if (is_single_node(ctx, expression)) return node_type(ctx, scope, expression, std::nullopt, types, diagnostics);
  // The deepest node first: each node's type is the next one's left operand type.
  const std::vector<Expression*> spine = left_spine(ctx, expression);
  std::optional<ExpressionType> carried;
  for (std::size_t i = spine.size(); i-- > 0;) {
    ExprResult<ExpressionType> type = node_type(ctx, scope, *spine[i], std::move(carried), types, diagnostics);
    if (!type.ok()) return type;
    carried = std::move(type).value();
  }
  return std::move(*carried);
}

StepResult analyze_operator_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                        Expression& expression, DiagnosticHandler& diagnostics) {
  std::vector<Expression*> chain;
  Expression* top = &expression;
  const std::span<Expression* const> spine =
      is_single_node(ctx, expression) ? std::span<Expression* const>(&top, 1)
                                      : std::span<Expression* const>(chain = left_spine(ctx, expression));
  // The operands of every node below the top, typed without target from the deepest node
  // up; a node chosen on the way keeps its choice. The top's sit apart, so a chain of one
  // node needs no list.
  OperandTypes top_operands;
  std::vector<OperandTypes> below(spine.size() > 1 ? spine.size() : 0);
  const auto operand_types = [&](std::size_t i) -> OperandTypes& { return i == 0 ? top_operands : below[i]; };
  std::optional<ExpressionType> carried;
  for (std::size_t i = spine.size(); i-- > 1;) {
    ExprResult<ExpressionType> type =
        node_type(ctx, scope, *spine[i], std::move(carried), operand_types(i), diagnostics);
    if (!type.ok()) return type.error().is_fatal() ? StepResult(make_err(type.error().circular())) : step_ok();
    carried = std::move(type).value();
  }
  // Then down again with the targets: each node chosen by its target hands its left
  // operand the type of its first formal.
  std::vector<Deferred> deferred;
  TypeEnt level_target = target;
  TokenSpan level_span = span;
  const auto finish = [&]() -> StepResult {
    for (std::size_t i = deferred.size(); i-- > 0;) {
      const Deferred& d = deferred[i];
      ZEVRIK_TRY_STEP(
          analyze_operands(ctx, scope, d.chosen, d.node.operand_list(), 1, d.operands->settled, diagnostics));
      check_type_match(ctx, return_type_of(d.chosen), d.target, d.span, diagnostics);
    }
    return step_ok();
  };
  for (std::size_t i = 0; i < spine.size(); ++i) {
    const OperatorNode node = *operator_node(*spine[i]);
    if (std::optional<OverloadedEnt> chosen = chosen_before(ctx, *node.op)) {
      check_type_match(ctx, return_type_of(*chosen), level_target, level_span, diagnostics);
      break;
    }
    ExprResult<const OperatorFunctions*> candidates =
        lookup_operator(ctx, diagnostics, scope, node.op->token, op_of(*node.op), node.arity);
    if (!candidates.ok()) {
      if (candidates.error().is_fatal()) return make_err(candidates.error().circular());
      break;
    }
    OperandTypes& operands = operand_types(i);
    const std::vector<ExpressionType>& types = operands.types;
    if (i == 0) {
      for (std::size_t k = 0; k < node.arity; ++k) {
        if (k == 0 && carried) {
          operands.add_carried(std::move(*carried));
          continue;
        }
        std::optional<AnalysisError> error;
        if (!operands.add(ctx, scope, *node.operands[k], diagnostics, error)) {
          if (error->is_fatal()) return make_err(error->circular());
          return finish();
        }
      }
    }
    // Below the top, the operand types were found on the way up.
    if (choice_is_unknown(types)) break;
    ExprResult<OverloadResolution> chosen =
        choose_operator(ctx, level_target, *node.op, *candidates.value(), types, diagnostics);
    if (!chosen.ok()) break;
    if (const std::vector<OverloadedEnt>* several = chosen.value().as_ambiguous()) {
      diagnostics.push(ambiguous_use(ctx.pos(node.op->token), op_of(*node.op), *several));
      break;
    }
    const OverloadedEnt unique = *chosen.value().as_unique();
    node.op->item.reference.set(unique.id());
    deferred.push_back(Deferred{unique, node, level_target, level_span, &operands});
    const FormalRegion& formals = unique.signature().formals;
    const std::optional<TypeEnt> left_formal = formals.empty() ? std::nullopt : formals[0].type_mark();
    if (i + 1 < spine.size() && left_formal) {
      level_target = *left_formal;
      level_span = node.operands[0]->span;
      continue;
    }
    if (left_formal) {
      WithTokenSpan<Expression>& left = *node.operands[0];
      const std::optional<TypeEnt>& left_settled = operands.settled.empty() ? std::nullopt : operands.settled[0];
      if (!left_settled || !settled_fits(*left_settled, *left_formal)) {
        ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, *left_formal, left.span, left.item, diagnostics));
      }
    }
    break;
  }
  return finish();
}

Diagnostic ambiguous_use(const SrcPos& pos, Operator op, std::vector<OverloadedEnt> candidates) {
  Diagnostic diagnostic(pos, fmt::format("ambiguous use of {}", Designator::operator_symbol(op).describe()),
                        ErrorCode::AmbiguousCall);
  add_candidates(diagnostic, "might be", std::move(candidates));
  return diagnostic;
}

}  // namespace zevrik
