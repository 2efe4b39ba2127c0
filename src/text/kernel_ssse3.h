// The SSSE3 kernel: sixteen bytes at a time, a stride in four groups. The
// bytes of the slow way and the letters are looked up by nibbles, one
// shuffle a nibble.
#pragma once

#include <tmmintrin.h>

#include "text/byte_rules.h"
#include "text/candidates.h"
#include "text/stride_bits.h"

namespace text {

struct Ssse3Kernel {
  [[gnu::target("ssse3")]] static __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  }
  [[gnu::target("ssse3")]] static __m128i bytes(unsigned char b) {
    return _mm_set1_epi8(static_cast<char>(b));
  }
  [[gnu::target("ssse3")]] static __m128i high_nibbles(__m128i x) {
    return _mm_and_si128(_mm_srli_epi16(x, 4), bytes(0x0F));
  }
  [[gnu::target("ssse3")]] static std::uint64_t mask(const __m128i (&groups)[4]) {
    std::uint64_t bits = 0;
    for (int group = 0; group < 4; ++group) {
      bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(groups[group]))}
              << (16 * group);
    }
    return bits;
  }

  [[gnu::target("ssse3")]] static std::uint64_t line_ends(const char* p) {
    __m128i ends[4];
    for (int group = 0; group < 4; ++group) {
      ends[group] = _mm_cmpeq_epi8(load(p + 16 * group), bytes('\n'));
    }
    return mask(ends);
  }

  // LFs count as bytes over HIGHEST_SPECIAL, so that one minimum over the
  // eight loads shows a pair of strides that holds nothing else up to it.
  // In a list whose lines end in CR LF, the CR of each CR LF counts as an LF
  // does there, and the pair is plain only when each of its CRs is followed
  // by an LF. Watching for UTF-8, a byte 80-BF, which only a sequence may
  // need, makes the pair not plain: plus 0x40, those from C0 on, which one
  // unsigned maximum shows (SSSE3 has no signed minimum of bytes). The LFs
  // are counted as bytes of -1 summed up, since a processor with SSSE3 may
  // lack POPCNT.
  template <bool CR_LF, bool WATCH>
  [[gnu::target("ssse3")]] static PairLineEnds scan_pair(const char* p) {
    __m128i ends[2][4];
    __m128i crs[2][4];
    __m128i least = bytes(0xFF);
    __m128i most_raised = _mm_setzero_si128();
    __m128i counts = _mm_setzero_si128();
    for (int stride = 0; stride < 2; ++stride) {
      for (int group = 0; group < 4; ++group) {
        const __m128i x = load(p + 64 * stride + 16 * group);
        ends[stride][group] = _mm_cmpeq_epi8(x, bytes('\n'));
        __m128i passed = ends[stride][group];
        if constexpr (CR_LF) {
          crs[stride][group] = _mm_cmpeq_epi8(x, bytes('\r'));
          passed = _mm_or_si128(passed, crs[stride][group]);
        }
        least = _mm_min_epu8(least, _mm_or_si128(x, passed));
        if constexpr (WATCH) most_raised = _mm_max_epu8(most_raised, _mm_add_epi8(x, bytes(0x40)));
        counts = _mm_sub_epi8(counts, ends[stride][group]);
      }
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    const int line_ends = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    const __m128i limit = bytes(byte_rules::HIGHEST_SPECIAL);
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(least, limit), least);
    if constexpr (WATCH) {
      low = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_max_epu8(most_raised, bytes(0xC0)), most_raised));
    }
    const std::uint64_t first = mask(ends[0]);
    const std::uint64_t second = mask(ends[1]);
    // One return a case: a plain flag assigned twice made the loop of LF
    // lists slower.
    if constexpr (CR_LF) {
      return {first, second, line_ends,
              _mm_movemask_epi8(low) == 0 &&
                  !holds_lone_cr(mask(crs[0]), mask(crs[1]), first, second, p[2 * STRIDE] == '\n')};
    } else {
      return {first, second, line_ends, _mm_movemask_epi8(low) == 0};
    }
  }

  // The bytes 80-BF of the stride at p: as signed bytes, those below C0.
  [[gnu::target("ssse3")]] static std::uint64_t continuations(const char* p) {
    __m128i found[4];
    for (int group = 0; group < 4; ++group) {
      found[group] = _mm_cmplt_epi8(load(p + 16 * group), bytes(0xC0));
    }
    return mask(found);
  }

  [[gnu::target("ssse3")]] static std::uint64_t carriage_returns(const char* p) {
    __m128i crs[4];
    for (int group = 0; group < 4; ++group) {
      crs[group] = _mm_cmpeq_epi8(load(p + 16 * group), bytes('\r'));
    }
    return mask(crs);
  }

  [[gnu::target("ssse3")]] static std::uint64_t special_bytes(const char* p) {
    const __m128i low_table = load(byte_rules::SPECIAL_NIBBLES.low.data());
    const __m128i high_table = load(byte_rules::SPECIAL_NIBBLES.high.data());
    __m128i plain[4];
    for (int group = 0; group < 4; ++group) {
      const __m128i x = load(p + 16 * group);
      // The low nibble's entry straight from x: bytes from 0x80 on select
      // 0, and none of them is special.
      static_assert(byte_rules::no_special_byte_from_0x80());
      const __m128i classes = _mm_and_si128(_mm_shuffle_epi8(low_table, x),
                                            _mm_shuffle_epi8(high_table, high_nibbles(x)));
      plain[group] = _mm_cmpeq_epi8(classes, _mm_setzero_si128());
    }
    return ~mask(plain);
  }

  struct Tables {
    __m128i low;
    __m128i high;
  };
  [[gnu::target("ssse3")]] static Tables prepare(const LetterSet& letters) {
    return {load(letters.low.data()), load(letters.high.data())};
  }

  [[gnu::target("ssse3")]] static WordBits word_bits(const char* p, const Tables& tables) {
    __m128i classes[4];
    __m128i outside[4];
    for (int group = 0; group < 4; ++group) {
      const __m128i x = load(p + 16 * group);
      classes[group] = _mm_and_si128(_mm_shuffle_epi8(tables.low, _mm_and_si128(x, bytes(0x0F))),
                                     _mm_shuffle_epi8(tables.high, high_nibbles(x)));
      outside[group] = _mm_cmpeq_epi8(classes[group], _mm_setzero_si128());
    }
    return {mask(classes), mask(outside)};  // bit 7 of a class: LINE_END_CLASS
  }
};

}  // namespace text
