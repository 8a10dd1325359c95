/// @file sensitivity_list.cpp
/// @brief The reads of a process's statements, the clocked-process test, the two diagnostics
/// and the cache of results per unit.
#include "lint/sensitivity_list.h"

#include <tbb/parallel_for.h>

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>

#include "ast/boxed.h"
#include "ast/search_walker.h"
#include "ast/statements.h"
#include "data/internal_error.h"
#include "named_entity/object.h"
#include "named_entity/overloaded.h"
#include "named_entity/views.h"

namespace zevrik {

namespace {

/// The reference of a simple name or of a selected name's suffix; null for other names.
const Reference* simple_or_selected_reference(const Name& name) {
  if (const auto* designator = name.as_designator()) return &designator->reference;
  if (const auto* selected = name.as_selected()) return &selected->suffix.item.reference;
  return nullptr;
}

// Recognises `clk'event` and calls such as `rising_edge(clk)`. A call is judged by the signature
// of the subprogram it resolves to, one formal and a BOOLEAN result, and not by its name, so a
// user's own edge function counts as well. An unresolved name or one that is not a subprogram is
// no edge test.
bool is_edge_test(const Name& name, const LinkedArenas& arenas, const Designator& boolean) {
  if (const AttributeName* attribute = name.as_attribute()) {
    const SignalAttribute* signal = attribute->attr.item.as_signal();
    return signal != nullptr && *signal == SignalAttribute::Event;
  }
  const CallOrIndexed* call = name.as_call();
  if (call == nullptr) return false;
  const Reference* reference = simple_or_selected_reference(call->name.item);
  if (reference == nullptr || !reference->get()) return false;
  const AnyEnt* ent = find_entity(arenas, *reference->get());
  const auto* overloaded = ent != nullptr ? ent->kind.as<Overloaded>() : nullptr;
  if (overloaded == nullptr) return false;
  const Signature& signature = overloaded->signature();
  // The result type is compared by its designator, not by the identity of the type.
  return signature.formals.size() == 1 && signature.return_type && signature.return_type->designator() == boolean;
}

// What a subprogram body declared in the process refers to: the process reads it when it
// calls the subprogram, so a listed signal named there is not reported as never read.
class LocalSubprogramReads : public SearcherBase {
 public:
  explicit LocalSubprogramReads(ProcessReads& reads) : reads_(reads) {}

  SearchState visit_reference(const TokenAccess&, SearchPos, const Reference& reference) {
    if (const std::optional<EntityId> id = reference.get()) reads_.mark_read(*id);
    // The search goes on after a hit, since one body may name several listed signals.
    return SearchState::NotFinished;
  }

 private:
  ProcessReads& reads_;
};

}  // namespace

// Searches the operands of a condition for an edge test with a stack of its own. In `rst = '0' and
// rising_edge(clk)` the left comparison yields nothing and the call on the right gives true.
// Operators are not evaluated, so a negated edge test counts too, and the arguments of a call are
// not searched.
bool is_clock_edge_condition(const Expression& condition, const LinkedArenas& arenas, const Designator& boolean) {
  std::vector<const Expression*> pending{&condition};
  while (!pending.empty()) {
    const Expression* expression = pending.back();
    pending.pop_back();
    if (const BinaryExpression* binary = expression->as_binary()) {
      pending.push_back(&binary->right->item);
      pending.push_back(&binary->left->item);
    } else if (const UnaryExpression* unary = expression->as_unary()) {
      pending.push_back(&unary->operand->item);
    } else if (const auto* parenthesized = std::get_if<ParenthesizedExpression>(&expression->value)) {
      pending.push_back(&parenthesized->expr->item);
    } else if (const Name* name = expression->as_name()) {
      if (is_edge_test(*name, arenas, boolean)) return true;
    }
  }
  return false;
}

// Signals a and b with the separator ", " give `'a', 'b'`; an empty span gives an empty string.
std::string join_quoted_names(std::span<const AnyEnt* const> signals, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    if (i > 0) text += separator;
    text += fmt::format("'{}'", signals[i]->designator);
  }
  return text;
}

