// The portable kernel, for any processor: eight bytes at a time in a 64-bit
// word (the first byte lowest, whatever the processor's byte order), with
// the arithmetic that marks bytes without a carry from one to the next, and
// the letters looked up byte by byte. It is the reference of the vector
// kernels.
#pragma once

#include <bit>
#include <cstring>

#include "text/byte_rules.h"
#include "text/kernels.h"

namespace text {

struct PortableKernel {
  static constexpr std::uint64_t ONES = 0x0101010101010101;
  static constexpr std::uint64_t HIGH = 0x8080808080808080;

  static std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }
  // The high bit of each byte equal to `b`.
  static std::uint64_t equal(std::uint64_t word, unsigned char b) {
    const std::uint64_t x = word ^ (ONES * b);
    return ~(((x & ~HIGH) + ~HIGH) | x) & HIGH;
  }
  // The high bit of each byte of `limit` or under (limit < 0x80).
  static std::uint64_t at_most(std::uint64_t word, unsigned char limit) {
    return ~((word | HIGH) - ONES * (limit + 1u)) & ~word & HIGH;
  }
  // The high bits of the eight bytes as eight bits, the first byte's lowest.
  static std::uint64_t gather(std::uint64_t high_bits) {
    return ((high_bits >> 7) * 0x0102040810204080) >> 56;
  }

  static void fold_word(char* p, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
      p[i] = static_cast<char>(byte_rules::FOLDED[static_cast<unsigned char>(p[i])]);
    }
  }

  static LineMarks mark_lines(const char* p) {
    std::uint64_t ends = 0;
    std::uint64_t candidates = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8) {
      const std::uint64_t word = load(p + i);
      ends |= gather(equal(word, '\n')) << i;
      candidates |= gather(at_most(word, byte_rules::LAST_CANDIDATE)) << i;
    }
    return {ends, candidates};
  }

  using Tables = const LetterSet*;
  static Tables prepare(const LetterSet& letters) { return &letters; }

  static WordMarks mark_words(const char* p, Tables letters) {
    std::uint64_t separators = 0;
    std::uint64_t among = 0;
    for (std::size_t i = 0; i < STRIDE; i += 8) {
      separators |= gather(equal(load(p + i), '\n')) << i;
      for (std::size_t k = i; k < i + 8; ++k) {
        among |= std::uint64_t{letters->among[static_cast<unsigned char>(p[k])]} << k;
      }
    }
    return {separators, among};
  }
};

}  // namespace text
