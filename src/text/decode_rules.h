// The rules of decoding, written once: which list is UTF-16, what a
// character becomes in ISO 8859-1, and which UTF-8 sequences are well
// formed, as the Unicode standard's table gives them. The scalar decoders
// apply them; the vector decoders take the common case of UTF-16 only, and a
// compile-time check ties it to them.
//
// A list that starts with the mark FF FE or FE FF is UTF-16 (little- or
// big-endian) throughout; any other list is read byte by byte, where each
// well-formed UTF-8 sequence of a character beyond ASCII is read as that
// character and every other byte stays what it is, so that an ISO 8859-1
// list comes out byte for byte. What a character becomes: U+0080 to U+00FF
// its byte, U+0152 and U+0153 "OE" and "oe", U+2018 and U+2019 the
// apostrophe, U+FEFF nothing, any other character beyond U+00FF '?'; in
// UTF-16, a lone surrogate or an odd last byte is '?' too. No output is
// longer than its input.
#pragma once

#include <array>
#include <cstddef>

namespace text {

enum class Encoding : unsigned char { UNDECIDED, BYTES, UTF16_LE, UTF16_BE };

// The encoding of a list whose first two bytes are these.
constexpr Encoding encoding_of_start(unsigned char first, unsigned char second) {
  if (first == 0xFF && second == 0xFE) return Encoding::UTF16_LE;
  if (first == 0xFE && second == 0xFF) return Encoding::UTF16_BE;
  return Encoding::BYTES;
}

// Whether a list whose one byte so far is `first` may still start with a
// UTF-16 mark.
constexpr bool may_start_a_mark(unsigned char first) { return first >= 0xFE; }

// What a character becomes in ISO 8859-1: written at `out`, whose two
// bytes from there on have been read; returns how many bytes.
constexpr std::size_t put_character(char* out, char32_t c) {
  if (c < 0x100) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  switch (c) {
    case 0x152:  // Œ
      out[0] = 'O';
      out[1] = 'E';
      return 2;
    case 0x153:  // œ
      out[0] = 'o';
      out[1] = 'e';
      return 2;
    case 0x2018:  // the typographic apostrophes
    case 0x2019:
      out[0] = '\'';
      return 1;
    case 0xFEFF:  // the byte order mark, wherever it stands
      return 0;
    default:
      out[0] = '?';
      return 1;
  }
}

// The well-formed UTF-8 sequences of a character beyond ASCII, as the
// Unicode standard's table gives them: a lead byte, the range of the second
// byte, and 80-BF for any further byte.
struct LeadRange {
  unsigned char first_low, first_high, second_low, second_high, length;
};
inline constexpr LeadRange WELL_FORMED[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

struct LeadRule {
  unsigned char length = 0;  // 0: the byte leads no sequence
  unsigned char second_low = 0;
  unsigned char second_high = 0;
};
constexpr std::array<LeadRule, 256> make_lead_rules() {
  std::array<LeadRule, 256> rules{};
  for (const LeadRange& range : WELL_FORMED) {
    for (int b = range.first_low; b <= range.first_high; ++b) {
      rules[b] = {range.length, range.second_low, range.second_high};
    }
  }
  return rules;
}
inline constexpr std::array<LeadRule, 256> LEAD_RULES = make_lead_rules();

// The length of the well-formed sequence that starts at s, of which
// `available` bytes are there; 0 when there is none, and CUT when the
// bytes that are there may still begin one.
inline constexpr int CUT = -1;
constexpr int sequence_at(const unsigned char* s, std::size_t available, char32_t& c) {
  const LeadRule rule = LEAD_RULES[s[0]];
  if (rule.length == 0) return 0;
  c = s[0] & (0x7Fu >> rule.length);
  for (std::size_t k = 1; k < rule.length; ++k) {
    if (k == available) return CUT;
    const unsigned char low = k == 1 ? rule.second_low : 0x80;
    const unsigned char high = k == 1 ? rule.second_high : 0xBF;
    if (s[k] < low || s[k] > high) return 0;
    c = c << 6 | (s[k] & 0x3Fu);
  }
  return rule.length;
}

// The vector decoders pack UTF-16 units below 0x100 as their low bytes: the
// rules must agree.
constexpr bool the_rules_are_what_the_vector_code_does() {
  for (char32_t unit = 0; unit < 0x100; ++unit) {
    char out[2] = {};
    if (put_character(out, unit) != 1 || static_cast<unsigned char>(out[0]) != unit) return false;
  }
  return true;
}
static_assert(the_rules_are_what_the_vector_code_does());

}  // namespace text
