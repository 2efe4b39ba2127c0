// The AVX2 kernel: thirty-two bytes at a time, a stride in two halves, with
// the lookups of the SSSE3 kernel (a shuffle works on each sixteen-byte
// lane, so each table stands in both).
#pragma once

#include <immintrin.h>

#include <bit>

#include "text/avx2/simd.h"
#include "text/candidates.h"
#include "text/rules/byte_rules.h"
#include "text/stride_bits.h"

namespace text {

struct Avx2Kernel {
  [[MOTS_AVX2_TARGET]] static std::uint64_t line_ends(const char* p) {
    return avx2::mask(_mm256_cmpeq_epi8(avx2::load(p), avx2::bytes('\n')),
                      _mm256_cmpeq_epi8(avx2::load(p + 32), avx2::bytes('\n')));
  }

  // LFs count as bytes over HIGHEST_SPECIAL, so that one minimum over the
  // four loads shows a pair of strides that holds nothing else up to it. In
  // a list whose lines end in CR LF, the CR of each CR LF counts as an LF
  // does there, taken over HIGHEST_SPECIAL by byte_rules::BEFORE_LF_FLIP
  // (flipped in each byte that an LF follows), so that a CR that no LF
  // follows makes the pair not plain. A byte watched for makes the pair not
  // plain: bytes 80-BF are, as signed bytes, those below C0, and bytes 80-9F
  // those below A0, which one signed minimum shows; in raw text, any byte
  // from E0 on, which one unsigned maximum shows, makes it not plain too,
  // and the exact look then tells those that a byte 80-BF follows.
  template <bool CR_LF, Watch WATCH>
  [[MOTS_AVX2_TARGET]] static PairLineEnds scan_pair(const char* p) {
    __m256i ends[4];
    __m256i least;
    __m256i least_signed;
    __m256i most;
    for (int i = 0; i < 4; ++i) {
      const __m256i x = avx2::load(p + 32 * i);
      ends[i] = _mm256_cmpeq_epi8(x, avx2::bytes('\n'));
      __m256i seen = x;
      if constexpr (CR_LF) {
        const __m256i before_lf = _mm256_cmpeq_epi8(avx2::load(p + 32 * i + 1), avx2::bytes('\n'));
        seen = _mm256_xor_si256(
            x, _mm256_and_si256(before_lf, avx2::bytes(byte_rules::BEFORE_LF_FLIP)));
      }
      // The first load starts each reduction: no constant to fold in.
      const __m256i open = _mm256_or_si256(seen, ends[i]);
      least = i == 0 ? open : _mm256_min_epu8(least, open);
      least_signed = i == 0 ? x : _mm256_min_epi8(least_signed, x);
      most = i == 0 ? x : _mm256_max_epu8(most, x);
    }
    const __m256i limit = avx2::bytes(byte_rules::HIGHEST_SPECIAL);
    __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(least, limit), least);
    if constexpr (WATCH == Watch::CONTINUATIONS) {
      low = _mm256_or_si256(low, avx2::continuations(least_signed));
    }
    if constexpr (WATCH == Watch::LINE_CHANGERS) {
      low = _mm256_or_si256(
          low, _mm256_or_si256(avx2::from_80_to_9f(least_signed), avx2::from_e0(most)));
    }
    const std::uint64_t first = avx2::mask(ends[0], ends[1]);
    const std::uint64_t second = avx2::mask(ends[2], ends[3]);
    return {first, second, std::popcount(first) + std::popcount(second),
            _mm256_testz_si256(low, low) != 0};
  }

  // The bytes 80-BF of the stride at p.
  [[MOTS_AVX2_TARGET]] static std::uint64_t continuations(const char* p) {
    return avx2::mask(avx2::continuations(avx2::load(p)), avx2::continuations(avx2::load(p + 32)));
  }

  // The search's bit work counts leading zeros with LZCNT.
  static constexpr bool COUNTS_LEADING_ZEROS = true;

  // Runs `work` out of line, compiled for AVX2 as one with what it calls.
  template <typename Work>
  [[MOTS_AVX2_TARGET, gnu::noinline, gnu::flatten]] static void out_of_line(const Work& work) {
    work();
  }

  // The bytes 80-9F of the stride at p, and those from E0 on that a byte
  // 80-BF follows, reading one byte past it.
  [[MOTS_AVX2_TARGET]] static std::uint64_t line_changers(const char* p) {
    return avx2::mask(avx2::line_changers(avx2::load(p), avx2::load(p + 1)),
                      avx2::line_changers(avx2::load(p + 32), avx2::load(p + 33)));
  }

  [[MOTS_AVX2_TARGET]] static std::uint64_t carriage_returns(const char* p) {
    return avx2::mask(_mm256_cmpeq_epi8(avx2::load(p), avx2::bytes('\r')),
                      _mm256_cmpeq_epi8(avx2::load(p + 32), avx2::bytes('\r')));
  }

  [[MOTS_AVX2_TARGET]] static __m256i special_half(__m256i x) {
    // The low nibble's entry straight from x: bytes from 0x80 on select 0,
    // and none of them is special.
    static_assert(byte_rules::no_special_byte_from_0x80());
    const __m256i low = _mm256_shuffle_epi8(avx2::table(byte_rules::SPECIAL_NIBBLES.low.data()), x);
    const __m256i high = _mm256_shuffle_epi8(avx2::table(byte_rules::SPECIAL_NIBBLES.high.data()),
                                             avx2::high_nibbles(x));
    return _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
  }
  [[MOTS_AVX2_TARGET]] static std::uint64_t special_bytes(const char* p) {
    return ~avx2::mask(special_half(avx2::load(p)), special_half(avx2::load(p + 32)));
  }

  struct Tables {
    __m256i low;
    __m256i high;
  };
  [[MOTS_AVX2_TARGET]] static Tables prepare(const LetterSet& letters) {
    return {avx2::table(letters.low.data()), avx2::table(letters.high.data())};
  }

  [[MOTS_AVX2_TARGET]] static WordBits word_bits(const char* p, const Tables& tables) {
    __m256i classes[2];
    for (int half = 0; half < 2; ++half) {
      const __m256i x = avx2::load(p + 32 * half);
      const __m256i low = _mm256_shuffle_epi8(tables.low, _mm256_and_si256(x, avx2::bytes(0x0F)));
      const __m256i high = _mm256_shuffle_epi8(tables.high, avx2::high_nibbles(x));
      classes[half] = _mm256_and_si256(low, high);
    }
    const __m256i zero = _mm256_setzero_si256();
    return {avx2::mask(classes[0], classes[1]),  // bit 7: LINE_END_CLASS
            avx2::mask(_mm256_cmpeq_epi8(classes[0], zero), _mm256_cmpeq_epi8(classes[1], zero))};
  }
};

}  // namespace text
