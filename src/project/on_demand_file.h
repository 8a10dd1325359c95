/// @file on_demand_file.h
/// @brief A project file filed from a scan of its bytes and parsed when the analysis first
/// needs one of its units, so that only the syntax trees in use exist together.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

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

/// The scanned units of one file listed by one library, as headers to file, and the parse
/// that later gives them their trees.
class OnDemandFile final : public DeferredParse {
 public:
  /// The file's units as the scan found them, filed under `library`.
  OnDemandFile(const VhdlParser& parser, Source source, const Symbol& library, const std::vector<ScannedUnit>& units);

  /// The headers to file, in file order; each shares this file.
  std::vector<UnitHeader> headers(const std::shared_ptr<OnDemandFile>& self) const;

  std::optional<ParsedUnit> take_unit(std::size_t index) override;
  bool being_parsed() const override { return parsing_.load(std::memory_order_relaxed); }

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
  std::vector<Expected> expected_;
  std::mutex mutex_;
  std::atomic<bool> parsing_{false};
  bool parsed_ = false;
  bool agrees_ = true;
  std::vector<std::optional<ParsedUnit>> units_;
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace zevrik
