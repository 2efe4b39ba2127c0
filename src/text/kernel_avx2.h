// The AVX2 kernel: thirty-two bytes at a time, the stride in two halves,
// with the lookups of the SSSE3 kernel (a shuffle works on each sixteen-byte
// lane, so each table stands in both).
#pragma once

#include <immintrin.h>

#include "text/byte_rules.h"
#include "text/kernels.h"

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
  // 0xFF where x <= limit, unsigned.
  [[MOTS_AVX2_TARGET]] static __m256i at_most(__m256i x, unsigned char limit) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(x, bytes(limit)), x);
  }

  [[MOTS_AVX2_TARGET]] static __m256i fold(__m256i x) {
    __m256i sum = x;
    for (const byte_rules::FoldRange& range : byte_rules::FOLD_RANGES) {
      const __m256i in_range = at_most(_mm256_sub_epi8(x, bytes(range.first)),
                                       static_cast<unsigned char>(range.last - range.first));
      sum = _mm256_add_epi8(sum, _mm256_and_si256(in_range, bytes(range.add)));
    }
    for (const byte_rules::FoldRow& row : byte_rules::FOLD_ROWS) {
      // Offsets of 16 and over become 0x80 and over, which select 0.
      const __m256i index = _mm256_adds_epu8(_mm256_sub_epi8(x, bytes(row.first)), bytes(0x70));
      sum = _mm256_add_epi8(sum, _mm256_shuffle_epi8(table(row.add.data()), index));
    }
    return sum;
  }

  [[MOTS_AVX2_TARGET]] static std::uint64_t mask(__m256i x, std::size_t half) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(x))} << (32 * half);
  }

  // Folds [p, p + length) in place, thirty-two bytes at a time: the bytes up
  // to the next thirty-two are folded too.
  [[MOTS_AVX2_TARGET]] static void fold_word(char* p, std::size_t length) {
    for (std::size_t i = 0; i < length; i += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), fold(load(p + i)));
    }
  }

  [[MOTS_AVX2_TARGET]] static LineMarks mark_lines(const char* p) {
    std::uint64_t ends = 0;
    std::uint64_t candidates = 0;
    for (std::size_t half = 0; half < STRIDE / 32; ++half) {
      const __m256i x = load(p + 32 * half);
      ends |= mask(_mm256_cmpeq_epi8(x, bytes('\n')), half);
      candidates |= mask(at_most(x, byte_rules::LAST_CANDIDATE), half);
    }
    return {ends, candidates};
  }

  struct Tables {
    __m256i low_half;
    __m256i high_half;
  };
  [[MOTS_AVX2_TARGET]] static Tables prepare(const LetterSet& letters) {
    return {table(letters.low_half.data()), table(letters.high_half.data())};
  }

  [[MOTS_AVX2_TARGET]] static WordMarks mark_words(const char* p, const Tables& tables) {
    alignas(16) static constexpr unsigned char BIT[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                          1, 2, 4, 8, 16, 32, 64, 128};
    const __m256i bit_of = table(BIT);
    std::uint64_t separators = 0;
    std::uint64_t among = 0;
    for (std::size_t half = 0; half < STRIDE / 32; ++half) {
      const __m256i x = load(p + 32 * half);
      separators |= mask(_mm256_cmpeq_epi8(x, bytes('\n')), half);
      // As in the SSSE3 kernel.
      const __m256i under_0x80 = _mm256_and_si256(x, bytes(0x8F));
      const __m256i from_0x80 = _mm256_xor_si256(under_0x80, bytes(0x80));
      const __m256i entry = _mm256_or_si256(_mm256_shuffle_epi8(tables.low_half, under_0x80),
                                            _mm256_shuffle_epi8(tables.high_half, from_0x80));
      const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), bytes(0x0F));
      const __m256i bit = _mm256_shuffle_epi8(bit_of, high);
      among |= mask(_mm256_cmpeq_epi8(_mm256_and_si256(entry, bit), bit), half);
    }
    return {separators, among};
  }
};

}  // namespace text
