/// @file vhdl_standard.h
/// @brief The language edition, known to every layer from the tokenizer up.
#pragma once

#include <cstdint>

namespace zevrik {

/// The VHDL edition the sources are read as; 2008 unless configured.
enum class VhdlStandard : std::uint8_t { VHDL1993, VHDL2008, VHDL2019 };

}  // namespace zevrik
