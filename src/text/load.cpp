// Implementation details: a list in UTF-16, and the first read of any list,
// which tells which it is, are decoded whole, then counted. Any later read
// of a byte-wise list is counted as it is up to its first byte 80-BF, which
// only a UTF-8 sequence may need (an ISO 8859-1 list has none in its
// letters), and decoded and counted from the byte before it on, the lead of
// a sequence if there is one (the bytes between a lead and its first byte
// 80-BF are none), in the same line, and not before what the decoder wrote.
// Since every byte that makes or ends a line is ASCII and never inside a
// sequence, the lines counted before that byte stay as they were.
#include "text/load.h"

#include <algorithm>
#include <cstring>

namespace text {

namespace {

void fill_slack(char* text, std::size_t end) { std::memset(text + end, '\n', TEXT_SLACK); }

// Decodes [from, to) and counts its lines; the raw bytes of a character cut
// by `to` wait behind, uncounted, for the next read.
Counted decode_and_count(char* text, std::size_t from, std::size_t to, bool at_end, Load& load,
                         const Implementation& implementation) {
  load.decoded = implementation.decode_text(text, from, to, at_end, load.decoder);
  load.counted = load.decoded;
  return implementation.count_lines(text, from, load.decoded, load.lines, Watch::NOTHING);
}

// The text ends at a 0x1A: nothing behind it is read any more.
void end_text(Load& load, std::size_t at) {
  load.ended = true;
  load.counted = at;
  load.decoder.pending = 0;
}

}  // namespace

Load start_load(std::size_t start) {
  Load load;
  load.counted = start;
  load.decoded = start;
  load.lines.line_start = start;
  return load;
}

std::size_t take_read(char* text, std::size_t end, Load& load,
                      const Implementation& implementation) {
  if (load.ended) return load.counted;
  fill_slack(text, end);
  Counted counted;
  if (load.decoder.encoding != Encoding::BYTES) {
    counted = decode_and_count(text, load.counted, end, false, load, implementation);
  } else {
    counted = implementation.count_lines(text, load.counted, end, load.lines, Watch::CONTINUATIONS);
    // What the last read left pending is counted now, as it is or decoded.
    load.counted = end;
    load.decoder.pending = 0;
    if (counted.stop == Stop::CONTINUATION) {
      const std::size_t lead = counted.at != 0 ? counted.at - 1 : 0;
      const std::size_t from = std::max({lead, load.lines.line_start, load.decoded});
      counted = decode_and_count(text, from, end, false, load, implementation);
    }
  }
  if (counted.stop == Stop::END_OF_TEXT) end_text(load, counted.at);
  return load.counted + load.decoder.pending;
}

std::size_t end_load(char* text, Load& load, const Implementation& implementation) {
  if (!load.ended && load.decoder.pending != 0) {
    const std::size_t end = load.counted + load.decoder.pending;
    fill_slack(text, end);
    const Counted counted = decode_and_count(text, load.counted, end, true, load, implementation);
    if (counted.stop == Stop::END_OF_TEXT) end_text(load, counted.at);
  }
  fill_slack(text, load.counted);  // the LF of a last line that has none
  const std::size_t size = end_last_line(text, load.counted, load.lines);
  fill_slack(text, size);
  return size;
}

}  // namespace text
