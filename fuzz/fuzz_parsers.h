/// @file fuzz_parsers.h
/// @brief The parser a design-file fuzz input asks for with its first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "project/config.h"
#include "syntax/parser.h"

namespace zevrik {

/// The parser for the edition `selector` names (modulo three). One parser per edition lives
/// across runs; a fresh set now and then keeps interned garbage from piling up.
inline const VhdlParser& fuzz_parser(std::uint8_t selector) {
  static constexpr VhdlStandard kStandards[] = {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008,
                                                VhdlStandard::VHDL2019};
  static std::unique_ptr<VhdlParser> parsers[3];
  static std::size_t runs = 0;
  const bool renew = ++runs % 4096 == 0;
  const std::size_t edition = selector % 3;
  if (!parsers[edition] || renew) parsers[edition] = std::make_unique<VhdlParser>(kStandards[edition]);
  return *parsers[edition];
}

}  // namespace zevrik
