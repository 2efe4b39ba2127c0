// What a list is written in, decided once from its first bytes, and the form
// that the loader's text then takes.
//
// A list that starts with the mark FF FE or FE FF is UTF-16 (little- or
// big-endian) throughout, decoded as it comes into the ISO 8859-1 bytes
// that it reads as (utf16.h). Any other list is read byte by byte and kept
// as it stands: each well-formed UTF-8 sequence in it reads as its
// character and every other byte as its character in Windows-1252 (utf8.h,
// reads_as.h), so that an ISO 8859-1 list reads byte for byte and an ANSI
// list as Notepad shows it.
#pragma once

#include <cstddef>

namespace text {

enum class Encoding : unsigned char { UNDECIDED, BYTES, UTF16_LE, UTF16_BE };

// The bytes of a UTF-16 mark.
inline constexpr std::size_t MARK_SIZE = 2;

// The encoding of a list whose first bytes are the `available` at `start`,
// all that it has when `whole`: UNDECIDED while they may still begin a mark
// (a file of one byte FF is read byte by byte).
constexpr Encoding encoding_of(const unsigned char* start, std::size_t available, bool whole) {
  if (available < MARK_SIZE) {
    const bool may_begin_a_mark = available == 0 || start[0] >= 0xFE;
    return may_begin_a_mark && !whole ? Encoding::UNDECIDED : Encoding::BYTES;
  }
  if (start[0] == 0xFF && start[1] == 0xFE) return Encoding::UTF16_LE;
  if (start[0] == 0xFE && start[1] == 0xFF) return Encoding::UTF16_BE;
  return Encoding::BYTES;
}

// What the loader's text holds, which says how its words read.
enum class TextForm : unsigned char {
  // Each byte is what it reads as: a list decoded from UTF-16.
  ISO_8859_1,
  // A list read byte by byte that holds no well-formed UTF-8 sequence:
  // each byte is a character, bytes 80-9F those of Windows-1252, which a
  // use of a word that holds one decodes (reads_as.h).
  WINDOWS_1252,
  // A list read byte by byte that holds UTF-8 sequences: they stand in it as
  // they were read, and each use of a word decodes it.
  RAW_UTF8,
};

}  // namespace text
