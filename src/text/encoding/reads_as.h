// What a character reads as, written once: the ISO 8859-1 bytes that every
// path that decodes, measures or counts a list gives it. A character up to
// U+00FF is its byte; the few beyond it that French text holds read as the
// table below says (the ligatures as two letters, the typographic
// apostrophes as the apostrophe, which rejects the line, the byte order
// mark as nothing); every other one reads as '?'. A byte of a list read byte
// by byte that stands in no UTF-8 sequence is the character of that byte in
// Windows-1252 (Notepad's "ANSI"): its bytes 80-9F, control bytes in ISO
// 8859-1 that real text never holds, are its letters and quotes (0x9C œ,
// 0x92 ’); every other byte is the same in ISO 8859-1.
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

// Windows-1252's characters for bytes 80-9F; the five that it leaves
// undefined (81, 8D, 8F, 90, 9D) stand for themselves.
inline constexpr char32_t WINDOWS_1252_80_TO_9F[32] = {
    0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,    // 88-8F
    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178,   // 98-9F
};

// The character of a byte that stands in no UTF-8 sequence.
constexpr char32_t character_of_byte(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? WINDOWS_1252_80_TO_9F[b - 0x80] : b;
}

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
