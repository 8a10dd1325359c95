/// @file sensitivity_list.h
/// @brief The sensitivity-list lint: signals a process reads but does not list, and listed
/// signals it never reads; clocked processes are left alone. Results are cached per unit.
#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/design_root.h"
#include "ast/any_design_unit.h"
#include "ast/designator.h"
#include "ast/expression.h"
#include "ast/search.h"
#include "ast/statements.h"
#include "data/diagnostic.h"
#include "data/hash.h"
#include "data/unit_id.h"
#include "lint/lint_support.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// True when the condition tests a clock edge: looking through operators and parentheses, it
/// holds a `'event` attribute or a call of a one-parameter function whose return type is
/// named `boolean` (`rising_edge(clk)`).
bool is_clock_edge_condition(const Expression& condition, const LinkedArenas& arenas, const Designator& boolean);

/// Each signal's designator between single quotes, joined by `separator`.
std::string join_quoted_names(std::span<const AnyEnt* const> signals, std::string_view separator);

/// The signals one process reads, gathered while its statements are walked: the listed
/// entities not read yet and the unlisted signals read, with the span of their first read.
class ProcessReads : public SearcherBase {
 public:
  /// `listed` maps each listed entity to the span of its name in the list.
  ProcessReads(const LinkedArenas& arenas, std::unordered_map<EntityId, TokenSpan, FnvHash> listed);

  SearchState visit_node(const TokenAccess&, const ConstSearchNode& node) {
    visit_statement(node);
    return SearchState::NotFinished;
  }
  /// Records the reads of one sequential statement; nested statements come as nodes of their own.
  void visit_statement(const ConstSearchNode& node);
  /// Records the reads of the statements and of every statement nested in them.
  void read_statements(const TokenAccess& ctx, const SequentialStatements& statements);

  /// Counts a listed entity as read, without looking at what it is.
  void mark_read(EntityId id) { unread_.erase(id); }

  /// The listed entities that no read met, with the span of their list name.
  const std::unordered_map<EntityId, TokenSpan, FnvHash>& unread() const { return unread_; }
  /// The unlisted signals read, with the span of the first read.
  std::vector<std::pair<const AnyEnt*, TokenSpan>> collect_sensitivity_items() const;

  /// Scans an expression for reads, with its span as the position of the names in it.
  void scan_expression(const Expression& expression, TokenSpan pos);
  /// Scans an assignment target: the objects it names are written, the index and slice
  /// expressions in it are read.
  void scan_target(const Target& target);

 private:
  struct NameScan {
    const Name* name;
    TokenSpan pos;
    bool prefix_only;
  };
  struct Record {
    const Reference* reference;
    TokenSpan pos;
    bool prefix_only;
  };
  struct ExpressionScan {
    const Expression* expression;
    TokenSpan pos;
  };
  using Work = std::variant<ExpressionScan, NameScan, Record>;

  void read_statement(const LabeledSequentialStatement& statement);
  void scan_range(const RangeExpression& range);
  void scan_discrete_range(const DiscreteRange& range);
  void push_attribute(const AttributeName& attribute);
  void drain();
  void step(const ExpressionScan& scan);
  void step(const NameScan& scan);
  void record(const Reference& reference, TokenSpan pos, bool prefix_only);

  EntityFinder entities_;
  std::unordered_map<EntityId, TokenSpan, FnvHash> listed_;
  std::unordered_map<EntityId, TokenSpan, FnvHash> unread_;
  struct Missing {
    const AnyEnt* signal;
    TokenSpan first_read;
  };
  std::unordered_map<EntityId, Missing, FnvHash> missing_;
  // An explicit stack: an operator chain of any length is scanned on a small machine stack.
  std::vector<Work> work_;
};

/// The searcher of one unit: checks every process with a list of names.
class SensitivityListChecker : public SearcherBase {
 public:
  /// Entities are looked up among `arenas`: those of the root, or a unit's own result's.
  SensitivityListChecker(const DesignRoot& root, const LinkedArenas& arenas);

  SearchState visit_node(const TokenAccess& ctx, const ConstSearchNode& node) {
    check_process(ctx, node);
    return SearchState::NotFinished;
  }
  /// Checks the process of a concurrent-statement node; other nodes are left alone.
  void check_process(const TokenAccess& ctx, const ConstSearchNode& node);
  /// Checks every process of an entity's or architecture's statements, blocks and generate
  /// bodies included, in source order; other units hold none.
  void check_unit(const TokenAccess& ctx, const AnyDesignUnit& unit);

  std::vector<Diagnostic> take_diagnostics() { return std::move(diagnostics_); }

 private:
  void check_statements(const TokenAccess& ctx, const ConcurrentStatements& statements);
  void check_statement(const TokenAccess& ctx, const LabeledConcurrentStatement& labeled);

  const LinkedArenas& arenas_;
  Designator boolean_;
  std::vector<Diagnostic> diagnostics_;
};

/// The lint with its cache of results per unit.
class SensitivityListLint {
 public:
  /// Drops the results of units that no longer exist or were analysed in this run, checks the
  /// analysed units, and pushes every cached result of a configured library that is not
  /// third-party: library by library in the root's order, units in report order. A unit
  /// without analysis result is an internal error.
  void lint(const DesignRoot& root, const LibraryConfigs& libraries, std::span<const UnitId> analyzed,
            DiagnosticHandler& diagnostics);

  /// Checks one unit right after its analysis, on the analysing thread, looking entities up
  /// in its own result's arenas; the next `lint` takes the findings instead of searching the
  /// unit again, so its tree may be freed in between. Units of libraries whose findings are
  /// never shown, and units without statements, are left to `lint`. Safe to call for several
  /// units at once.
  void check_analysed_unit(const DesignRoot& root, const LibraryConfigs& libraries, const LibraryUnit& unit,
                           const AnyDesignUnit& tree, const TokenAccess& tokens, const LinkedArenas& arenas);

  /// The number of cached units.
  std::size_t cached_units() const { return cache_.size(); }

 private:
  std::unordered_map<LibraryUnitKey, std::vector<Diagnostic>, FnvHash> cache_;
  // The findings of `check_analysed_unit` since the last `lint`; units may end on any thread.
  std::mutex checked_lock_;
  std::unordered_map<LibraryUnitKey, std::vector<Diagnostic>, FnvHash> checked_;
};

}  // namespace zevrik
