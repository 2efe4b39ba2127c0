// The logic of the vector UTF-16 decoders, written once over the decoder of
// every instruction set (ssse3/utf16.h, avx2/utf16.h): 32 units at a time
// while they are all below 0x100, and the scalar decoder for the rest.
// Included by implementation.cpp only, once per decoder.
#pragma once

#include <cstddef>

#include "text/encoding/utf16.h"

namespace text::generic {

// utf16::decode with `Vector` for the common case: it gives exactly what the
// scalar decoder gives.
template <typename Vector>
std::size_t decode_utf16(char* text, std::size_t from, std::size_t to, bool at_end,
                         utf16::Decoder& decoder) {
  utf16::Position p = utf16::start(from, decoder);
  // Performance-critical, please benchmark any change.
  while (p.in + Vector::BLOCK <= to) {
    if (Vector::pack_units(text + p.in, text + p.out, decoder.big_endian)) {
      p = {p.in + Vector::BLOCK, p.out + Vector::BLOCK / 2};
      continue;
    }
    p = utf16::decode_units(text, p, p.in + Vector::BLOCK, to, at_end, decoder.big_endian,
                            decoder.pending);
  }
  return utf16::decode_units(text, p, to, to, at_end, decoder.big_endian, decoder.pending).out;
}

}  // namespace text::generic