ProcessReads::ProcessReads(const LinkedArenas& arenas, std::unordered_map<EntityId, TokenSpan, FnvHash> listed)
    : entities_(arenas), listed_(std::move(listed)), unread_(listed_) {}

// The items come in the iteration order of `missing_`; `check_statement` sorts them by position
// before it reports them.
std::vector<std::pair<const AnyEnt*, TokenSpan>> ProcessReads::collect_sensitivity_items() const {
  std::vector<std::pair<const AnyEnt*, TokenSpan>> items;
  items.reserve(missing_.size());
  for (const auto& [id, missing] : missing_) items.emplace_back(missing.signal, missing.first_read);
  return items;
}

// The entry for a full tree walk. It handles just the statement of the node at hand, because
// statements nested inside it arrive as nodes of their own.
void ProcessReads::visit_statement(const ConstSearchNode& node) {
  if (node.kind != SearchNodeKind::SequentialStatementDecl) return;
  if (const auto* labeled = node.get<LabeledSequentialStatement>()) read_statement(*labeled);
}

void ProcessReads::read_statements(const TokenAccess& ctx, const SequentialStatements& statements) {
  // Each statement before the statements inside it, in source order. Only the statement
  // parts are followed: the reads are scanned from each statement itself.
  for (const LabeledSequentialStatement& labeled : statements) {
    const auto& value = labeled.statement.item.value;
    if (get_node_if<SequentialBlockStatement>(&value) != nullptr) {
      // Its declarations may hold subprogram bodies, whose statements the full walk meets.
      search_sequential_statement(labeled, ctx, *this);
      // The search above has covered the statements in the block, so following them here as well
      // would read them twice.
      continue;
    }
    // The statement's own expressions come before its branches, so that a signal used in both a
    // condition and a body gets the condition as its first read.
    read_statement(labeled);
    if (const auto* if_statement = get_node_if<IfStatement>(&value)) {
      for (const auto& branch : if_statement->conditionals.branches) read_statements(ctx, branch.value);
      if (if_statement->conditionals.else_value) read_statements(ctx, if_statement->conditionals.else_value->value);
    } else if (const auto* case_statement = get_node_if<CaseStatement>(&value)) {
      for (const auto& alternative : case_statement->alternatives) read_statements(ctx, alternative.value);
    } else if (const auto* loop = get_node_if<LoopStatement>(&value)) {
      read_statements(ctx, loop->statements);
    }
  }
}

