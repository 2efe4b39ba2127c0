// UTF-16 as the tool reads it: a list that starts with its mark is decoded
// in place, read by read, into the ISO 8859-1 bytes that it reads as
// (reads_as.h). The scalar decoder here is the reference and the fallback
// of the vector ones (generic/utf16.h over each instruction set's), which
// take the units below 0x100.
#pragma once

#include <cstddef>

namespace text::utf16 {

// Where decoding stands from one read to the next. The mark that starts the
// list needs no passing over: it is U+FEFF, which reads as nothing.
struct Decoder {
  bool big_endian = false;
  std::size_t pending = 0;  // set by each call: see below
};

// Decodes text[from, to) in place, writing from `from` on, and returns where
// the decoded bytes end. Unless `at_end`, the raw bytes of a character that
// `to` cuts (at most three: an odd byte, a high surrogate whose low one may
// follow) are left undecoded, moved to stand right behind the decoded
// bytes, and decoder.pending says how many (0 when none); the caller then
// appends the next read behind them and calls again with from = the
// returned end. Nothing past `to` is read or written.
using Decode = std::size_t (*)(char* text, std::size_t from, std::size_t to, bool at_end,
                               Decoder& decoder);

// The scalar decoder, with no vector code: the reference of the others.
std::size_t decode(char* text, std::size_t from, std::size_t to, bool at_end, Decoder& decoder);

// Where a decoder stands: the byte being read (`in`) and the byte being
// written (`out`, never past `in`).
struct Position {
  std::size_t in;
  std::size_t out;
};

// The start of each call: decoder.pending set to 0.
inline Position start(std::size_t from, Decoder& decoder) {
  decoder.pending = 0;
  return {from, from};
}

// Decodes units from p.in, a character's start, on to a character's start at
// `until` or past it (a surrogate pair may take it two bytes further), or
// up to `end`, where a character that `end` cuts is left pending unless
// `at_end`. Never inlined into the vector loops, whose registers it would
// take.
[[gnu::noinline]] Position decode_units(char* text, Position p, std::size_t until, std::size_t end,
                                        bool at_end, bool big_endian, std::size_t& pending);

}  // namespace text::utf16
