// UTF-8 as the tool reads it, written once: the standard's table of
// well-formed sequences, the step over one character of raw text, and the
// facts about it that the loader and the search rely on, each checked here
// against the table and against what characters read as (reads_as.h). A
// list read byte by byte keeps its sequences as they stand; decoding a word,
// measuring an entry and the search's packed counts all step with step_at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/encoding/reads_as.h"

namespace text::utf8 {

// The well-formed sequences of a character beyond ASCII, as the Unicode
// standard's table gives them: a lead byte, the range of the second byte,
// and 80-BF for any further byte.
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

// The leads of two-byte sequences, which step_at tells before the table.
inline constexpr unsigned char FIRST_PAIR_LEAD = 0xC2;
inline constexpr unsigned char LAST_PAIR_LEAD = 0xDF;
constexpr bool pair_leads_are_the_tables() {
  for (int b = 0; b < 256; ++b) {
    const LeadRule rule = LEAD_RULES[b];
    const bool pair = b >= FIRST_PAIR_LEAD && b <= LAST_PAIR_LEAD;
    if (pair != (rule.length == 2)) return false;
    if (pair && (rule.second_low != 0x80 || rule.second_high != 0xBF)) return false;
  }
  return true;
}
static_assert(pair_leads_are_the_tables());

// One character of raw text: the `raw` bytes that it takes, and what it is.
struct Step {
  std::size_t raw;
  char32_t character;
};

// The character at s, of which `available` bytes are there: a well-formed
// sequence, or else the one byte there, as the character of that byte. A
// sequence that `available` cuts is no sequence: a word or a line holds
// whole sequences only, since no byte of one ends a line.
constexpr Step step_at(const unsigned char* s, std::size_t available) {
  const unsigned char lead = s[0];
  const Step one_byte{1, character_of_byte(lead)};
  // Two bytes, every accented letter of French, told first: any second
  // byte 80-BF makes a pair.
  if (lead >= FIRST_PAIR_LEAD && lead <= LAST_PAIR_LEAD) {
    if (available < 2 || (s[1] & 0xC0) != 0x80) return one_byte;
    return {2, static_cast<char32_t>((lead & 0x1Fu) << 6 | (s[1] & 0x3Fu))};
  }
  const LeadRule rule = LEAD_RULES[lead];
  if (rule.length == 0 || rule.length > available) return one_byte;
  char32_t c = lead & (0x7Fu >> rule.length);
  for (std::size_t k = 1; k < rule.length; ++k) {
    const unsigned char low = k == 1 ? rule.second_low : 0x80;
    const unsigned char high = k == 1 ? rule.second_high : 0xBF;
    if (s[k] < low || s[k] > high) return one_byte;
    c = c << 6 | (s[k] & 0x3Fu);
  }
  return {rule.length, c};
}

// The lead of the pairs of U+00C0 to U+00FF, which hold every accented
// letter of French: the second byte, 80-BF, of such a pair stands for the
// ISO 8859-1 byte LATIN1_PAIR_OFFSET above it.
inline constexpr unsigned char LATIN1_PAIR_LEAD = 0xC3;
inline constexpr unsigned char LATIN1_PAIR_OFFSET = 0x40;
constexpr bool latin1_pairs_read_as_said() {
  for (int b = 0x80; b < 0xC0; ++b) {
    const unsigned char pair[] = {LATIN1_PAIR_LEAD, static_cast<unsigned char>(b)};
    const Step step = step_at(pair, 2);
    if (step.raw != 2 || step.character != static_cast<char32_t>(b + LATIN1_PAIR_OFFSET)) {
      return false;
    }
  }
  return true;
}
static_assert(latin1_pairs_read_as_said());

// Writes at `out` (room for LETTERS_PER_RAW_BYTE * `length` bytes) what the
// raw bytes [word, word + length) read as, character by character. Returns
// how many bytes.
std::size_t decode_word(const char* word, std::size_t length, char* out);

// The facts that the rooms above rely on.
//
// No character reads as more bytes than this many for each raw byte that it
// takes (Windows-1252's 0x9C, one byte, reads as "oe"): a line of raw bytes
// reads at most this much longer, and a word decodes in this much room.
inline constexpr std::size_t LETTERS_PER_RAW_BYTE = 2;
// From here on a byte that stands in no sequence reads as itself: only the
// bytes 80-9F below it are Windows-1252's own, which may change what a line
// makes (0x92 ’ rejects it, 0x9C reads as two letters).
inline constexpr unsigned char STRAYS_READ_AS_THEMSELVES_FROM = 0xA0;
// From here on the leads of sequences of three bytes or four: their
// characters may change what a line makes (a typographic apostrophe rejects
// it, a byte order mark takes no room in it), while a pair's never does
// (the check is beside the line rules, in rules/entry.h). So a line of raw
// text goes the slow way only for a byte 80-9F, or a byte from here on
// followed by one 80-BF.
inline constexpr unsigned char LONG_LEADS_FROM = 0xE0;
// On a line with neither, a word's raw bytes are at most this many for each
// byte that it reads as; the loader keeps the most by which a word of any
// other line exceeds it.
inline constexpr std::size_t RAW_BYTES_PER_LETTER = 2;

// The raw bytes of `c` in UTF-8.
constexpr std::size_t raw_length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

constexpr bool no_character_reads_longer_than_said() {
  for (const Reading& reading : READINGS_BEYOND_U00FF) {
    if (read_length(reading.character) > LETTERS_PER_RAW_BYTE * raw_length(reading.character)) {
      return false;
    }
  }
  for (int b = 0x80; b < 0x100; ++b) {
    if (read_length(character_of_byte(static_cast<unsigned char>(b))) > LETTERS_PER_RAW_BYTE) {
      return false;
    }
  }
  // Every other character reads as one byte, from one raw byte or more.
  return read_length(0x100) <= LETTERS_PER_RAW_BYTE * raw_length(0x100);
}
static_assert(no_character_reads_longer_than_said());

constexpr bool strays_from_a0_read_as_themselves() {
  for (int b = STRAYS_READ_AS_THEMSELVES_FROM; b < 0x100; ++b) {
    if (character_of_byte(static_cast<unsigned char>(b)) != static_cast<char32_t>(b)) return false;
  }
  for (int b = 0; b < 0x80; ++b) {
    if (character_of_byte(static_cast<unsigned char>(b)) != static_cast<char32_t>(b)) return false;
  }
  return true;
}
static_assert(strays_from_a0_read_as_themselves());

// The leads below LONG_LEADS_FROM lead pairs only, whose characters, like
// the bytes that read as themselves, read as a byte at least for
// RAW_BYTES_PER_LETTER raw.
constexpr bool short_leads_keep_the_raw_bytes_per_letter() {
  for (const LeadRange& range : WELL_FORMED) {
    if ((range.first_low < LONG_LEADS_FROM) != (range.length == 2)) return false;
  }
  for (char32_t c = 0x80; c < 0x800; ++c) {
    if (raw_length(c) > RAW_BYTES_PER_LETTER * read_length(c)) return false;
  }
  return true;
}
static_assert(short_leads_keep_the_raw_bytes_per_letter());

}  // namespace text::utf8
