// The AVX2 kernel: thirty-two bytes at a time, a stride in two halves, with
// the lookups of the SSSE3 kernel (a shuffle works on each sixteen-byte
// lane, so each table stands in both).
#pragma once

#include <immintrin.h>

#include <bit>

#include "text/byte_rules.h"
#include "text/candidates.h"
#include "text/stride_bits.h"

#define MOTS_AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")

namespace text {

struct Avx2Kernel {
  [[MOTS_AVX2_TARGET]] static __m256i load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
  }
  [[MOTS_AVX2_TARGET]] static __m256i table(const void* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
  }
  [[MOTS_AVX2_TARGET]] static __m256i bytes(unsigned char b) {
    return _mm256_set1_epi8(static_cast<char>(b));
  }
  [[MOTS_AVX2_TARGET]] static __m256i high_nibbles(__m256i x) {
    return _mm256_and_si256(_mm256_srli_epi16(x, 4), bytes(0x0F));
  }
  [[MOTS_AVX2_TARGET]] static std::uint64_t mask(__m256i low_half, __m256i high_half) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low_half))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high_half))} << 32;
  }

  [[MOTS_AVX2_TARGET]] static std::uint64_t line_ends(const char* p) {
    return mask(_mm256_cmpeq_epi8(load(p), bytes('\n')),
                _mm256_cmpeq_epi8(load(p + 32), bytes('\n')));
  }

  // LFs count as bytes over HIGHEST_SPECIAL, so that one minimum over the
  // four loads shows a pair of strides that holds nothing else up to it. In
  // a list whose lines end in CR LF, the CR of each CR LF counts as an LF
  // does there, and the pair is plain only when each of its CRs is followed
  // by an LF. Watching for UTF-8, a byte 80-BF, which only a sequence may
  // need, makes the pair not plain: as signed bytes, those below C0, which
  // one signed minimum shows.
  template <bool CR_LF, bool WATCH>
  [[MOTS_AVX2_TARGET]] static PairLineEnds scan_pair(const char* p) {
    __m256i ends[4];
    __m256i crs[4];
    __m256i least = bytes(0xFF);
    __m256i least_signed = bytes(0x7F);
    for (int i = 0; i < 4; ++i) {
      const __m256i x = load(p + 32 * i);
      ends[i] = _mm256_cmpeq_epi8(x, bytes('\n'));
      __m256i passed = ends[i];
      if constexpr (CR_LF) {
        crs[i] = _mm256_cmpeq_epi8(x, bytes('\r'));
        passed = _mm256_or_si256(passed, crs[i]);
      }
      least = _mm256_min_epu8(least, _mm256_or_si256(x, passed));
      if constexpr (WATCH) least_signed = _mm256_min_epi8(least_signed, x);
    }
    const __m256i limit = bytes(byte_rules::HIGHEST_SPECIAL);
    __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(least, limit), least);
    if constexpr (WATCH) low = _mm256_or_si256(low, _mm256_cmpgt_epi8(bytes(0xC0), least_signed));
    const std::uint64_t first = mask(ends[0], ends[1]);
    const std::uint64_t second = mask(ends[2], ends[3]);
    // One return a case: a plain flag assigned twice made the loop of LF
    // lists slower (5% more instructions in the load).
    if constexpr (CR_LF) {
      return {first, second, std::popcount(first) + std::popcount(second),
              _mm256_testz_si256(low, low) != 0 &&
                  !holds_lone_cr(mask(crs[0], crs[1]), mask(crs[2], crs[3]), first, second,
                                 p[2 * STRIDE] == '\n')};
    } else {
      return {first, second, std::popcount(first) + std::popcount(second),
              _mm256_testz_si256(low, low) != 0};
    }
  }

  // The bytes 80-BF of the stride at p.
  [[MOTS_AVX2_TARGET]] static std::uint64_t continuations(const char* p) {
    return mask(_mm256_cmpgt_epi8(bytes(0xC0), load(p)),
                _mm256_cmpgt_epi8(bytes(0xC0), load(p + 32)));
  }

  [[MOTS_AVX2_TARGET]] static std::uint64_t carriage_returns(const char* p) {
    return mask(_mm256_cmpeq_epi8(load(p), bytes('\r')),
                _mm256_cmpeq_epi8(load(p + 32), bytes('\r')));
  }

  [[MOTS_AVX2_TARGET]] static __m256i special_half(__m256i x) {
    // The low nibble's entry straight from x: bytes from 0x80 on select 0,
    // and none of them is special.
    static_assert(byte_rules::no_special_byte_from_0x80());
    const __m256i low = _mm256_shuffle_epi8(table(byte_rules::SPECIAL_NIBBLES.low.data()), x);
    const __m256i high =
        _mm256_shuffle_epi8(table(byte_rules::SPECIAL_NIBBLES.high.data()), high_nibbles(x));
    return _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
  }
  [[MOTS_AVX2_TARGET]] static std::uint64_t special_bytes(const char* p) {
    return ~mask(special_half(load(p)), special_half(load(p + 32)));
  }

  struct Tables {
    __m256i low;
    __m256i high;
  };
  [[MOTS_AVX2_TARGET]] static Tables prepare(const LetterSet& letters) {
    return {table(letters.low.data()), table(letters.high.data())};
  }

  [[MOTS_AVX2_TARGET]] static WordBits word_bits(const char* p, const Tables& tables) {
    __m256i classes[2];
    for (int half = 0; half < 2; ++half) {
      const __m256i x = load(p + 32 * half);
      const __m256i low = _mm256_shuffle_epi8(tables.low, _mm256_and_si256(x, bytes(0x0F)));
      const __m256i high = _mm256_shuffle_epi8(tables.high, high_nibbles(x));
      classes[half] = _mm256_and_si256(low, high);
    }
    const __m256i zero = _mm256_setzero_si256();
    return {mask(classes[0], classes[1]),  // bit 7: LINE_END_CLASS
            mask(_mm256_cmpeq_epi8(classes[0], zero), _mm256_cmpeq_epi8(classes[1], zero))};
  }
};

}  // namespace text
