// The portable kernel, for any processor: eight bytes at a time in a 64-bit
// word (the primitives of simd_portable.h), and the letters and the bytes of
// the slow way looked up byte by byte. It is the reference of the vector
// kernels.
#pragma once

#include <bit>

#include "text/candidates.h"
#include "text/portable/simd.h"
#include "text/rules/byte_rules.h"
#include "text/stride_bits.h"

namespace text {

struct PortableKernel {
  static std::uint64_t line_ends(const char* p) {
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8) {
      ends |= swar::gather(swar::equal(swar::load(p + i), '\n')) << i;
    }
    return ends;
  }
  // The bytes up to HIGHEST_SPECIAL other than LFs, as high bits.
  static std::uint64_t low_bytes(std::uint64_t word) {
    static_assert(byte_rules::no_special_byte_from_0x80());  // as at_most needs
    return swar::at_most(word, byte_rules::HIGHEST_SPECIAL) & ~swar::equal(word, '\n');
  }

  // In a list whose lines end in CR LF, the CR of each CR LF passes, taken
  // over HIGHEST_SPECIAL by byte_rules::BEFORE_LF_FLIP (flipped in each byte
  // that an LF follows), so that a CR that no LF follows makes the pair not
  // plain. A byte watched for makes it not plain; in raw text, any byte
  // from E0 on too, and the exact look then tells those that a byte 80-BF
  // follows.
  template <bool CR_LF, Watch WATCH>
  static PairLineEnds scan_pair(const char* p) {
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 2 * STRIDE; i += 8) {
      const std::uint64_t word = swar::load(p + i);
      // Each byte that an LF follows flipped, as the vector kernels do it:
      // the bit of each byte's equal() moved to BEFORE_LF_FLIP.
      const std::uint64_t flip =
          CR_LF ? (swar::equal(swar::load(p + i + 1), '\n') >> 7) * byte_rules::BEFORE_LF_FLIP : 0;
      low |= swar::at_most(word ^ flip, byte_rules::HIGHEST_SPECIAL) & ~swar::equal(word, '\n');
      if constexpr (WATCH == Watch::CONTINUATIONS) low |= swar::continuations(word);
      if constexpr (WATCH == Watch::LINE_CHANGERS) {
        low |= swar::from_80_to_9f(word) | swar::from_e0(word);
      }
    }
    const std::uint64_t first = line_ends(p);
    const std::uint64_t second = line_ends(p + STRIDE);
    return {first, second, std::popcount(first) + std::popcount(second), low == 0};
  }

  // No LZCNT: a count of leading zeros tells a zero apart with a branch.
  static constexpr bool COUNTS_LEADING_ZEROS = false;

  // Runs `work` out of line.
  template <typename Work>
  [[gnu::noinline, gnu::flatten]] static void out_of_line(const Work& work) {
    work();
  }

  static std::uint64_t continuations(const char* p) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8) {
      found |= swar::gather(swar::continuations(swar::load(p + i))) << i;
    }
    return found;
  }

  // Reads one byte past the stride.
  static std::uint64_t line_changers(const char* p) {
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8)
      found |= swar::gather(swar::line_changers(p + i)) << i;
    return found;
  }

  static std::uint64_t carriage_returns(const char* p) {
    std::uint64_t crs = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8) {
      crs |= swar::gather(swar::equal(swar::load(p + i), '\r')) << i;
    }
    return crs;
  }

  // Out of line, as the rare look that it is: inlined into the loop of the
  // loader, it slows the common case.
  [[gnu::noinline]] static std::uint64_t special_bytes(const char* p) {
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8)
      low |= swar::gather(low_bytes(swar::load(p + i))) << i;
    std::uint64_t found = 0;
    for (; low != 0; low &= low - 1) {
      const int at = std::countr_zero(low);
      found |= std::uint64_t{byte_rules::is_special(static_cast<unsigned char>(p[at]))} << at;
    }
    return found;
  }

  using Tables = const LetterSet*;
  static Tables prepare(const LetterSet& letters) { return &letters; }

  static WordBits word_bits(const char* p, Tables letters) {
    std::uint64_t separators = 0;
    std::uint64_t outside = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8) {
      const std::uint64_t word = swar::load(p + i);
      separators |= swar::gather(swar::equal(word, '\n') | swar::equal(word, '\r')) << i;
      for (std::size_t k = i; k < i + 8; ++k) {
        outside |= std::uint64_t{letters->outside[static_cast<unsigned char>(p[k])]} << k;
      }
    }
    return {separators, outside};
  }
};

}  // namespace text
