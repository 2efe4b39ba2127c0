// What a character reads as, written once: the ISO 8859-1 bytes that every
// path that decodes, measures or counts a list gives it. A character up to
// U+00FF is its byte; the few beyond it that French text holds read as the
// table below says (the ligatures as two letters, the typographic
// apostrophes as the apostrophe, which rejects the line, the byte order
// mark as nothing); every other one reads as '?'. A byte of a list read byte
// by byte that stands in no UTF-8 sequence is the character of that byte in
// ISO 8859-1.
#pragma once

#include <cstddef>

namespace text {

struct Reading {
  char32_t character;
  const char* reads_as;
};
inline constexpr Reading READINGS_BEYOND_U00FF[] = {
    {0x152, "OE"},  // Œ
    {0x153, "oe"},  // œ
    {0x2018, "'"},  // ‘
    {0x2019, "'"},  // ’
    {0xFEFF, ""},   // the byte order mark, wherever it stands
};

// The most bytes that a character reads as.
inline constexpr std::size_t MOST_READ_PER_CHARACTER = 2;

// Writes what `c` reads as at `out`, whose MOST_READ_PER_CHARACTER bytes
// from there on have been read; returns how many bytes.
constexpr std::size_t put_character(char* out, char32_t c) {
  if (c < 0x100) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  for (const Reading& reading : READINGS_BEYOND_U00FF) {
    if (reading.character != c) continue;
    std::size_t length = 0;
    for (; reading.reads_as[length] != '\0'; ++length) out[length] = reading.reads_as[length];
    return length;
  }
  out[0] = '?';
  return 1;
}

// How many bytes `c` reads as.
constexpr std::size_t read_length(char32_t c) {
  char out[MOST_READ_PER_CHARACTER] = {};
  return put_character(out, c);
}

// The character of a byte that stands in no UTF-8 sequence.
constexpr char32_t character_of_byte(unsigned char b) { return b; }

constexpr bool no_character_reads_longer_than_said() {
  for (const Reading& reading : READINGS_BEYOND_U00FF) {
    std::size_t length = 0;
    while (reading.reads_as[length] != '\0') ++length;
    if (length > MOST_READ_PER_CHARACTER) return false;
  }
  return true;
}
static_assert(no_character_reads_longer_than_said());

}  // namespace text