// Scans the expressions that belong to this statement itself and leaves nested statements to the
// caller. For an `if` that means the conditions of all branches, and for a loop its iteration
// scheme.
void ProcessReads::read_statement(const LabeledSequentialStatement& statement) {
  const LabeledSequentialStatement* labeled = &statement;
  auto scan = [&](const WithTokenSpan<Expression>& expression) { scan_expression(expression.item, expression.span); };
  auto scan_waveform = [&](const Waveform& waveform) {
    if (const auto* elements = waveform.elements()) {
      for (const WaveformElement& element : *elements) scan(element.value);
    }
  };
  // The right-hand side of an assignment, each value before its condition; never the
  // target or the choices.
  auto scan_right_hand_side = [&](const auto& form, auto&& scan_item) {
    // `scan_item` handles the values, which are expressions for variables and forced signals but
    // waveforms for signal assignments; conditions are plain expressions in both. For `a when c
    // else b` the order is a, c, b, while a selected assignment reads its selector first.
    if (const auto* simple = form.as_simple()) {
      scan_item(*simple);
    } else if (const auto* conditional = form.as_conditional()) {
      for (const auto& branch : conditional->branches) {
        scan_item(branch.value);
        scan(branch.condition);
      }
      if (conditional->else_value) scan_item(conditional->else_value->value);
    } else if (const auto* selected = form.as_selected()) {
      scan(selected->expression);
      for (const auto& alternative : selected->alternatives) scan_item(alternative.value);
    }
  };

  visit_deref(
      [&](const auto& statement) {
        using V = std::remove_cvref_t<decltype(statement)>;
        if constexpr (std::is_same_v<V, VariableAssignment> || std::is_same_v<V, SignalForceAssignment>) {
          // Only the indexes and ranges in the target are reads: `mem(i) <= d` reads i and then d,
          // but not mem.
          scan_target(statement.target.item);
          scan_right_hand_side(statement.right_hand_side, scan);
        } else if constexpr (std::is_same_v<V, SignalAssignment>) {
          scan_target(statement.target.item);
          scan_right_hand_side(statement.right_hand_side, scan_waveform);
        } else if constexpr (std::is_same_v<V, WithTokenSpan<CallOrIndexed>>) {
          // Every actual is a read, whatever the formal's mode; at the whole call.
          for (const AssociationElement& element : statement.item.parameters.items) {
            // An actual that is not an expression has nothing to scan. The procedure's name is not
            // scanned either.
            if (const Expression* actual = element.actual.item.as_expression())
              scan_expression(*actual, statement.span);
          }
        } else if constexpr (std::is_same_v<V, IfStatement>) {
          for (const auto& branch : statement.conditionals.branches) scan(branch.condition);
        } else if constexpr (std::is_same_v<V, CaseStatement>) {
          scan(statement.expression);
        } else if constexpr (std::is_same_v<V, LoopStatement>) {
          // A plain `loop` has no scheme and so reads nothing itself.
          if (!statement.iteration_scheme) return;
          if (const auto* w = std::get_if<IterationScheme::While>(&statement.iteration_scheme->value)) {
            scan(w->condition);
          } else {
            scan_discrete_range(std::get<IterationScheme::For>(statement.iteration_scheme->value).range);
          }
        } else if constexpr (std::is_same_v<V, NextStatement> || std::is_same_v<V, ExitStatement>) {
          if (statement.condition) scan(*statement.condition);
        } else if constexpr (std::is_same_v<V, ReturnStatement>) {
          if (statement.expression) scan(*statement.expression);
        } else if constexpr (std::is_same_v<V, AssertStatement>) {
          scan(statement.condition);
        } else if constexpr (std::is_same_v<V, ReportStatement>) {
          scan(statement.report);
        }
        // wait, release and null read nothing.
      },
      labeled->statement.item.value);
}

// Puts one expression on the work stack and empties the stack before returning, so successive
// calls record their reads in call order. `pos` matters only if the expression is itself a name;
// operands carry their own spans. For a call `p(a)` the read of a is placed at the span passed in,
// but for `p(a + b)` at a and b themselves.
void ProcessReads::scan_expression(const Expression& expression, TokenSpan pos) {
  work_.push_back(ExpressionScan{&expression, pos});
  drain();
}

// Records what is read in order to locate the assigned object, and never the object itself. For
// the target `mem(i)(n downto 0)` the walk starts at the slice, scans n and 0, steps to the
// indexed name, scans i, and stops at mem.
void ProcessReads::scan_target(const Target& target) {
  // The parts of the target still to walk down to their objects; aggregate targets nest, so
  // the walk keeps its own stack.
  std::vector<const Name*> names;
  std::vector<const Expression*> elements;
  const auto push_elements = [&](const Aggregate& aggregate) {
    // Pushed in reverse so that the elements are popped in source order.
    for (auto it = aggregate.rbegin(); it != aggregate.rend(); ++it) {
      const ElementAssociation& element = it->item;
      elements.push_back(element.as_named() != nullptr ? &element.as_named()->expr.item
                                                       : &element.as_positional()->item);
    }
  };
  if (const Name* name = target.as_name()) names.push_back(name);
  if (const Aggregate* aggregate = target.as_aggregate()) push_elements(*aggregate);
  while (!names.empty() || !elements.empty()) {
    // A pending name is finished before the next aggregate element is taken, which keeps the order
    // of elements.
    if (names.empty()) {
      const Expression* value = elements.back();
      elements.pop_back();
      while (const auto* parenthesized = std::get_if<ParenthesizedExpression>(&value->value)) {
        value = &parenthesized->expr->item;
      }
      // An element that is neither a name nor a nested aggregate adds nothing to either stack.
      if (const Name* name = value->as_name()) names.push_back(name);
      if (const auto* inner = std::get_if<Aggregate>(&value->value)) push_elements(*inner);
      continue;
    }
    const Name* name = names.back();
    names.pop_back();
    // Down the prefixes: the indexes and slice ranges on the way are read.
    while (name != nullptr) {
      const Name* prefix = nullptr;
      if (const auto* indexed = std::get_if<std::unique_ptr<CallOrIndexed>>(&name->value)) {
        for (const AssociationElement& element : (*indexed)->parameters.items) {
          if (const Expression* actual = element.actual.item.as_expression()) {
            scan_expression(*actual, element.actual.span);
          }
        }
        prefix = &(*indexed)->name.item;
      } else if (const auto* slice = std::get_if<SliceName>(&name->value)) {
        scan_discrete_range(*slice->range);
        prefix = &slice->prefix->item;
      } else if (const auto* selected = name->as_selected()) {
        prefix = &selected->prefix.item;
      }
      // A kind of name without a prefix handled above leaves null here, which ends the descent.
      name = prefix;
    }
  }
}

