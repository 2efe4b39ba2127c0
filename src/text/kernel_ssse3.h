// The SSSE3 kernel: sixteen bytes at a time, the stride in four groups.
// Folding adds what each range and row of text/byte_rules.h gives (a compare,
// or a shuffle of the row's table); the bytes up to LAST_CANDIDATE are marked
// with one compare; the letters are looked up by nibbles.
#pragma once

#include <tmmintrin.h>

#include "text/byte_rules.h"
#include "text/kernels.h"

namespace text {

struct Ssse3Kernel {
  [[gnu::target("ssse3")]] static __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  }
  [[gnu::target("ssse3")]] static __m128i bytes(unsigned char b) {
    return _mm_set1_epi8(static_cast<char>(b));
  }
  // 0xFF where x <= limit, unsigned.
  [[gnu::target("ssse3")]] static __m128i at_most(__m128i x, unsigned char limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(x, bytes(limit)), x);
  }

  [[gnu::target("ssse3")]] static __m128i fold(__m128i x) {
    __m128i sum = x;
    for (const byte_rules::FoldRange& range : byte_rules::FOLD_RANGES) {
      const __m128i in_range = at_most(_mm_sub_epi8(x, bytes(range.first)),
                                       static_cast<unsigned char>(range.last - range.first));
      sum = _mm_add_epi8(sum, _mm_and_si128(in_range, bytes(range.add)));
    }
    for (const byte_rules::FoldRow& row : byte_rules::FOLD_ROWS) {
      // Offsets of 16 and over become 0x80 and over, which select 0.
      const __m128i index = _mm_adds_epu8(_mm_sub_epi8(x, bytes(row.first)), bytes(0x70));
      sum = _mm_add_epi8(sum, _mm_shuffle_epi8(load(row.add.data()), index));
    }
    return sum;
  }

  [[gnu::target("ssse3")]] static std::uint64_t mask(__m128i x, std::size_t group) {
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(x))} << (16 * group);
  }

  // Folds [p, p + length) in place, sixteen bytes at a time: the bytes up
  // to the next sixteen are folded too.
  [[gnu::target("ssse3")]] static void fold_word(char* p, std::size_t length) {
    for (std::size_t i = 0; i < length; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), fold(load(p + i)));
    }
  }

  [[gnu::target("ssse3")]] static LineMarks mark_lines(const char* p) {
    std::uint64_t ends = 0;
    std::uint64_t candidates = 0;
    for (std::size_t group = 0; group < STRIDE / 16; ++group) {
      const __m128i x = load(p + 16 * group);
      ends |= mask(_mm_cmpeq_epi8(x, bytes('\n')), group);
      candidates |= mask(at_most(x, byte_rules::LAST_CANDIDATE), group);
    }
    return {ends, candidates};
  }

  struct Tables {
    __m128i low_half;
    __m128i high_half;
  };
  [[gnu::target("ssse3")]] static Tables prepare(const LetterSet& letters) {
    return {load(letters.low_half.data()), load(letters.high_half.data())};
  }

  [[gnu::target("ssse3")]] static WordMarks mark_words(const char* p, const Tables& tables) {
    alignas(16) static constexpr unsigned char BIT[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                          1, 2, 4, 8, 16, 32, 64, 128};
    const __m128i bit_of = load(BIT);
    std::uint64_t separators = 0;
    std::uint64_t among = 0;
    for (std::size_t group = 0; group < STRIDE / 16; ++group) {
      const __m128i x = load(p + 16 * group);
      separators |= mask(_mm_cmpeq_epi8(x, bytes('\n')), group);
      // The low nibble picks the entry, with bit 7 kept so that each half
      // gives 0 for the bytes of the other; the high nibble picks the bit.
      const __m128i under_0x80 = _mm_and_si128(x, bytes(0x8F));
      const __m128i from_0x80 = _mm_xor_si128(under_0x80, bytes(0x80));
      const __m128i entry = _mm_or_si128(_mm_shuffle_epi8(tables.low_half, under_0x80),
                                         _mm_shuffle_epi8(tables.high_half, from_0x80));
      const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), bytes(0x0F));
      const __m128i bit = _mm_shuffle_epi8(bit_of, high);
      among |= mask(_mm_cmpeq_epi8(_mm_and_si128(entry, bit), bit), group);
    }
    return {separators, among};
  }
};

}  // namespace text
