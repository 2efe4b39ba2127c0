// The SSSE3 UTF-16 decoder: 32 units at a time in four registers of sixteen
// bytes.
#pragma once

#include <tmmintrin.h>

#include <cstddef>

#include "text/ssse3/simd.h"

namespace text {

struct Ssse3Utf16Decoder {
  static constexpr std::size_t BLOCK = 64;

  // When the 32 units at `in` are all below 0x100, writes them as bytes at
  // `out` and returns true.
  [[MOTS_SSSE3_TARGET]] static bool pack_units(const char* in, char* out, bool big_endian) {
    __m128i lanes[4];
    for (int i = 0; i < 4; ++i) lanes[i] = ssse3::load(in + 16 * i);
    const __m128i either =
        _mm_or_si128(_mm_or_si128(lanes[0], lanes[1]), _mm_or_si128(lanes[2], lanes[3]));
    const __m128i high_bytes = _mm_set1_epi16(big_endian ? 0x00FF : static_cast<short>(0xFF00));
    const __m128i zero = _mm_cmpeq_epi8(_mm_and_si128(either, high_bytes), _mm_setzero_si128());
    if (_mm_movemask_epi8(zero) != 0xFFFF) return false;
    if (big_endian) {
      for (__m128i& lane : lanes) lane = _mm_srli_epi16(lane, 8);
    }
    ssse3::store(out, _mm_packus_epi16(lanes[0], lanes[1]));
    ssse3::store(out + 16, _mm_packus_epi16(lanes[2], lanes[3]));
    return true;
  }
};

}  // namespace text
