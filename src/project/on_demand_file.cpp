/// @file on_demand_file.cpp
/// @brief The filing of a scanned file's units and their parse on first use, checked against
/// what was filed.
#include "project/on_demand_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "data/contents.h"

namespace zevrik {

DesignFile keep_token_places(DesignFile file) {
  if (file.design_units.empty()) return file;
  const std::shared_ptr<const TokenBuffer>& buffer = file.design_units.front().first.buffer();
  if (!buffer) return file;
  std::shared_ptr<const TokenBuffer> places = token_places_of(*buffer);
  if (!places) return file;
  for (auto& [tokens, unit] : file.design_units) {
    if (tokens.buffer() != buffer) return file;  // every unit of a file shares one buffer
  }
  for (auto& [tokens, unit] : file.design_units) tokens = UnitTokens(places, tokens.offset(), tokens.size());
  return file;
}

namespace {

AnyKind kind_of(ScannedUnit::Kind kind) {
  switch (kind) {
    case ScannedUnit::Kind::Entity: return PrimaryKind::Entity;
    case ScannedUnit::Kind::Architecture: return SecondaryKind::Architecture;
    case ScannedUnit::Kind::Package: return PrimaryKind::Package;
    case ScannedUnit::Kind::PackageInstance: return PrimaryKind::PackageInstance;
    case ScannedUnit::Kind::PackageBody: return SecondaryKind::PackageBody;
    case ScannedUnit::Kind::Configuration: return PrimaryKind::Configuration;
    case ScannedUnit::Kind::Context: return PrimaryKind::Context;
  }
  return PrimaryKind::Entity;
}

// A token's range from its first byte in the text: lines end at "\n", and a character is
// every byte that does not continue a UTF-8 sequence (each Latin-1 character is one UTF-16
// unit).
class Positions {
 public:
  explicit Positions(std::string_view text) : text_(text) {}
  // Offsets must come in increasing order.
  Range range_of(std::size_t offset, std::size_t size) {
    while (true) {
      const void* feed = std::memchr(text_.data() + line_start_, '\n', offset - line_start_);
      if (feed == nullptr) break;
      line_start_ = static_cast<std::size_t>(static_cast<const char*>(feed) - text_.data()) + 1;
      ++line_;
    }
    std::uint32_t character = 0;
    for (std::size_t i = line_start_; i < offset; ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++character;
    }
    const auto length = static_cast<std::uint32_t>(size);
    return Range{Position{line_, character}, Position{line_, character + length}};
  }

 private:
  std::string_view text_;
  std::size_t line_start_ = 0;
  std::uint32_t line_ = 0;
};

bool same_names(const std::vector<NameAfterKeyword>& a, const std::vector<NameAfterKeyword>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].instance != b[i].instance || a[i].symbol_id != b[i].symbol_id) return false;
  }
  return true;
}

}  // namespace

void ParseAhead::parse_locked() {
  begun_ = true;
  under_way_.store(true, std::memory_order_relaxed);
  DiagnosticList diagnostics;
  // A checking run never writes the file back: its comments would only take memory.
  parsed_.file = parser_.parse_design_source(source_, diagnostics, KeepComments::No);
  parsed_.diagnostics = diagnostics.take();
  under_way_.store(false, std::memory_order_relaxed);
}

void ParseAhead::run() {
  // Held elsewhere: the parse is under way or taken, and this task has nothing to do.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || begun_) return;
  parse_locked();
}

ParsedFile ParseAhead::take() {
  std::lock_guard lock(mutex_);
  if (!begun_) parse_locked();
  return std::exchange(parsed_, ParsedFile{});
}

// A quarter of the pool at most (one thread at least): a thread in a parse stays there until
// it ends, and the steps before the analysis (the installed files' parse above all, which the
// standard packages wait for) must keep threads of their own. A few threads suffice to begin
// the largest files early, whose parses would otherwise end last. The slot for the thread
// that waits for them all comes on top.
ParsesAhead::ParsesAhead(std::size_t threads)
    : arena_(static_cast<int>(std::max<std::size_t>(1, threads / 4) + 1), 1, tbb::task_arena::priority::low) {}

ParsesAhead::~ParsesAhead() {
  arena_.execute([&] { group_.wait(); });
}

namespace {

bool runs_later(std::size_t a_size, std::size_t a_order, std::size_t b_size, std::size_t b_order) {
  return a_size < b_size || (a_size == b_size && a_order > b_order);
}

}  // namespace

void ParsesAhead::add(std::shared_ptr<ParseAhead> parse, std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(Queued{size, added_++, std::move(parse)});
    std::push_heap(queued_.begin(), queued_.end(), [](const Queued& a, const Queued& b) {
      return runs_later(a.size, a.order, b.size, b.order);
    });
  }
  // One task for each parse queued; each runs whichever is largest when it starts.
  arena_.enqueue(group_.defer([this] { run_largest(); }));
}

