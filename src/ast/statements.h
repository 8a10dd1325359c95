/// @file statements.h
/// @brief Concurrent and sequential statements with their waveforms, targets and right-hand sides.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ast/boxed.h"
#include "ast/declarations.h"
#include "ast/expression.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

struct LabeledConcurrentStatement;
struct LabeledSequentialStatement;

// ---------------------------------------------------------------------------------------
// Conditional and selected forms (each used with the item types named at its uses)

/// condition and the value chosen when it holds.
template <typename T>
struct ConditionalBranch {
  WithTokenSpan<Expression> condition;
  T value;
};

/// The value after the final else, with the else token.
template <typename T>
struct ElseValue {
  T value;
  TokenId else_token = 0;
};

/// value when c1 else value when c2 else value; also the branches of if statements and if
/// generates. There is at least one branch.
template <typename T>
struct ConditionalValues {
  std::vector<ConditionalBranch<T>> branches;
  std::optional<ElseValue<T>> else_value;
};

/// when choices => value; the span runs from the first token after when to the value's
/// last token (to the arrow when the value is empty). There is at least one choice.
template <typename T>
struct ChoiceAlternative {
  std::vector<WithTokenSpan<Choice>> choices;
  T value;
  TokenSpan span;
};

/// with expression select ...; also case statements' selector with their alternatives.
template <typename T>
struct SelectedValues {
  WithTokenSpan<Expression> expression;
  std::vector<ChoiceAlternative<T>> alternatives;
  /// Written select ? (choices compared with ?=).
  bool matching = false;
};

/// The right-hand side of an assignment: Simple, Conditional or Selected, in this order.
template <typename T>
struct AssignmentForm {
  std::variant<T, ConditionalValues<T>, SelectedValues<T>> value;

  AssignmentForm() = default;
  // Taken as rvalues: a form passed by value would move once more on its way in.
  AssignmentForm(T&& simple) : value(std::move(simple)) {}
  AssignmentForm(ConditionalValues<T>&& conditional) : value(std::move(conditional)) {}
  AssignmentForm(SelectedValues<T>&& selected) : value(std::move(selected)) {}

  const T* as_simple() const { return std::get_if<T>(&value); }
  const ConditionalValues<T>* as_conditional() const { return std::get_if<ConditionalValues<T>>(&value); }
  const SelectedValues<T>* as_selected() const { return std::get_if<SelectedValues<T>>(&value); }
};

/// The names the walk and statement Parts of the syntax tree also use for these records.
template <typename T>
using Conditional = ConditionalBranch<T>;
template <typename T>
using Conditionals = ConditionalValues<T>;
template <typename T>
using Alternative = ChoiceAlternative<T>;
template <typename T>
using Selection = SelectedValues<T>;
template <typename T>
using AssignmentRightHand = AssignmentForm<T>;

// ---------------------------------------------------------------------------------------
// Waveforms, delay mechanisms and targets

/// value [after time]
struct WaveformElement {
  WithTokenSpan<Expression> value;
  std::optional<WithTokenSpan<Expression>> after;
};

/// A waveform: Elements (at least one) or Unaffected, in this order.
struct Waveform {
  struct Unaffected {
    TokenId token = 0;
  };
  std::variant<std::vector<WaveformElement>, Unaffected> value;

  Waveform() = default;
  Waveform(std::vector<WaveformElement> elements) : value(std::move(elements)) {}
  Waveform(Unaffected u) : value(u) {}

  const std::vector<WaveformElement>* elements() const { return std::get_if<std::vector<WaveformElement>>(&value); }
  bool is_unaffected() const { return std::holds_alternative<Unaffected>(value); }
};

/// transport, or [reject time] inertial, in this order. Stored with its span: the keyword
/// alone, or reject to inertial.
struct DelayMechanism {
  struct Transport {};
  struct Inertial {
    std::optional<WithTokenSpan<Expression>> reject;
  };
  std::variant<Transport, Inertial> value;

  DelayMechanism() = default;
  DelayMechanism(Transport t) : value(t) {}
  DelayMechanism(Inertial i) : value(std::move(i)) {}
};

/// The target of an assignment: a name or an aggregate, in this order.
struct Target {
  std::variant<Name, Aggregate> value;

  Target() = default;
  // Taken as rvalues: a target passed by value would move once more on its way in.
  Target(Name&& name) : value(std::move(name)) {}
  Target(Aggregate&& aggregate) : value(std::move(aggregate)) {}

