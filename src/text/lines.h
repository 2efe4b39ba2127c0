// The loader's side of the text machinery: counting the lines of the list
// as it is read and leaving each line's word in place, ended by LFs.
//
// The text that the loader leaves holds the words in file order, each ended
// by an LF or by the CR of a CR LF (more LFs stand where a line held no
// word, or behind a word where its line went on), and TEXT_SLACK more LFs
// behind its end. The loader folds nothing: its words stand there as they
// were read.
#pragma once

#include <cstddef>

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
};

// What counting watches for beyond the lines: in text that is not decoded
// yet, which may hold a UTF-8 sequence only where it holds a byte 80-BF,
// counting stops at the first such byte.
enum class Watch : bool { NOTHING, CONTINUATIONS };

// Where count_lines stopped before the end of what it was given, if it did:
// at the first 0x1A, which ends the text, or, watching, at the first byte
// 80-BF, before which every byte is counted.
enum class Stop : unsigned char { NOWHERE, END_OF_TEXT, CONTINUATION };
struct Counted {
  Stop stop = Stop::NOWHERE;
  std::size_t at = 0;
};

// Counts the lines that end in [from, to) of `text` (the bytes past `to`, up
// to STRIDE, are read) and leaves each one's word ended by LFs as the rules
// say, up to where it stops.
using CountLines = Counted (*)(char* text, std::size_t from, std::size_t to, LineState& state,
                               Watch watch);

// Ends the last line of `text`, [state.line_start, end) with no LF, with the
// LF that the text has at `end`, as the rules say: the last step of a load.
// Returns the text's size.
std::size_t end_last_line(char* text, std::size_t end, LineState& state);

}  // namespace text
