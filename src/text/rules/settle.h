// The slow way for one line, written once for both forms of the text: the
// rules applied to what the line reads as, for the rare lines that the
// loader can't take as they stand (a byte of the slow way in them, a line
// that may read too long, or, in raw UTF-8, a character that may change
// what it makes).
#pragma once

#include <cstddef>
#include <cstring>

#include "text/encoding/encoding.h"
#include "text/encoding/utf8.h"
#include "text/rules/entry.h"

namespace text {

struct Settled {
  bool reads_as_something;  // false for a line of byte order marks alone
  bool holds_sequence;      // a well-formed UTF-8 sequence, in raw text
  bool holds_1252;          // a byte 80-9F outside a sequence, in raw text
  // By how much the kept word's raw bytes exceed RAW_BYTES_PER_LETTER times
  // what it reads as, for the search's bound; 0 when none is kept.
  std::size_t excess;
};

// Settles the line [start, end) of text of `FORM`: `end` is its LF, or, when
// `lf_ends_it` is false, the end of a last line that had none. Leaves its
// word, if it keeps one, as it stands and followed by LFs up to `end`, or
// LFs only.
template <TextForm FORM>
Settled settle_line(char* text, std::size_t start, std::size_t end, bool lf_ends_it) {
  char* const line = text + start;
  const std::size_t length = end - start;
  const EntryReading entry = read_entry<FORM>(line, length);
  // A line that reads as ending in CR LF ends like one that ends in LF (a
  // byte order mark between the two reads as nothing); a CR at the very end
  // of the file is part of its line.
  const bool cr_lf = lf_ends_it && entry.ends_in_cr;
  const bool kept =
      !entry.rejected && entry.word_letters != 0 && !reads_too_long(entry.letters, cr_lf);
  const std::size_t word_length = kept ? entry.word_length : 0;
  std::memset(line + word_length, '\n', length - word_length);
  const std::size_t bound = utf8::RAW_BYTES_PER_LETTER * entry.word_letters;
  return {entry.letters != 0, entry.holds_sequence, entry.holds_1252,
          kept && word_length > bound ? word_length - bound : 0};
}

}  // namespace text