  const Name* as_name() const { return std::get_if<Name>(&value); }
  const Aggregate* as_aggregate() const { return std::get_if<Aggregate>(&value); }
};

/// force in / force out, release in / release out.
enum class ForceMode : std::uint8_t { In, Out };

/// The statements of a process, subprogram body or branch, in source order.
using SequentialStatements = std::vector<LabeledSequentialStatement>;
/// The statements of an architecture, entity, block or generate body, in source order.
using ConcurrentStatements = std::vector<LabeledConcurrentStatement>;

// ---------------------------------------------------------------------------------------
// Sequential statements

/// wait [on names] [until condition] [for timeout];
struct WaitStatement {
  std::optional<std::vector<WithTokenSpan<Name>>> sensitivity_clause;
  std::optional<WithTokenSpan<Expression>> condition_clause;
  std::optional<WithTokenSpan<Expression>> timeout_clause;
};

/// assert condition [report r] [severity s]; shared with the concurrent assert.
struct AssertStatement {
  WithTokenSpan<Expression> condition;
  std::optional<WithTokenSpan<Expression>> report;
  std::optional<WithTokenSpan<Expression>> severity;
};

/// report r [severity s];
struct ReportStatement {
  WithTokenSpan<Expression> report;
  std::optional<WithTokenSpan<Expression>> severity;
};

/// target := right-hand side;
struct VariableAssignment {
  WithTokenSpan<Target> target;
  AssignmentForm<WithTokenSpan<Expression>> right_hand_side;
};

/// target <= [delay] waveforms;
struct SignalAssignment {
  WithTokenSpan<Target> target;
  std::optional<WithTokenSpan<DelayMechanism>> delay_mechanism;
  AssignmentForm<Waveform> right_hand_side;
};

/// target <= force [in | out] right-hand side;
struct SignalForceAssignment {
  WithTokenSpan<Target> target;
  std::optional<ForceMode> force_mode;
  AssignmentForm<WithTokenSpan<Expression>> right_hand_side;
};

/// target <= release [in | out];
struct SignalReleaseAssignment {
  WithTokenSpan<Target> target;
  std::optional<ForceMode> force_mode;
  TokenSpan span;
};

/// if ... elsif ... else ... end if [label];
struct IfStatement {
  ConditionalValues<SequentialStatements> conditionals;
  /// The label repeated after end, when it matches.
  std::optional<TokenId> end_label_pos;
};

/// case [?] expression is alternatives end case [?] [label];
struct CaseStatement {
  /// Written case ? ... end case ?.
  bool matching = false;
  WithTokenSpan<Expression> expression;
  std::vector<ChoiceAlternative<SequentialStatements>> alternatives;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
};

/// while condition, or for parameter in range, in this order.
struct IterationScheme {
  struct While {
    WithTokenSpan<Expression> condition;
  };
  struct For {
    WithDecl<Ident> parameter;
    DiscreteRange range;
  };
  std::variant<While, For> value;

  IterationScheme() = default;
  IterationScheme(While w) : value(std::move(w)) {}
  IterationScheme(For f) : value(std::move(f)) {}
};

/// [scheme] loop statements end loop [label];
struct LoopStatement {
  /// Absent for a bare loop.
  std::optional<IterationScheme> iteration_scheme;
  SequentialStatements statements;
  TokenId loop_token = 0;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
};

/// next [label] [when condition];
struct NextStatement {
  /// Resolves to the loop's label entity.
  std::optional<WithRef<Ident>> loop_label;
  std::optional<WithTokenSpan<Expression>> condition;
};

/// exit [label] [when condition];
struct ExitStatement {
  std::optional<WithRef<Ident>> loop_label;
  std::optional<WithTokenSpan<Expression>> condition;
};

/// return [expression [when condition else expression ...]];
struct ReturnStatement {
  std::optional<WithTokenSpan<Expression>> expression;
  /// The rest of a conditional value (VHDL-2019).
  std::vector<ConditionalElse> else_values = {};
};

/// null;
struct NullStatement {};

/// block [is] declarations begin statements end [block] [label]; inside a process or a
/// subprogram (VHDL-2019).
struct SequentialBlockStatement {
  std::optional<TokenId> is_token;
  DeclarativePart declarations;
  /// Absent only in a block that a syntax error ended early.
  std::optional<TokenId> begin_token;
  SequentialStatements statements;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
};

