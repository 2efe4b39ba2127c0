// Implementation details: the encoding is decided once, from the list's
// first two bytes. A list in UTF-16 is decoded as it comes, then counted.
// Any other list is never decoded here: it is counted as it stands. Every
// byte that makes or ends a line, or rejects it, is ASCII and never inside a
// UTF-8 sequence, so the lines are where the list as it reads has them, and
// only a line that holds a byte that may read otherwise goes the slow way,
// which applies the rules to what it reads as. While the list has shown no
// UTF-8 sequence, that is any byte 80-BF (a character of Windows-1252, or a
// sequence's second byte), and once it has shown a character of
// Windows-1252, only such a byte behind a lead or one whose character may
// change its line (0x92 ’ rejects it; 0x9C œ, two letters, does not); from
// the first line that holds a sequence on,
// the list is raw UTF-8, whose pairs never change a line: then only a byte
// 80-9F (of Windows-1252, or of a sequence), or a lead of a longer sequence
// (a typographic apostrophe, which rejects the line; a byte order mark,
// which takes no room in it), or a line too long as it stands, goes that
// way. The search decodes the words that it tests.
#include "text/load.h"

#include <cstring>

namespace text {

namespace {

void fill_slack(char* text, std::size_t end) { std::memset(text + end, '\n', TEXT_SLACK); }

// What the kernels watch for, by what the text is.
Watch watch_of(const Load& load) {
  switch (load.form) {
    case TextForm::ISO_8859_1:
      return Watch::NOTHING;  // decoded as it comes
    case TextForm::WINDOWS_1252:
      return Watch::CONTINUATIONS;
    case TextForm::RAW_UTF8:
      break;
  }
  return Watch::LINE_CHANGERS;
}

// Decodes [from, to) of a UTF-16 list and counts its lines; the raw bytes of
// a character cut by `to` wait behind, uncounted, for the next read.
Counted decode_and_count(char* text, std::size_t to, bool at_end, Load& load,
                         const Implementation& implementation) {
  const std::size_t from = load.counted;
  load.counted = implementation.decode_utf16(text, from, to, at_end, load.decoder);
  load.pending = load.decoder.pending;
  return implementation.count_lines(text, from, load.counted, load.lines, Watch::NOTHING);
}

// Counts [counted, to) of a list read byte by byte, as it is.
Counted count_bytes(char* text, std::size_t to, Load& load, const Implementation& implementation) {
  Counted counted = implementation.count_lines(text, load.counted, to, load.lines, watch_of(load));
  if (counted.stop == Stop::SEQUENCE) {
    load.form = TextForm::RAW_UTF8;
    counted = implementation.count_lines(text, counted.at, to, load.lines, watch_of(load));
  }
  load.counted = to;
  load.pending = 0;
  return counted;
}

// Decides the encoding from the list's first bytes, [counted, end), all of
// the list when `whole`; false while they may still begin a mark.
bool decide(const char* text, std::size_t end, bool whole, Load& load) {
  const auto* start = reinterpret_cast<const unsigned char*>(text + load.counted);
  load.encoding = encoding_of(start, end - load.counted, whole);
  if (load.encoding == Encoding::UNDECIDED) return false;
  if (load.encoding == Encoding::BYTES) load.form = TextForm::WINDOWS_1252;
  load.decoder.big_endian = load.encoding == Encoding::UTF16_BE;
  return true;
}

// Decodes what needs it in [counted, end) and counts it.
void take_bytes(char* text, std::size_t end, bool at_end, Load& load,
                const Implementation& implementation) {
  const Counted counted = load.encoding == Encoding::BYTES
                              ? count_bytes(text, end, load, implementation)
                              : decode_and_count(text, end, at_end, load, implementation);
  if (counted.stop != Stop::END_OF_TEXT) return;
  // The text ends at a 0x1A: nothing behind it is read any more.
  load.ended = true;
  load.counted = counted.at;
  load.pending = 0;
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
  if (load.encoding == Encoding::UNDECIDED && !decide(text, end, false, load)) {
    load.pending = end - load.counted;
    return end;
  }
  take_bytes(text, end, false, load, implementation);
  return load.counted + load.pending;
}

std::size_t end_load(char* text, Load& load, const Implementation& implementation) {
  if (!load.ended && load.pending != 0) {
    const std::size_t end = load.counted + load.pending;
    fill_slack(text, end);
    if (load.encoding == Encoding::UNDECIDED) decide(text, end, true, load);
    take_bytes(text, end, true, load, implementation);
  }
  fill_slack(text, load.counted);  // the LF of a last line that has none
  const std::size_t size = end_last_line(text, load.counted, load.lines, load.form);
  if (load.lines.sequence_seen) {
    load.form = TextForm::RAW_UTF8;
  } else if (!load.lines.windows_1252_seen) {
    load.form = TextForm::ISO_8859_1;  // no byte of it reads otherwise
  }
  fill_slack(text, size);
  return size;
}

}  // namespace text