// Handles both forms of a range: two bounds, scanned left to right, or an attribute such as
// `x'range`. For the latter `push_attribute` may push nothing, and the drain then ends at once.
void ProcessReads::scan_range(const RangeExpression& range) {
  if (const RangeConstraint* constraint = range.as_range()) {
    scan_expression(constraint->left_expr->item, constraint->left_expr->span);
    scan_expression(constraint->right_expr->item, constraint->right_expr->span);
  } else {
    push_attribute(*range.as_attribute());
    drain();
  }
}

void ProcessReads::scan_discrete_range(const DiscreteRange& range) {
  if (const DiscreteSubtype* subtype = range.as_discrete()) {
    // The type mark takes the same path as any other name; `record` does not report it, as a type
    // is not a signal. Draining before the range is scanned keeps source order.
    work_.push_back(NameScan{&subtype->type_mark.item, subtype->type_mark.span, false});
    drain();
    if (subtype->range) scan_range(*subtype->range);
  } else {
    scan_range(*range.as_range());
  }
}

// Only pushes work and leaves the draining to the caller, since it is also reached from `step`
// while `drain` is already running. `scan_range` therefore drains after calling it.
void ProcessReads::push_attribute(const AttributeName& attribute) {
  // Only 'image and user-defined attributes read the value of their prefix; 'event,
  // 'last_value, 'length, 'range and the like do not.
  const AttributeDesignator& designator = attribute.attr.item;
  const PlainAttribute* plain = designator.as_plain();
  if (designator.as_ident() == nullptr && !(plain != nullptr && *plain == PlainAttribute::Image)) return;
  // The argument goes in first so that the prefix is popped before it. In `integer'image(s)` the
  // argument s is the read that counts.
  if (attribute.expr) work_.push_back(ExpressionScan{&attribute.expr->item, attribute.expr->span});
  work_.push_back(NameScan{&attribute.name.item, attribute.name.span, false});
}

void ProcessReads::drain() {
  // Children are pushed last to first, so reads are met in source order.
  while (!work_.empty()) {
    // The entry is copied out before the pop because the steps push onto the same vector, which
    // could leave a reference into it dangling.
    Work work = work_.back();
    work_.pop_back();
    if (const auto* expression = std::get_if<ExpressionScan>(&work)) {
      step(*expression);
    } else if (const auto* name = std::get_if<NameScan>(&work)) {
      step(*name);
    } else {
      const Record& entry = std::get<Record>(work);
      record(*entry.reference, entry.pos, entry.prefix_only);
    }
  }
}

