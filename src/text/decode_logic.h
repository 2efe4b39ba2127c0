// The logic of the vector decoders, written once over the decoders of every
// instruction set (decode_ssse3.h, decode_avx2.h). Included by
// implementation.cpp only, once per decoder.
//
// UTF-16 goes 32 units at a time when they are all below 0x100, and to the
// scalar decoder otherwise. A list read byte by byte is decoded by the
// scalar decoder alone: the tool keeps such a list as it stands and decodes
// only the words that it uses, so the whole-list decoding of UTF-8 is the
// rules' reference, for the tests.
#pragma once

#include <cstddef>

#include "text/decode.h"

namespace text::generic {

using scalar::Position;

template <typename Vector>
Position decode_utf16(char* text, Position p, std::size_t end, bool at_end, bool big_endian,
                      std::size_t& pending) {
  // Performance-critical, please benchmark any change.
  while (p.in + Vector::BLOCK <= end) {
    if (Vector::pack_units(text + p.in, text + p.out, big_endian)) {
      p = {p.in + Vector::BLOCK, p.out + Vector::BLOCK / 2};
      continue;
    }
    p = scalar::decode_utf16(text, p, p.in + Vector::BLOCK, end, at_end, big_endian, pending);
  }
  return scalar::decode_utf16(text, p, end, end, at_end, big_endian, pending);
}

// decode_text of decode.h, with `Vector` for the common case: it gives
// exactly what the scalar decoder gives.
template <typename Vector>
std::size_t decode_text(char* text, std::size_t from, std::size_t to, bool at_end,
                        Decoder& decoder) {
  Position p{from, from};
  if (!scalar::start_decoding(text, p, to, at_end, decoder)) return from;
  if (decoder.encoding == Encoding::BYTES) {
    p = scalar::decode_bytes(text, p, to, to, at_end, decoder.pending);
  } else {
    p = decode_utf16<Vector>(text, p, to, at_end, decoder.encoding == Encoding::UTF16_BE,
                             decoder.pending);
  }
  return p.out;
}

}  // namespace text::generic
