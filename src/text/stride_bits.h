// What a kernel tells of the bytes it reads, one bit per byte, bit i for
// byte i of a stride: the common language of the kernels and of the logic
// of the loader and of the search above them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace text {

// Bytes are taken this many at a time, one bit each in a 64-bit mask.
inline constexpr std::size_t STRIDE = 64;

// What the loader watches for beyond the line ends and the bytes of the slow
// way, by what the text is.
enum class Watch : unsigned char {
  // Nothing: decoded text, whose bytes are what they read as.
  NOTHING,
  // Bytes 80-BF, which send their line the slow way: text read byte by byte
  // that holds no UTF-8 sequence so far, where one of them may be a
  // character of Windows-1252 or begin to show that the text holds
  // sequences, and counting stops past the line that shows it.
  // Once a line has shown a character of Windows-1252, the exact look takes
  // only the bytes 80-BF that may change what their line makes: one behind
  // a byte that leads a sequence, or one 80-9F that reads as a byte of the
  // rules (rules/entry.h); the others read as bytes that a word may hold
  // (0x9C as two letters), and their lines stand as they are.
  CONTINUATIONS,
  // Bytes 80-9F, and bytes from E0 on followed by one 80-BF, which send their
  // line the slow way: raw UTF-8 text, where only a character of
  // Windows-1252 or a sequence of three bytes or four may change what a line
  // makes (utf8::STRAYS_READ_AS_THEMSELVES_FROM, utf8::LONG_LEADS_FROM).
  LINE_CHANGERS,
};

// Two strides of the list as it is read.
struct PairLineEnds {
  std::uint64_t first_ends;   // the LFs of the first stride
  std::uint64_t second_ends;  // and of the second
  int line_ends;              // how many LFs the two hold
  // No byte up to byte_rules::HIGHEST_SPECIAL but LFs (and, in a list whose
  // lines end in CR LF, the bytes that byte_rules::BEFORE_LF_FLIP passes
  // before an LF): none of the slow way. When false, there may be some.
  bool plain;
};

// A stride of the text as the search walks it.
struct WordBits {
  std::uint64_t separators;  // LF, or the CR of a CR LF
  std::uint64_t outside;     // neither among the letters nor a separator
};

// The bits of a stride that hold bytes of [at, at + left).
inline std::uint64_t bits_within(std::size_t left) {
  return left >= STRIDE ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
}

// The offset of the lowest bit.
inline std::size_t lowest_bit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}
// The offset just past the highest bit.
inline std::size_t past_highest_bit(std::uint64_t bits) {
  return STRIDE - static_cast<std::size_t>(std::countl_zero(bits));
}

}  // namespace text