// Replaces one expression by its direct children, so nesting depth uses the work stack and not the
// call stack. For `a + b * c` it pushes the product and then a; a is popped first, and the reads
// come out as a, b, c.
void ProcessReads::step(const ExpressionScan& scan) {
  std::visit(
      [&](const auto& v) {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, BinaryExpression>) {
          work_.push_back(ExpressionScan{&v.right->item, v.right->span});
          work_.push_back(ExpressionScan{&v.left->item, v.left->span});
        } else if constexpr (std::is_same_v<V, UnaryExpression>) {
          work_.push_back(ExpressionScan{&v.operand->item, v.operand->span});
        } else if constexpr (std::is_same_v<V, ParenthesizedExpression>) {
          work_.push_back(ExpressionScan{&v.expr->item, v.expr->span});
        } else if constexpr (std::is_same_v<V, std::unique_ptr<QualifiedExpression>>) {
          work_.push_back(ExpressionScan{&v->expr.item, v->expr.span});
        } else if constexpr (std::is_same_v<V, Aggregate>) {
          for (auto it = v.rbegin(); it != v.rend(); ++it) {
            const ElementAssociation& element = it->item;
            const WithTokenSpan<Expression>& value =
                element.as_named() != nullptr ? element.as_named()->expr : *element.as_positional();
            work_.push_back(ExpressionScan{&value.item, value.span});
          }
        } else if constexpr (std::is_same_v<V, std::unique_ptr<WithTokenSpan<Allocator>>>) {
          // `new t'(x)` reads x, whereas an allocator without a qualified expression reads
          // nothing.
          if (const auto* qualified = std::get_if<QualifiedExpression>(&v->item.value)) {
            work_.push_back(ExpressionScan{&qualified->expr.item, qualified->expr.span});
          }
        } else if constexpr (std::is_same_v<V, Name>) {
          // A name inside an expression has no span of its own here, so it inherits the position
          // of the scan.
          work_.push_back(NameScan{&v, scan.pos, false});
        }
        // Literals read nothing.
      },
      scan.expression->value);
}

// Takes one layer off a name. `prefix_only` travels down with the part that leads to the object,
// while index and call arguments start afresh as expressions. In `rec(i).f` the signal rec is thus
// only marked as read, but i can still be reported as missing.
void ProcessReads::step(const NameScan& scan) {
  std::visit(
      [&](const auto& v) {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, WithRef<Designator>>) {
          record(v.reference, scan.pos, scan.prefix_only);
        } else if constexpr (std::is_same_v<V, std::unique_ptr<SelectedName>>) {
          // The prefix of a selected name (a record signal whose element is read) is never
          // missing from the list, only read.
          work_.push_back(Record{&v->suffix.item.reference, scan.pos, scan.prefix_only});
          // Pushed after the suffix so that it is met first. For `pkg.sig` the suffix is the
          // signal and keeps the flag of the whole name, so it can be reported as missing; the
          // flag set here applies to `pkg` alone.
          work_.push_back(NameScan{&v->prefix.item, v->prefix.span, true});
        } else if constexpr (std::is_same_v<V, SelectedAllName> || std::is_same_v<V, SliceName>) {
          work_.push_back(NameScan{&v.prefix->item, v.prefix->span, scan.prefix_only});
        } else if constexpr (std::is_same_v<V, std::unique_ptr<CallOrIndexed>>) {
          const auto& items = v->parameters.items;
          for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (const Expression* actual = it->actual.item.as_expression()) {
              work_.push_back(ExpressionScan{actual, it->actual.span});
            }
          }
          // Calls and indexed names share this node, so the name is scanned in both cases. A
          // function's name is dropped in `record`, since it is not a signal object.
          work_.push_back(NameScan{&v->name.item, v->name.span, scan.prefix_only});
        } else if constexpr (std::is_same_v<V, std::unique_ptr<AttributeName>>) {
          push_attribute(*v);
        }
        // External names read nothing the lint can follow.
      },
      scan.name->value);
}

// The single point where a scanned name becomes a read. It first takes the entity off the unread
// list, then notes it as missing if it is a signal that is neither listed nor a mere prefix. An
// unresolved reference is ignored, and one whose entity cannot be found is never reported as
// missing.
void ProcessReads::record(const Reference& reference, TokenSpan pos, bool prefix_only) {
  const std::optional<EntityId> id = reference.get();
  if (!id) return;
  unread_.erase(*id);
  const AnyEnt* ent = entities_.find(*id);
  const auto* object = ent != nullptr ? ent->kind.as<Object>() : nullptr;
  if (object == nullptr || object->object_class != ObjectClass::Signal) return;
  if (listed_.contains(*id) || prefix_only) return;
  // An existing entry is left as it is, so the position kept is that of the first read. This
  // depends on the scans running in source order.
  missing_.try_emplace(*id, Missing{ent, pos});
}

