/// @file on_demand_file.h
/// @brief A project file filed from a scan of its bytes and parsed when the analysis first
/// needs one of its units, so that only the syntax trees in use exist together.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "analysis/design_root.h"
#include "data/diagnostic.h"
#include "data/source.h"
#include "data/symbol.h"
#include "project/unit_scan.h"
#include "syntax/design_unit.h"
#include "syntax/parser.h"

namespace zevrik {

/// A checking run reads only the positions of a parsed file's tokens: its units keep their
/// places, which take half the room of the tokens, and the tokens go.
DesignFile keep_token_places(DesignFile file);

/// What parsing a file gave: its units (with their tokens) and its diagnostics.
struct ParsedFile {
  DesignFile file;
  std::vector<Diagnostic> diagnostics;
};

/// The parse of one file, begun ahead on an idle worker before anything asks for it. Whoever
/// asks first while it has not begun does it at once; whoever asks while it is under way waits
/// for it. Nothing else is waited for while it runs.
class ParseAhead {
 public:
  ParseAhead(const VhdlParser& parser, Source source) : parser_(parser), source_(std::move(source)) {}
  ParseAhead(const ParseAhead&) = delete;
  ParseAhead& operator=(const ParseAhead&) = delete;

  /// Parses the file unless its parse has begun: the task queued for it.
  void run();
  /// The parse, done here if it had not begun. Called once.
  ParsedFile take();
  /// Whether the parse is under way on some thread.
  bool under_way() const { return under_way_.load(std::memory_order_relaxed); }

 private:
  // Held for the whole parse.
  void parse_locked();

  const VhdlParser& parser_;
  Source source_;
  std::mutex mutex_;
  bool begun_ = false;
  std::atomic<bool> under_way_{false};
  ParsedFile parsed_;
};

/// The parses begun ahead, run at a low priority: the pool's threads take them only when no
/// other work waits, so no step waits for a parse it did not need. The largest file queued
/// goes first: begun last, it would hold up the end. Waits for every one it was given when
/// it goes.
class ParsesAhead {
 public:
  explicit ParsesAhead(std::size_t threads);
  ParsesAhead(const ParsesAhead&) = delete;
  ParsesAhead& operator=(const ParsesAhead&) = delete;
  ~ParsesAhead();

  /// Queues the parse of a file of `size` bytes.
  void add(std::shared_ptr<ParseAhead> parse, std::size_t size);

 private:
  // Runs the largest parse queued.
  void run_largest();

  std::mutex mutex_;
  // A heap by size; ties by the order they came in, the first on top.
  struct Queued {
    std::size_t size = 0;
    std::size_t order = 0;
    std::shared_ptr<ParseAhead> parse;
  };
  std::vector<Queued> queued_;
  std::size_t added_ = 0;
  tbb::task_arena arena_;
  tbb::task_group group_;
};

/// The scanned units of one file listed by one library, as headers to file, and the parse
/// that later gives them their trees.
class OnDemandFile final : public DeferredParse {
 public:
  /// The file's units as the scan found them, filed under `library`. `ahead`, when given, is
  /// the file's parse begun ahead, which then gives its units.
  OnDemandFile(const VhdlParser& parser, Source source, const Symbol& library, const std::vector<ScannedUnit>& units,
               std::shared_ptr<ParseAhead> ahead = nullptr);

  /// The headers to file, in file order; each shares this file.
  std::vector<UnitHeader> headers(const std::shared_ptr<OnDemandFile>& self) const;

  std::optional<ParsedUnit> take_unit(std::size_t index) override;
  bool being_parsed() const override {
    return parsing_.load(std::memory_order_relaxed) || (ahead_ && ahead_->under_way());
  }

  /// Parses the file if no unit of it did: its parse diagnostics.
  std::vector<Diagnostic> finish();
  /// Whether the parse gave the units that were filed; true before the parse.
  bool agrees();

 private:
  struct Expected {
    UnitId unit_id;
    SrcPos ident_pos;
    std::size_t weight = 0;
    std::vector<NameAfterKeyword> names;
  };
  void parse_locked();

  const VhdlParser& parser_;
  Source source_;
  std::shared_ptr<ParseAhead> ahead_;
  std::vector<Expected> expected_;
  std::mutex mutex_;
  std::atomic<bool> parsing_{false};
  bool parsed_ = false;
  bool agrees_ = true;
  std::vector<std::optional<ParsedUnit>> units_;
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace zevrik
