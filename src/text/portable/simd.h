// The portable primitives, for any processor: eight bytes at a time in a
// 64-bit word, the first byte lowest whatever the processor's byte order,
// with the arithmetic that marks bytes without a carry from one byte to the
// next. Each marks a byte by its high bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace text::swar {

inline constexpr std::uint64_t ONES = 0x0101010101010101;
inline constexpr std::uint64_t HIGH = 0x8080808080808080;

// The eight bytes at p, the first lowest.
inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Each byte equal to `b`.
inline std::uint64_t equal(std::uint64_t word, unsigned char b) {
  const std::uint64_t x = word ^ (ONES * b);
  return ~(((x & ~HIGH) + ~HIGH) | x) & HIGH;
}

// Each byte of `limit` or under, for a limit under 0x80.
inline std::uint64_t at_most(std::uint64_t word, unsigned char limit) {
  return ~((word | HIGH) - ONES * (limit + 1u)) & ~word & HIGH;
}

// Each byte 80-BF, which only a UTF-8 sequence may need: bit 7 set and bit 6
// clear.
inline std::uint64_t continuations(std::uint64_t word) { return word & ~(word << 1) & HIGH; }

// Each byte from E0 on: its three high bits set.
inline std::uint64_t from_e0(std::uint64_t word) { return word & (word << 1) & (word << 2) & HIGH; }

// Each byte 80-9F: bit 7 set, bits 6 and 5 clear.
inline std::uint64_t from_80_to_9f(std::uint64_t word) {
  return word & ~(word << 1) & ~(word << 2) & HIGH;
}

// Of the raw text at p, each byte 80-9F, and each from E0 on that a byte
// 80-BF follows: the bytes that may change what a line reads as.
inline std::uint64_t line_changers(const char* p) {
  const std::uint64_t word = load(p);
  return from_80_to_9f(word) | (from_e0(word) & continuations(load(p + 1)));
}

// The high bits of the eight bytes as eight bits, the first byte's lowest.
inline std::uint64_t gather(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080) >> 56;
}

}  // namespace text::swar