SensitivityListChecker::SensitivityListChecker(const DesignRoot& root, const LinkedArenas& arenas)
    : arenas_(arenas), boolean_(root.symbols()->insert_utf8("BOOLEAN")) {}

// The entry for a full tree walk: nodes other than concurrent statements are passed over, and the
// rest go through the same check as in `check_unit`.
void SensitivityListChecker::check_process(const TokenAccess& ctx, const ConstSearchNode& node) {
  if (node.kind != SearchNodeKind::ConcurrentStatementDecl) return;
  if (const auto* labeled = node.get<LabeledConcurrentStatement>()) check_statement(ctx, *labeled);
}

// Picks the statement part of an entity or an architecture. Other units leave the pointer null and
// are not checked. A unit that is not primary is taken to be secondary without a test.
void SensitivityListChecker::check_unit(const TokenAccess& ctx, const AnyDesignUnit& unit) {
  const ConcurrentStatements* statements = nullptr;
  if (const AnyPrimaryUnit* primary = unit.as_primary()) {
    if (const auto* entity = std::get_if<EntityDeclaration>(&primary->value)) statements = &entity->statements;
  } else if (const auto* architecture = std::get_if<ArchitectureBody>(&unit.as_secondary()->value)) {
    statements = &architecture->statements;
  }
  if (statements != nullptr) check_statements(ctx, *statements);
}

void SensitivityListChecker::check_statements(const TokenAccess& ctx, const ConcurrentStatements& statements) {
  // Processes stand only in statement parts: the walk goes down blocks and generate bodies in
  // source order and skips every expression, declaration and process body on the way.
  for (const LabeledConcurrentStatement& labeled : statements) {
    const auto& value = labeled.statement.item.value;
    if (const auto* block = get_node_if<BlockStatement>(&value)) {
      check_statements(ctx, block->statements);
    } else if (const auto* for_generate = get_node_if<ForGenerateStatement>(&value)) {
      check_statements(ctx, for_generate->body.statements);
    } else if (const auto* if_generate = get_node_if<IfGenerateStatement>(&value)) {
      for (const auto& branch : if_generate->conditionals.branches) check_statements(ctx, branch.value.statements);
      if (if_generate->conditionals.else_value) {
        check_statements(ctx, if_generate->conditionals.else_value->value.statements);
      }
    } else if (const auto* case_generate = get_node_if<CaseGenerateStatement>(&value)) {
      for (const auto& alternative : case_generate->sels.alternatives) {
        check_statements(ctx, alternative.value.statements);
      }
    } else {
      // Instantiations, concurrent assignments and the like arrive here too; `check_statement`
      // returns at once for anything but a process.
      check_statement(ctx, labeled);
    }
  }
}

