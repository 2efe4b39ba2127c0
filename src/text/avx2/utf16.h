// The AVX2 UTF-16 decoder: 32 units at a time in two registers.
#pragma once

#include <immintrin.h>

#include <cstddef>

#include "text/avx2/simd.h"

namespace text {

struct Avx2Utf16Decoder {
  static constexpr std::size_t BLOCK = 64;

  // When the 32 units at `in` are all below 0x100, writes them as bytes at
  // `out` and returns true.
  [[MOTS_AVX2_TARGET]] static bool pack_units(const char* in, char* out, bool big_endian) {
    __m256i halves[2] = {avx2::load(in), avx2::load(in + 32)};
    const __m256i high_bytes = _mm256_set1_epi16(big_endian ? 0x00FF : static_cast<short>(0xFF00));
    const __m256i either = _mm256_or_si256(halves[0], halves[1]);
    if (!_mm256_testz_si256(either, high_bytes)) return false;
    if (big_endian) {
      halves[0] = _mm256_srli_epi16(halves[0], 8);
      halves[1] = _mm256_srli_epi16(halves[1], 8);
    }
    // packus works within lanes: its quarters come out as x0 y0 x1 y1.
    const __m256i packed = _mm256_packus_epi16(halves[0], halves[1]);
    avx2::store(out, _mm256_permute4x64_epi64(packed, 0xD8));
    return true;
  }
};

}  // namespace text
