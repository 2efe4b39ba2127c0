// The AVX2 decoder: a block of 64 bytes (or 32 UTF-16 units) in two
// registers, classified 32 bytes at a time and compacted sixteen at a time
// as the SSSE3 decoder does.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/decode_ssse3.h"
#include "text/simd_avx2.h"

namespace text {

struct Avx2Decoder {
  static constexpr std::size_t BLOCK = 64;

  struct Block {
    __m256i halves[2];
  };
  using Classes = Ssse3Decoder::Classes;

  [[MOTS_AVX2_TARGET]] static Block load(const char* p) {
    return {{avx2::load(p), avx2::load(p + 32)}};
  }
  [[MOTS_AVX2_TARGET]] static void store(char* p, const Block& block) {
    avx2::store(p, block.halves[0]);
    avx2::store(p + 32, block.halves[1]);
  }

  // Whether the 2 * BLOCK bytes at p hold a byte 80-BF.
  [[MOTS_AVX2_TARGET]] static bool holds_continuation(const char* p) {
    __m256i least = avx2::load(p);
    for (int i = 1; i < 4; ++i) least = _mm256_min_epi8(least, avx2::load(p + 32 * i));
    const __m256i found = avx2::continuations(least);
    return _mm256_testz_si256(found, found) == 0;
  }

  [[MOTS_AVX2_TARGET]] static Classes classify(const Block& block) {
    const __m256i x = block.halves[0];
    const __m256i y = block.halves[1];
    const __m256i fe = avx2::bytes(0xFE);
    const __m256i c2 = avx2::bytes(0xC2);
    return {avx2::mask(x, y), avx2::mask(avx2::continuations(x), avx2::continuations(y)),
            avx2::mask(_mm256_cmpeq_epi8(_mm256_and_si256(x, fe), c2),
                       _mm256_cmpeq_epi8(_mm256_and_si256(y, fe), c2))};
  }

  // As Ssse3Decoder::decode_pairs.
  [[MOTS_AVX2_TARGET]] static std::size_t decode_pairs(char* out, const Block& block,
                                                       std::uint64_t dropped) {
    const __m256i x = block.halves[0];
    const __m256i y = block.halves[1];
    // Each byte's previous byte: the byte behind each sixteen-byte lane is
    // brought in by a lane permutation.
    const __m256i previous_x = _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 15);
    const __m256i previous_y = _mm256_alignr_epi8(y, _mm256_permute2x128_si256(x, y, 0x21), 15);
    const __m256i c3 = avx2::bytes(0xC3);
    const __m256i raise = avx2::bytes(0x40);
    const __m256i value_x =
        _mm256_add_epi8(x, _mm256_and_si256(_mm256_cmpeq_epi8(previous_x, c3), raise));
    const __m256i value_y =
        _mm256_add_epi8(y, _mm256_and_si256(_mm256_cmpeq_epi8(previous_y, c3), raise));
    const auto keep_x = ~static_cast<std::uint32_t>(dropped);
    const auto keep_y = ~static_cast<std::uint32_t>(dropped >> 32);
    char* at = out;
    at += compact_lane(at, _mm256_castsi256_si128(value_x), keep_x & 0xFFFF);
    at += compact_lane(at, _mm256_extracti128_si256(value_x, 1), keep_x >> 16);
    at += compact_lane(at, _mm256_castsi256_si128(value_y), keep_y & 0xFFFF);
    at += compact_lane(at, _mm256_extracti128_si256(value_y, 1), keep_y >> 16);
    return static_cast<std::size_t>(at - out);
  }

  // As Ssse3Decoder::pack_units.
  [[MOTS_AVX2_TARGET]] static bool pack_units(const char* in, char* out, bool big_endian) {
    Block block = load(in);
    const __m256i high_bytes = _mm256_set1_epi16(big_endian ? 0x00FF : static_cast<short>(0xFF00));
    const __m256i either = _mm256_or_si256(block.halves[0], block.halves[1]);
    if (!_mm256_testz_si256(either, high_bytes)) return false;
    if (big_endian) {
      block.halves[0] = _mm256_srli_epi16(block.halves[0], 8);
      block.halves[1] = _mm256_srli_epi16(block.halves[1], 8);
    }
    // packus works within lanes: its quarters come out as x0 y0 x1 y1.
    const __m256i packed = _mm256_packus_epi16(block.halves[0], block.halves[1]);
    avx2::store(out, _mm256_permute4x64_epi64(packed, 0xD8));
    return true;
  }
};

}  // namespace text
