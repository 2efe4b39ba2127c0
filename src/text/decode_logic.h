// The logic of the vector decoders, written once over the decoders of every
// instruction set (decode_ssse3.h, decode_avx2.h). Included by
// implementation.cpp only, once per decoder.
//
// A decoder takes 64 bytes at a time: a block with no byte 80-BF holds no
// sequence and is moved as it is; one whose bytes from 0x80 on are all
// pairs that start with C2 or C3 (every accented letter of a French list in
// UTF-8) is decoded and compacted in vector registers; any other block goes
// to the scalar decoder, which decodes at least to the block's end and gives
// back at the first character boundary there. A byte that may lead a
// sequence going on past its block is left to the next block, so no block
// cuts a sequence. In place, a block's stores never reach past the bytes
// that it has loaded, bar its last byte when that is left to the next
// block, which the compaction writes back as it was. UTF-16 goes 32 units
// at a time when they are all below 0x100, and to the scalar decoder
// otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/decode.h"

namespace text::generic {

using scalar::Position;

template <typename Vector>
Position decode_bytes(char* text, Position p, std::size_t end, bool at_end, std::size_t& pending) {
  static_assert(Vector::BLOCK == 64, "one bit of a 64-bit mask a byte");
  constexpr std::uint64_t LAST = std::uint64_t{1} << 63;
  // A byte that may lead a sequence going on past the block is left to
  // the next block, so that no block cuts a sequence and nothing past a
  // block is read.
  // Performance-critical, please benchmark any change.
  while (p.in + Vector::BLOCK <= end) {
    if (p.out == p.in) {
      // While nothing has shifted, runs whose next byte on holds no 80-BF
      // hold no sequence and stay as they are: an ISO 8859-1 list costs
      // one test of its bytes.
      while (p.in + 2 * Vector::BLOCK + 1 <= end && !Vector::holds_continuation(text + p.in + 1)) {
        p.in += 2 * Vector::BLOCK;
      }
      p.out = p.in;
      if (p.in + Vector::BLOCK > end) break;
    }
    const auto block = Vector::load(text + p.in);
    const auto classes = Vector::classify(block);
    if (classes.continuation == 0) {  // no sequence: as it is
      const auto last = static_cast<unsigned char>(text[p.in + Vector::BLOCK - 1]);
      const std::size_t length = Vector::BLOCK - (last >> 7);
      if (p.out != p.in) Vector::store(text + p.out, block);
      p = {p.in + length, p.out + length};
      continue;
    }
    if (classes.high == (classes.lead | classes.continuation) &&
        classes.continuation == classes.lead << 1) {
      // A lead byte last stays where it is in the text, for the next
      // block, which the compaction's stores leave alone.
      const std::size_t left = (classes.lead & LAST) != 0;
      const std::size_t written = Vector::decode_pairs(text + p.out, block, classes.lead & ~LAST);
      p = {p.in + Vector::BLOCK - left, p.out + written - left};
      continue;
    }
    p = scalar::decode_bytes(text, p, p.in + Vector::BLOCK, end, at_end, pending);
  }
  return scalar::decode_bytes(text, p, end, end, at_end, pending);
}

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
    p = decode_bytes<Vector>(text, p, to, at_end, decoder.pending);
  } else {
    p = decode_utf16<Vector>(text, p, to, at_end, decoder.encoding == Encoding::UTF16_BE,
                             decoder.pending);
  }
  return p.out;
}

}  // namespace text::generic