// Checks one process in three steps: decide whether it is subject to the check, gather its reads,
// then report. A process without a list, or whose list gives no names as with `process (all)`, is
// left alone. All missing signals share one diagnostic, whereas each listed signal that is never
// read gets its own.
void SensitivityListChecker::check_statement(const TokenAccess& ctx, const LabeledConcurrentStatement& labeled) {
  const ProcessStatement* process = get_node_if<ProcessStatement>(&labeled.statement.item.value);
  if (process == nullptr || !process->sensitivity_list) return;
  const std::vector<WithTokenSpan<Name>>* names = process->sensitivity_list->item.names();
  if (names == nullptr) return;

  // A clocked process reads its data on the edge only: its list holds the clock (and a reset).
  for (const LabeledSequentialStatement& statement : process->statements) {
    // Only `if` statements directly in the process body are considered; an edge test nested deeper
    // does not make the process clocked.
    const IfStatement* if_statement = get_node_if<IfStatement>(&statement.statement.item.value);
    if (if_statement == nullptr) continue;
    const auto& branches = if_statement->conditionals.branches;
    // The edge may follow a reset branch, and further branches may follow the edge.
    for (const auto& branch : branches) {
      // One edge test exempts the whole process from both diagnostics.
      if (is_clock_edge_condition(branch.condition.item, arenas_, boolean_)) return;
    }
  }

  std::unordered_map<EntityId, TokenSpan, FnvHash> listed;
  for (const WithTokenSpan<Name>& name : *names) {
    // A name that did not resolve is left out, so it cannot be reported as never read. A signal
    // listed twice, as in `(a, b, a)`, keeps the span of its last mention and yields at most one
    // finding.
    if (std::optional<EntityId> id = name.item.suffix_reference()) listed.insert_or_assign(*id, name.span);
  }
  ProcessReads reads(arenas_, std::move(listed));
  reads.read_statements(ctx, process->statements);
  // Runs after the statements because it only serves to clear listed signals that are still
  // unread. With none left, the walk through the subprogram bodies is saved.
  if (!reads.unread().empty()) {
    LocalSubprogramReads local(reads);
    for (const WithTokenSpan<Declaration>& declaration : process->declarations) {
      if (std::holds_alternative<std::unique_ptr<SubprogramBody>>(declaration.item.value)) {
        walk_declaration(declaration, ctx, local);
      }
    }
  }

  std::vector<std::pair<const AnyEnt*, TokenSpan>> missing = reads.collect_sensitivity_items();
  if (!missing.empty()) {
    std::vector<std::pair<SrcPos, const AnyEnt*>> sorted;
    sorted.reserve(missing.size());
    for (const auto& [signal, span] : missing) sorted.emplace_back(ctx.get_span(span), signal);
    // Orders the signals by where they are first read. Two can share a position, as in the call
    // `p(a, b)`, where both are placed at the whole call; the entity id then decides, so that the
    // order does not depend on the container.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      const auto order = a.first <=> b.first;
      return order != 0 ? std::is_lt(order) : a.second->id < b.second->id;
    });
    std::vector<const AnyEnt*> signals;
    signals.reserve(sorted.size());
    for (const auto& entry : sorted) signals.push_back(entry.second);
    const bool one = signals.size() == 1;
    // Placed at the first token of the process, since the fault concerns its whole list. One
    // signal gives "The signal 'a' is not read in the sensitivity list", two give "Signals 'a',
    // 'b' are not read in the sensitivity list".
    Diagnostic diagnostic(ctx.get_pos(process->span.start_token),
                          fmt::format("{} {} {} not read in the sensitivity list", one ? "The signal" : "Signals",
                                      join_quoted_names(signals, ", "), one ? "is" : "are"),
                          ErrorCode::MissingInSensitivityList);
    for (const auto& [pos, signal] : sorted) {
      diagnostic.add_related(pos, fmt::format("signal '{}' first read here", signal->designator));
    }
    diagnostics_.push_back(std::move(diagnostic));
  }

  // The unread entries of a hash map, by their place in the list.
  std::vector<TokenSpan> unread;
  unread.reserve(reads.unread().size());
  for (const auto& [id, span] : reads.unread()) unread.push_back(span);
  std::sort(unread.begin(), unread.end(),
            [](const TokenSpan& a, const TokenSpan& b) { return a.start_token < b.start_token; });
  for (const TokenSpan& span : unread) {
    diagnostics_.emplace_back(ctx.get_span(span), "Signal is never read in the process",
                              ErrorCode::SuperfluousInSensitivityList);
  }
}

namespace {

// A kind is either primary or secondary, so the second access relies on the first test having
// failed.
bool holds_statements(const AnyKind& kind) {
  if (const auto* primary = std::get_if<PrimaryKind>(&kind)) return *primary == PrimaryKind::Entity;
  return std::get<SecondaryKind>(kind) == SecondaryKind::Architecture;
}

// The findings of one unit's processes.
std::vector<Diagnostic> check_unit(const DesignRoot& root, const AnyDesignUnit& tree, const TokenAccess& tokens,
                                   const LinkedArenas& arenas) {
  // A checker of its own for each unit keeps the diagnostics of units searched in parallel apart.
  SensitivityListChecker checker(root, arenas);
  checker.check_unit(tokens, tree);
  return checker.take_diagnostics();
}

}  // namespace

