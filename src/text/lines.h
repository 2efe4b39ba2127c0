// The loader's side of the text machinery: counting the lines of the list
// as it is read and leaving each line's word in place, ended by LFs.
//
// The text that the loader leaves holds the words in file order, each ended
// by an LF or by the CR of a CR LF (more LFs stand where a line held no
// word, or behind a word where its line went on), and TEXT_SLACK more LFs
// behind its end. A line that a rejecting byte drops may stand there as it
// stood, with no separator but the CR of its CR LF: no word holds a
// rejecting byte (byte_rules::is_rejecting), so that line is no word. The
// loader folds nothing: its words stand there as they were read, decoded
// (UTF-16) or as they stand in the file (any other list, whose UTF-8
// sequences are decoded where a word is used).
#pragma once

#include <cstddef>

#include "text/encoding/encoding.h"
#include "text/stride_bits.h"

namespace text {

// The kernels read whole strides from any offset before the end of what
// they are given, so up to STRIDE - 1 bytes past it; and one LF more stands
// behind those, the one that ends a last line that has none.
inline constexpr std::size_t TEXT_SLACK = STRIDE + 1;

// Where the loader stands in the list, from one read to the next.
struct LineState {
  std::size_t line_start = 0;  // the first byte of the line being read
  bool special = false;        // that line holds a byte of the slow way
  bool cr_lf = false;          // the last line counted one by one ended in CR LF
  long long count = 0;         // lines read
  // In raw UTF-8 text, the most by which the bytes of a word that the slow
  // way kept exceed utf8::RAW_BYTES_PER_LETTER times what it reads as (see
  // settle_line in rules/settle.h).
  std::size_t utf8_excess = 0;
  // A line of text read byte by byte held a well-formed UTF-8 sequence; one
  // held a byte 80-9F outside a sequence, a character of Windows-1252.
  bool sequence_seen = false;
  bool windows_1252_seen = false;
};

// Where count_lines stopped before the end of what it was given, if it did:
// at the first 0x1A, which ends the text, or, watching for bytes 80-BF, past
// the first line that holds a UTF-8 sequence, before which every byte is
// counted.
enum class Stop : unsigned char { NOWHERE, END_OF_TEXT, SEQUENCE };
struct Counted {
  Stop stop = Stop::NOWHERE;
  std::size_t at = 0;
};

// Counts the lines that end in [from, to) of `text` (the bytes past `to`, up
// to STRIDE, are read) and leaves each one's word ended by LFs as the rules
// say, up to where it stops. In text read byte by byte (every watch but
// NOTHING), the rules apply to each line as it reads, and its word stays as
// it stands.
using CountLines = Counted (*)(char* text, std::size_t from, std::size_t to, LineState& state,
                               Watch watch);

// Ends the last line of `text`, [state.line_start, end) with no LF, with the
// LF that the text has at `end`, as the rules say for text of `form`: the
// last step of a load. Returns the text's size.
std::size_t end_last_line(char* text, std::size_t end, LineState& state, TextForm form);

}  // namespace text