void ParsesAhead::run_largest() {
  std::shared_ptr<ParseAhead> parse;
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return;
    std::pop_heap(queued_.begin(), queued_.end(), [](const Queued& a, const Queued& b) {
      return runs_later(a.size, a.order, b.size, b.order);
    });
    parse = std::move(queued_.back().parse);
    queued_.pop_back();
  }
  parse->run();
}

OnDemandFile::OnDemandFile(const VhdlParser& parser, Source source, const Symbol& library,
                           const std::vector<ScannedUnit>& units, std::shared_ptr<ParseAhead> ahead)
    : parser_(parser), source_(std::move(source)), ahead_(std::move(ahead)) {
  const ContentsReadGuard contents = source_.contents();
  std::string_view text;
  if (contents->num_lines() > 0) {
    const std::string_view last = contents->line(contents->num_lines() - 1);
    const char* first = contents->line(0).data();
    text = std::string_view(first, static_cast<std::size_t>(last.data() + last.size() - first));
  }
  Positions positions(text);
  SymbolTable& symbols = *parser_.symbols;
  for (const ScannedUnit& unit : units) {
    // As written: the messages about a unit name it by its key.
    const Symbol name = symbols.insert(unit.written_name);
    UnitKey key = UnitKey::primary(name);
    if (unit.kind == ScannedUnit::Kind::Architecture) {
      key = UnitKey::secondary(symbols.insert(unit.written_entity), name);
    }
    if (unit.kind == ScannedUnit::Kind::PackageBody) key = UnitKey::secondary(name, name);
    Expected expected{UnitId{library, kind_of(unit.kind), std::move(key)},
                      SrcPos(source_, positions.range_of(unit.name_offset, unit.name_size)),
                      // About five bytes to a token.
                      unit.bytes / 5,
                      {}};
    for (const auto& [word, instance] : unit.names_after_package) {
      expected.names.push_back(NameAfterKeyword{0, instance, symbols.insert(word).id});
    }
    expected_.push_back(std::move(expected));
  }
}

std::vector<UnitHeader> OnDemandFile::headers(const std::shared_ptr<OnDemandFile>& self) const {
  std::vector<UnitHeader> headers;
  for (std::size_t k = 0; k < expected_.size(); ++k) {
    const Expected& unit = expected_[k];
    headers.push_back(UnitHeader{unit.unit_id, unit.ident_pos, unit.weight, unit.names, self, k});
  }
  return headers;
}

void OnDemandFile::parse_locked() {
  if (parsed_) return;
  parsed_ = true;
  parsing_.store(true, std::memory_order_relaxed);
  DesignFile file;
  if (ahead_) {
    ParsedFile parsed = ahead_->take();
    file = keep_token_places(std::move(parsed.file));
    diagnostics_ = std::move(parsed.diagnostics);
  } else {
    DiagnosticList diagnostics;
    // A checking run never writes the file back: its comments would only take memory.
    file = keep_token_places(parser_.parse_design_source(source_, diagnostics, KeepComments::No));
    diagnostics_ = diagnostics.take();
  }
  parsing_.store(false, std::memory_order_relaxed);
  // Its units are filed under one library: nothing parses the text again.
  source_.release_text();
  agrees_ = file.design_units.size() == expected_.size();
  for (std::size_t k = 0; agrees_ && k < expected_.size(); ++k) {
    const auto& [tokens, unit] = file.design_units[k];
    const Expected& expected = expected_[k];
    const auto [key, kind] = unit_key_of(unit);
    const Ident& ident = unit.ident().tree;
    agrees_ = key == expected.unit_id.key && kind == expected.unit_id.kind && ident.token < tokens.size() &&
              tokens.range(ident.token) == expected.ident_pos.range &&
              same_names(tokens.names_after_keywords(), expected.names);
  }
  if (!agrees_) return;
  for (auto& [tokens, unit] : file.design_units) {
    Ident ident = unit.ident().tree;
    units_.emplace_back(ParsedUnit{std::move(tokens), std::move(ident), std::move(unit)});
  }
}

std::optional<ParsedUnit> OnDemandFile::take_unit(std::size_t index) {
  std::lock_guard lock(mutex_);
  parse_locked();
  if (!agrees_ || index >= units_.size()) return std::nullopt;
  return std::exchange(units_[index], std::nullopt);
}

std::vector<Diagnostic> OnDemandFile::finish() {
  std::lock_guard lock(mutex_);
  parse_locked();
  return diagnostics_;
}

bool OnDemandFile::agrees() {
  std::lock_guard lock(mutex_);
  return agrees_;
}

}  // namespace zevrik