// Checks a unit while its tree is at hand and stores the findings in `checked_`, from which the
// next `lint` takes them without another search. Units that hold no statements or whose library is
// not reported leave nothing there.
void SensitivityListLint::check_analysed_unit(const DesignRoot& root, const LibraryConfigs& libraries,
                                              const LibraryUnit& unit, const AnyDesignUnit& tree,
                                              const TokenAccess& tokens, const LinkedArenas& arenas) {
  const UnitId& id = unit.unit_id();
  if (!holds_statements(id.kind) || !reports_library(libraries, id.library_name)) return;
  std::vector<Diagnostic> found = check_unit(root, tree, tokens, arenas);
  // Locked only after the search, so that calls for different units can search at the same time
  // and wait just for the insertion.
  const std::lock_guard hold(checked_lock_);
  // Findings from an earlier analysis of the same unit are replaced.
  checked_.insert_or_assign(LibraryUnitKey{id.library_name, id.key}, std::move(found));
}

// Brings the cache up to date and then reports all of it. Entries of analysed and vanished units
// go first; fresh results come from `checked_` where present and from a parallel search otherwise.
// Units that were not analysed again keep their cached findings, which are reported on every run.
void SensitivityListLint::lint(const DesignRoot& root, const LibraryConfigs& libraries,
                               std::span<const UnitId> analyzed, DiagnosticHandler& diagnostics) {
  for (const UnitId& id : analyzed) cache_.erase(LibraryUnitKey{id.library_name, id.key});
  // Drops units that no longer exist in the root, or whose library is gone.
  std::erase_if(cache_, [&](const auto& entry) {
    const Library* library = root.get_library(entry.first.library_name);
    return library == nullptr || library->get_unit(entry.first.key) == nullptr;
  });

  // The units to search, gathered first, then searched in parallel: each search only reads
  // its unit. Libraries whose findings are never reported are not searched.
  std::vector<std::pair<LibraryUnitKey, const LibraryUnit*>> units;
  for (const UnitId& id : analyzed) {
    const Library* library = root.get_library(id.library_name);
    if (library == nullptr || !reports_library(libraries, id.library_name)) continue;
    LibraryUnitKey key{id.library_name, id.key};
    // Only entities and architectures hold statements: searching a package for processes
    // would only walk its whole tree.
    if (!holds_statements(id.kind)) {
      // An empty result stands for a unit that was considered and has no findings.
      cache_.insert_or_assign(std::move(key), std::vector<Diagnostic>{});
      continue;
    }
    // Every analysed unit was erased from the cache above, so a hit here means that the id has
    // already been handled in this loop.
    if (cache_.contains(key)) continue;
    if (auto checked = checked_.find(key); checked != checked_.end()) {
      cache_.emplace(std::move(key), std::move(checked->second));
      continue;
    }
    const LibraryUnit* unit = library->get_unit(id.key);
    if (unit == nullptr) continue;
    units.emplace_back(std::move(key), unit);
  }
  // Whatever was not taken belongs to this round and must not be mistaken for fresh findings in
  // the next one.
  checked_.clear();
  // Sized before the loop so that each task writes to its own slot without a lock. The cache
  // itself is filled afterwards on one thread.
  std::vector<std::vector<Diagnostic>> results(units.size());
  tbb::parallel_for(std::size_t{0}, units.size(), [&](std::size_t n) {
    const LibraryUnit& unit = *units[n].second;
    // The read guard is held through the search, because the tree passed on belongs to it. A unit
    // without an analysis result breaks the precondition checked next.
    UnitReadGuard guard = unit.lock().read();
    check(guard.result().has_value(), "Expected analysis to have already been done");
    results[n] = check_unit(root, guard.unit(), unit.token_access(), root.arenas);
  });
  for (std::size_t n = 0; n < units.size(); ++n) cache_.emplace(std::move(units[n].first), std::move(results[n]));

  // The cache is a hash map: the report follows the root's report order instead.
  for (const std::unique_ptr<Library>& library : root.libraries()) {
    // Asked again because the cache can hold entries from earlier runs, and the configuration
    // passed to this run decides what is shown.
    if (!reports_library(libraries, library->name())) continue;
    for (const UnitId& id : collect_units_in_report_order(*library)) {
      auto found = cache_.find(LibraryUnitKey{id.library_name, id.key});
      if (found == cache_.end()) continue;
      for (const Diagnostic& diagnostic : found->second) diagnostics.push(diagnostic);
    }
  }
}

}  // namespace zevrik