/// A sequential statement. Variants in order: Wait, Assert, Report, VariableAssignment,
/// SignalAssignment, SignalForceAssignment, SignalReleaseAssignment, ProcedureCall, If, Case,
/// Loop, Next, Exit, Return, Null, Block.
struct SequentialStatement {
  // Boxed: the alternatives above 120 bytes, so that the calls, ifs, cases and loop exits
  // of a statement list keep small slots.
  using Variant =
      std::variant<std::unique_ptr<WaitStatement>, std::unique_ptr<AssertStatement>, ReportStatement,
                   std::unique_ptr<VariableAssignment>, std::unique_ptr<SignalAssignment>,
                   std::unique_ptr<SignalForceAssignment>, SignalReleaseAssignment, WithTokenSpan<CallOrIndexed>,
                   IfStatement, CaseStatement, std::unique_ptr<LoopStatement>, NextStatement, ExitStatement,
                   ReturnStatement, NullStatement, std::unique_ptr<SequentialBlockStatement>>;
  Variant value;

  /// An empty wait statement, as the unboxed variant's default was.
  SequentialStatement();
  /// From a node (boxed here when the variant boxes it) or from a box.
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, SequentialStatement> &&
             (std::is_constructible_v<Variant, T &&> || is_boxed_in_v<Variant, std::remove_cvref_t<T>>))
  SequentialStatement(T&& statement) : value(make_node_variant<Variant>(std::forward<T>(statement))) {}
};

/// A sequential statement with its optional label. The label's declaration slot exists also
/// for an unlabelled statement; the span runs from the first token after the label's colon
/// to the statement's last token.
struct LabeledSequentialStatement {
  std::optional<Ident> label;
  Reference decl;
  WithTokenSpan<SequentialStatement> statement;
};

/// The name the statement parsers use for a labelled sequential statement.
using SequentialStatementItem = LabeledSequentialStatement;

// ---------------------------------------------------------------------------------------
// Concurrent statements

/// [postponed] call;
struct ConcurrentProcedureCall {
  bool postponed = false;
  /// A call written without parentheses has an empty parameter list.
  WithTokenSpan<CallOrIndexed> call;
};

/// The generics and ports of a block, each at most once.
struct BlockHeader {
  std::optional<InterfaceList> generic_clause;
  std::optional<MapAspect> generic_map;
  std::optional<InterfaceList> port_clause;
  std::optional<MapAspect> port_map;
};

/// block [(guard)] [is] header declarations begin statements end block [label];
struct BlockStatement {
  std::optional<WithTokenSpan<Expression>> guard_condition;
  BlockHeader header;
  std::optional<TokenId> is_token;
  DeclarativePart declarations;
  TokenId begin_token = 0;
  ConcurrentStatements statements;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
  /// From block to the semicolon.
  TokenSpan span;
};

/// process (all) or process (names); stored with the span from ( to ).
struct SensitivityList {
  struct All {};
  std::variant<All, std::vector<WithTokenSpan<Name>>> value;

  SensitivityList() = default;
  SensitivityList(All a) : value(a) {}
  SensitivityList(std::vector<WithTokenSpan<Name>> names) : value(std::move(names)) {}

  bool is_all() const { return std::holds_alternative<All>(value); }
  /// The listed names (empty only after the empty-list error was reported), else null.
  const std::vector<WithTokenSpan<Name>>* names() const {
    return std::get_if<std::vector<WithTokenSpan<Name>>>(&value);
  }
};

/// [postponed] process [(sensitivity)] [is] declarations begin statements end [postponed]
/// process [label];
struct ProcessStatement {
  bool postponed = false;
  std::optional<WithTokenSpan<SensitivityList>> sensitivity_list;
  std::optional<TokenId> is_token;
  DeclarativePart declarations;
  TokenId begin_token = 0;
  SequentialStatements statements;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
  /// From postponed or process to the semicolon.
  TokenSpan span;
};

/// [postponed] assert ...;
struct ConcurrentAssertStatement {
  bool postponed = false;
  AssertStatement statement;
};

/// [postponed] target <= [delay] waveforms; in its simple, conditional or selected form.
struct ConcurrentSignalAssignment {
  bool postponed = false;
  /// Written target <= guarded ...: the drivers follow the guard of the enclosing block.
  bool guarded = false;
  WithTokenSpan<Target> target;
  std::optional<WithTokenSpan<DelayMechanism>> delay_mechanism;
  AssignmentForm<Waveform> right_hand_side;
};

/// What an instantiation instantiates: Component, Entity (with an optional architecture) or
/// Configuration, in this order.
struct InstantiatedUnit {
  struct Component {
    WithTokenSpan<Name> name;
  };
  struct Entity {
    WithTokenSpan<Name> name;
    /// The architecture of entity lib.e(arch), resolved by the analysis.
    std::optional<WithRef<Ident>> architecture;
  };
  struct Configuration {
    WithTokenSpan<Name> name;
  };
  std::variant<Component, Entity, Configuration> value;

