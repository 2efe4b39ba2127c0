// Implementation details: a list in UTF-16 is decoded as it comes, then
// counted. Any other list is never decoded here: it is counted as it is,
// watching for a byte 80-BF, and while there is none it holds no UTF-8
// sequence and reads as its bytes. From the first such byte on, the list is
// taken to hold UTF-8 sequences, which stay as they stand in the text: every
// byte that makes or ends a line, or rejects it, is ASCII and never inside a
// sequence, so the lines are where the decoded list has them, and only a
// line with a lead from E0 on (a typographic apostrophe, which rejects it; a
// byte order mark, which takes no room) or one too long as it stands may
// read otherwise decoded: those go the slow way, which applies the rules to
// their decoding. The line where the first byte 80-BF stands goes that way
// too, since its bytes before it were counted without the watch for leads.
// The search decodes the words that it tests.
#include "text/load.h"

#include <cstring>

namespace text {

namespace {

void fill_slack(char* text, std::size_t end) { std::memset(text + end, '\n', TEXT_SLACK); }

// Decodes [from, to) of a UTF-16 list and counts its lines; the raw bytes of
// a character cut by `to` wait behind, uncounted, for the next read.
Counted decode_and_count(char* text, std::size_t from, std::size_t to, bool at_end, Load& load,
                         const Implementation& implementation) {
  load.counted = implementation.decode_text(text, from, to, at_end, load.decoder);
  return implementation.count_lines(text, from, load.counted, load.lines, Watch::NOTHING);
}

// Counts [counted, to) of a list read byte by byte, as it is.
Counted count_bytes(char* text, std::size_t to, Load& load, const Implementation& implementation) {
  Counted counted = implementation.count_lines(text, load.counted, to, load.lines, load.watch);
  if (counted.stop == Stop::CONTINUATION) {
    load.watch = Watch::LEADS_FROM_E0;
    load.lines.special = true;
    counted = implementation.count_lines(text, counted.at, to, load.lines, load.watch);
  }
  load.counted = to;
  return counted;
}

// Decides, from the first bytes, whether the list is UTF-16, whose mark the
// decoder passes over; false while one byte alone may still begin a mark.
bool decide(const char* text, std::size_t end, Load& load) {
  const std::size_t start = load.counted;
  load.decoder.pending = 0;
  const auto first = static_cast<unsigned char>(text[start]);
  if (end - start < 2) {
    if (may_start_a_mark(first)) return false;
    load.decoder.encoding = Encoding::BYTES;
    return true;
  }
  if (encoding_of_start(first, static_cast<unsigned char>(text[start + 1])) == Encoding::BYTES) {
    load.decoder.encoding = Encoding::BYTES;
  } else {
    load.watch = Watch::NOTHING;  // the decoder's first call takes the mark
  }
  return true;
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
  load.lines.line_start = start;
  return load;
}

std::size_t take_read(char* text, std::size_t end, Load& load,
                      const Implementation& implementation) {
  if (load.ended) return load.counted;
  fill_slack(text, end);
  if (load.decoder.encoding == Encoding::UNDECIDED && load.watch != Watch::NOTHING &&
      !decide(text, end, load)) {
    load.decoder.pending = end - load.counted;
    return end;
  }
  const Counted counted =
      load.watch == Watch::NOTHING
          ? decode_and_count(text, load.counted, end, false, load, implementation)
          : count_bytes(text, end, load, implementation);
  if (counted.stop == Stop::END_OF_TEXT) end_text(load, counted.at);
  return load.counted + load.decoder.pending;
}

std::size_t end_load(char* text, Load& load, const Implementation& implementation) {
  if (!load.ended && load.decoder.pending != 0) {
    const std::size_t end = load.counted + load.decoder.pending;
    fill_slack(text, end);
    if (load.decoder.encoding == Encoding::UNDECIDED && load.watch != Watch::NOTHING) {
      load.decoder.encoding = Encoding::BYTES;  // a lone first byte, which begins no mark
      load.decoder.pending = 0;
    }
    const Counted counted =
        load.watch == Watch::NOTHING
            ? decode_and_count(text, load.counted, end, true, load, implementation)
            : count_bytes(text, end, load, implementation);
    if (counted.stop == Stop::END_OF_TEXT) end_text(load, counted.at);
  }
  fill_slack(text, load.counted);  // the LF of a last line that has none
  const std::size_t size = end_last_line(text, load.counted, load.lines, load.watch);
  fill_slack(text, size);
  return size;
}

}  // namespace text
