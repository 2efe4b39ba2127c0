// Implementation details: decoding goes left to right with two cursors, the
// byte being read (`in`) and the byte being written (`out`, never past
// `in`), so that it works in place: a unit of two bytes reads as one or two
// (a ligature) and a surrogate pair of four as one. Four units go a turn
// while they are all below 0x100.
#include "text/encoding/utf16.h"

#include <cstring>

#include "text/encoding/reads_as.h"

namespace text::utf16 {

namespace {

// Leaves the raw bytes from p.in on, a character cut by the end of the
// read, behind the decoded bytes for the next call.
Position leave_pending(char* text, Position p, std::size_t end, std::size_t& pending) {
  pending = end - p.in;
  std::memmove(text + p.out, text + p.in, pending);
  return {end, p.out};
}

unsigned unit_at(const char* text, std::size_t at, bool big_endian) {
  const auto first = static_cast<unsigned char>(text[at]);
  const auto second = static_cast<unsigned char>(text[at + 1]);
  return big_endian ? first << 8 | second : second << 8 | first;
}

constexpr bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Position decode_units(char* text, Position p, std::size_t until, std::size_t end, bool at_end,
                      bool big_endian, std::size_t& pending) {
  // Where a unit's high byte and its low byte stand in its two bytes.
  const std::size_t high = big_endian ? 0 : 1;
  const std::size_t low = 1 - high;
  while (p.in < until) {
    // Four units a turn while their high bytes are all 0.
    // Performance-critical, please benchmark any change.
    while (end - p.in >= 8 && p.in < until) {
      const char* const units = text + p.in;
      if ((units[high] | units[high + 2] | units[high + 4] | units[high + 6]) != 0) break;
      for (std::size_t k = 0; k < 4; ++k) text[p.out + k] = units[2 * k + low];
      p = {p.in + 8, p.out + 4};
    }
    if (p.in >= until) break;
    if (end - p.in < 2) {  // an odd byte
      if (!at_end) return leave_pending(text, p, end, pending);
      text[p.out] = '?';
      return {end, p.out + 1};
    }
    const unsigned unit = unit_at(text, p.in, big_endian);
    if (!is_high_surrogate(unit) && !is_low_surrogate(unit)) {
      p = {p.in + 2, p.out + put_character(text + p.out, unit)};
      continue;
    }
    if (is_high_surrogate(unit)) {  // whose low one may follow
      if (end - p.in < 4 && !at_end) return leave_pending(text, p, end, pending);
      if (end - p.in >= 4) {
        const unsigned low = unit_at(text, p.in + 2, big_endian);
        if (is_low_surrogate(low)) {
          const char32_t c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          p = {p.in + 4, p.out + put_character(text + p.out, c)};
          continue;
        }
      }
    }
    text[p.out] = '?';  // a lone surrogate
    p = {p.in + 2, p.out + 1};
  }
  return p;
}

std::size_t decode(char* text, std::size_t from, std::size_t to, bool at_end, Decoder& decoder) {
  const Position p = start(from, decoder);
  return decode_units(text, p, to, to, at_end, decoder.big_endian, decoder.pending).out;
}

}  // namespace text::utf16
