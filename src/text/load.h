// A load of the list, read by read: the routine that takes each read of the
// file into the text, decodes what needs it, counts its lines and leaves
// each line's word in place (see lines.h), and ends the text when the file
// ends. It reads no file and keeps no text: the caller appends each read to
// its text and hands it over, so that any split of any input can be fed to
// it.
#pragma once

#include <cstddef>

#include "text/encoding/encoding.h"
#include "text/encoding/utf16.h"
#include "text/implementation.h"
#include "text/lines.h"

namespace text {

// Where a load stands, from its first read to its end.
struct Load {
  LineState lines;
  // Decided once, from the list's first bytes.
  Encoding encoding = Encoding::UNDECIDED;
  utf16::Decoder decoder;  // for a list in UTF-16
  // What the text holds: a list decoded from UTF-16 is ISO 8859-1, and one
  // read byte by byte Windows-1252 until its first line that holds a UTF-8
  // sequence, raw UTF-8 from there on; at the end, a list read byte by byte
  // none of whose bytes reads otherwise (no byte 80-9F) is ISO 8859-1.
  TextForm form = TextForm::ISO_8859_1;
  std::size_t counted = 0;  // the text is counted up to here
  std::size_t pending = 0;  // then raw bytes that wait for the next read
  bool ended = false;       // a 0x1A ended the text at `counted`
};

// A load of a list into a text whose first `start` bytes hold words already.
Load start_load(std::size_t start);

// Takes the read that has just been appended to the text, which now runs
// to `end`: behind what the last call returned (start_load's `start` for
// the first) stand the raw bytes of the read, with TEXT_SLACK bytes of room
// behind them, which it fills with LFs. Returns where the text now ends:
// what is counted, then load.pending raw bytes that wait for the next read
// to tell what they are (a UTF-16 character that the read's end cuts, or a
// first byte that may begin a UTF-16 mark), which the next read comes
// behind. Once load.ended, the rest of the file is not part of the list.
std::size_t take_read(char* text, std::size_t end, Load& load,
                      const Implementation& implementation);

// Ends the load at the end of the file, the last read being taken: decodes
// and counts what the last read left pending, and ends the last line. There
// must be TEXT_SLACK + 1 bytes of room behind the text. Returns the text's
// size, with TEXT_SLACK LFs behind it; load.lines.count is the number of
// lines, and load.form says how the text's words read.
std::size_t end_load(char* text, Load& load, const Implementation& implementation);

}  // namespace text
