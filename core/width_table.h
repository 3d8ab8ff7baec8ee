#pragma once

#include <cstdint>

// The terminal columns of every code point, made while building by
// make_width_table: the code point's block of 256, then its kind in the
// block (two bits: none, one, two columns, ambiguous), four to a byte.
namespace ruleweave::width_table {

extern const std::uint16_t kBlockOf[0x110000 >> 8];
extern const std::uint8_t kBlockKinds[][64];

}  // namespace ruleweave::width_table