  InstantiatedUnit() = default;
  InstantiatedUnit(Component c) : value(std::move(c)) {}
  InstantiatedUnit(Entity e) : value(std::move(e)) {}
  InstantiatedUnit(Configuration c) : value(std::move(c)) {}

  /// The name of the instantiated unit, in every form.
  const WithTokenSpan<Name>& name() const {
    return std::visit([](const auto& u) -> const WithTokenSpan<Name>& { return u.name; }, value);
  }
};

/// unit [generic map] [port map];
struct InstantiationStatement {
  InstantiatedUnit unit;
  std::optional<MapAspect> generic_map;
  std::optional<MapAspect> port_map;
  /// From the first token (component, entity, configuration or the name) to the semicolon.
  TokenSpan span;
};

/// The declarative part of a generate body with the begin that closes it.
struct GenerateDeclarativePart {
  DeclarativePart declarations;
  TokenId begin_token = 0;
};

/// The body of a generate statement or of one of its alternatives.
struct GenerateBody {
  /// The label written before an alternative (alt: ...).
  std::optional<WithDecl<Ident>> alternative_label;
  /// Present when the body has a declarative part.
  std::optional<GenerateDeclarativePart> declarations;
  ConcurrentStatements statements;
  /// The end of an alternative closed by its own end [label];
  std::optional<TokenId> end_token;
  /// The identifier after that end, whenever one was read.
  std::optional<TokenId> end_label;
};

/// for index in range generate body end generate [label];
struct ForGenerateStatement {
  WithDecl<Ident> index_name;
  DiscreteRange discrete_range;
  TokenId generate_token = 0;
  GenerateBody body;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
  TokenSpan span;
};

/// if [alt:] c generate ... elsif ... else ... end generate [label];
struct IfGenerateStatement {
  ConditionalValues<GenerateBody> conditionals;
  std::optional<TokenId> end_label_pos;
  TokenSpan span;
};

/// case expression generate when [alt:] choices => ... end generate [label];
struct CaseGenerateStatement {
  SelectedValues<GenerateBody> sels;
  TokenId end_token = 0;
  std::optional<TokenId> end_label_pos;
  TokenSpan span;
};

/// A concurrent statement. Variants in order: ProcedureCall, Block, Process, Assert,
/// Assignment, Instance, ForGenerate, IfGenerate, CaseGenerate, Psl.
struct ConcurrentStatement {
  // All boxed: every alternative is above 100 bytes, and the most frequent (assignments,
  // instances, processes) are among the largest.
  using Variant = std::variant<std::unique_ptr<ConcurrentProcedureCall>, std::unique_ptr<BlockStatement>,
                               std::unique_ptr<ProcessStatement>, std::unique_ptr<ConcurrentAssertStatement>,
                               std::unique_ptr<ConcurrentSignalAssignment>, std::unique_ptr<InstantiationStatement>,
                               std::unique_ptr<ForGenerateStatement>, std::unique_ptr<IfGenerateStatement>,
                               std::unique_ptr<CaseGenerateStatement>, std::unique_ptr<PslDirective>>;
  Variant value;

  /// An empty procedure call, as the unboxed variant's default was.
  ConcurrentStatement();
  /// From a node (boxed here) or from a box.
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, ConcurrentStatement> &&
             (std::is_constructible_v<Variant, T &&> || is_boxed_in_v<Variant, std::remove_cvref_t<T>>))
  ConcurrentStatement(T&& statement) : value(make_node_variant<Variant>(std::forward<T>(statement))) {}
};

/// A concurrent statement with its optional label (the declaration slot exists also for an
/// unlabelled statement); the span runs from the first token after the label's colon.
struct LabeledConcurrentStatement {
  std::optional<Ident> label;
  Reference decl;
  WithTokenSpan<ConcurrentStatement> statement;
};

/// The name the statement parsers use for a labelled concurrent statement.
using ConcurrentStatementItem = LabeledConcurrentStatement;

// Out of the classes: building the variants instantiates the destructors of the statement
// lists, which need the labelled statements complete.
inline SequentialStatement::SequentialStatement() : value(std::make_unique<WaitStatement>()) {}
inline ConcurrentStatement::ConcurrentStatement() : value(std::make_unique<ConcurrentProcedureCall>()) {}

}  // namespace zevrik
