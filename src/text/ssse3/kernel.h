// The SSSE3 kernel: sixteen bytes at a time, a stride in four groups. The
// bytes of the slow way and the letters are looked up by nibbles, one
// shuffle a nibble.
#pragma once

#include <tmmintrin.h>

#include "text/candidates.h"
#include "text/rules/byte_rules.h"
#include "text/ssse3/simd.h"
#include "text/stride_bits.h"

namespace text {

struct Ssse3Kernel {
  [[MOTS_SSSE3_TARGET]] static std::uint64_t line_ends(const char* p) {
    __m128i ends[4];
    for (int group = 0; group < 4; ++group) {
      ends[group] = _mm_cmpeq_epi8(ssse3::load(p + 16 * group), ssse3::bytes('\n'));
    }
    return ssse3::mask(ends);
  }

  // LFs count as bytes over HIGHEST_SPECIAL, so that one minimum over the
  // eight loads shows a pair of strides that holds nothing else up to it.
  // In a list whose lines end in CR LF, the CR of each CR LF counts as an LF
  // does there, taken over HIGHEST_SPECIAL by byte_rules::BEFORE_LF_FLIP
  // (flipped in each byte that an LF follows), so that a CR that no LF
  // follows makes the pair not plain. A byte watched for makes the pair not
  // plain: bytes 80-BF are, plus 0x40, those from C0 on, which one unsigned
  // maximum shows (SSSE3 has no signed minimum of bytes); in raw text, a byte
  // 80-9F or any byte from E0 on, which one maximum shows, makes it not
  // plain, and the exact look then tells those from E0 on that a byte 80-BF
  // follows. The LFs are counted as bytes of -1 summed up, since a processor with
  // SSSE3 may lack POPCNT.
  template <bool CR_LF, Watch WATCH>
  [[MOTS_SSSE3_TARGET]] static PairLineEnds scan_pair(const char* p) {
    __m128i ends[2][4];
    __m128i least = ssse3::bytes(0xFF);
    __m128i most_raised = _mm_setzero_si128();
    __m128i changers = _mm_setzero_si128();
    __m128i most = _mm_setzero_si128();
    __m128i counts = _mm_setzero_si128();
    for (int stride = 0; stride < 2; ++stride) {
      for (int group = 0; group < 4; ++group) {
        const __m128i x = ssse3::load(p + 64 * stride + 16 * group);
        ends[stride][group] = _mm_cmpeq_epi8(x, ssse3::bytes('\n'));
        __m128i seen = x;
        if constexpr (CR_LF) {
          const __m128i before_lf =
              _mm_cmpeq_epi8(ssse3::load(p + 64 * stride + 16 * group + 1), ssse3::bytes('\n'));
          seen =
              _mm_xor_si128(x, _mm_and_si128(before_lf, ssse3::bytes(byte_rules::BEFORE_LF_FLIP)));
        }
        least = _mm_min_epu8(least, _mm_or_si128(seen, ends[stride][group]));
        if constexpr (WATCH == Watch::CONTINUATIONS) {
          most_raised = ssse3::watch_continuations(most_raised, x);
        }
        if constexpr (WATCH == Watch::LINE_CHANGERS) {
          changers = _mm_or_si128(changers, ssse3::from_80_to_9f(x));
          most = _mm_max_epu8(most, x);
        }
        counts = _mm_sub_epi8(counts, ends[stride][group]);
      }
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    const int line_ends = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    const __m128i limit = ssse3::bytes(byte_rules::HIGHEST_SPECIAL);
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(least, limit), least);
    if constexpr (WATCH == Watch::CONTINUATIONS)
      low = _mm_or_si128(low, ssse3::watched(most_raised));
    if constexpr (WATCH == Watch::LINE_CHANGERS) {
      low = _mm_or_si128(low, _mm_or_si128(changers, ssse3::from_e0(most)));
    }
    const std::uint64_t first = ssse3::mask(ends[0]);
    const std::uint64_t second = ssse3::mask(ends[1]);
    return {first, second, line_ends, _mm_movemask_epi8(low) == 0};
  }

  // The bytes 80-BF of the stride at p: as signed bytes, those below C0.
  [[MOTS_SSSE3_TARGET]] static std::uint64_t continuations(const char* p) {
    __m128i found[4];
    for (int group = 0; group < 4; ++group) {
      found[group] = ssse3::continuations(ssse3::load(p + 16 * group));
    }
    return ssse3::mask(found);
  }

  // No LZCNT: a count of leading zeros tells a zero apart with a branch.
  static constexpr bool COUNTS_LEADING_ZEROS = false;

  // Runs `work` out of line, compiled for SSSE3 as one with what it calls.
  template <typename Work>
  [[MOTS_SSSE3_TARGET, gnu::noinline, gnu::flatten]] static void out_of_line(const Work& work) {
    work();
  }

  // The bytes 80-9F of the stride at p, and those from E0 on that a byte
  // 80-BF follows, reading one byte past it.
  [[MOTS_SSSE3_TARGET]] static std::uint64_t line_changers(const char* p) {
    __m128i found[4];
    for (int group = 0; group < 4; ++group) {
      found[group] =
          ssse3::line_changers(ssse3::load(p + 16 * group), ssse3::load(p + 16 * group + 1));
    }
    return ssse3::mask(found);
  }

  [[MOTS_SSSE3_TARGET]] static std::uint64_t carriage_returns(const char* p) {
    __m128i crs[4];
    for (int group = 0; group < 4; ++group) {
      crs[group] = _mm_cmpeq_epi8(ssse3::load(p + 16 * group), ssse3::bytes('\r'));
    }
    return ssse3::mask(crs);
  }

  [[MOTS_SSSE3_TARGET]] static std::uint64_t special_bytes(const char* p) {
    const __m128i low_table = ssse3::load(byte_rules::SPECIAL_NIBBLES.low.data());
    const __m128i high_table = ssse3::load(byte_rules::SPECIAL_NIBBLES.high.data());
    __m128i not_special[4];
    for (int group = 0; group < 4; ++group) {
      const __m128i x = ssse3::load(p + 16 * group);
      // The low nibble's entry straight from x: bytes from 0x80 on select
      // 0, and none of them is special.
      static_assert(byte_rules::no_special_byte_from_0x80());
      const __m128i classes = _mm_and_si128(_mm_shuffle_epi8(low_table, x),
                                            _mm_shuffle_epi8(high_table, ssse3::high_nibbles(x)));
      not_special[group] = _mm_cmpeq_epi8(classes, _mm_setzero_si128());
    }
    return ~ssse3::mask(not_special);
  }

  struct Tables {
    __m128i low;
    __m128i high;
  };
  [[MOTS_SSSE3_TARGET]] static Tables prepare(const LetterSet& letters) {
    return {ssse3::load(letters.low.data()), ssse3::load(letters.high.data())};
  }

  [[MOTS_SSSE3_TARGET]] static WordBits word_bits(const char* p, const Tables& tables) {
    __m128i classes[4];
    __m128i outside[4];
    for (int group = 0; group < 4; ++group) {
      const __m128i x = ssse3::load(p + 16 * group);
      classes[group] =
          _mm_and_si128(_mm_shuffle_epi8(tables.low, _mm_and_si128(x, ssse3::bytes(0x0F))),
                        _mm_shuffle_epi8(tables.high, ssse3::high_nibbles(x)));
      outside[group] = _mm_cmpeq_epi8(classes[group], _mm_setzero_si128());
    }
    return {ssse3::mask(classes), ssse3::mask(outside)};  // bit 7 of a class: LINE_END_CLASS
  }
};

}  // namespace text
