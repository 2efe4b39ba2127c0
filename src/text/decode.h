// The decoding of a list, in place, into the ISO 8859-1 bytes that it reads
// as, read by read, and of one word of a list read byte by byte (the rules
// are in decode_rules.h). The scalar decoders here are the reference and
// the fallback of the vector ones, which implementation.cpp compiles for
// each instruction set and which take UTF-16 units below 0x100. The tool
// decodes UTF-16 lists whole, and of the others only the words it uses.
#pragma once

#include <cstddef>

#include "text/decode_rules.h"

namespace text {

// Where decoding stands from one read to the next.
struct Decoder {
  Encoding encoding = Encoding::UNDECIDED;
  std::size_t pending = 0;  // set by each call: see below
};

// Decodes text[from, to) in place, writing from `from` on, and returns where
// the decoded bytes end. Unless `at_end`, the raw bytes of a character that
// `to` cuts (at most three: a UTF-8 prefix that may still become
// well-formed, a UTF-16 odd byte, a high surrogate whose low one may follow)
// are left undecoded, moved to stand right behind the decoded bytes, and
// decoder.pending says how many (0 when none); the caller then appends the
// next read behind them and calls again with from = the returned end. The
// first call decides the encoding from the first two bytes (with fewer than
// two bytes, not at the end, and a possible mark, everything is pending).
// Nothing past `to` is read or written.
using DecodeText = std::size_t (*)(char* text, std::size_t from, std::size_t to, bool at_end,
                                   Decoder& decoder);

// The scalar decoder, with no vector code: the reference of the others.
std::size_t decode_text(char* text, std::size_t from, std::size_t to, bool at_end,
                        Decoder& decoder);

// Writes at `out` (room for `length` bytes) what the bytes [word, word +
// length) of a list read byte by byte decode to, as they would in the whole
// list: a word holds no line end, which no sequence crosses. Returns how
// many bytes; never more than `length`.
std::size_t decode_utf8_word(const char* word, std::size_t length, char* out);

namespace scalar {

// Where a decoder stands: the byte being read (`in`) and the byte being
// written (`out`, never past `in`).
struct Position {
  std::size_t in;
  std::size_t out;
};

// The start of each call: decoder.pending set to 0, and, on the first call,
// the encoding decided and a UTF-16 mark passed over. Returns false, with
// everything pending, while too few bytes have come to tell.
inline bool start_decoding(const char* text, Position& p, std::size_t to, bool at_end,
                           Decoder& decoder) {
  decoder.pending = 0;
  if (decoder.encoding != Encoding::UNDECIDED) return true;
  if (to - p.in < 2) {
    if (!at_end && (to == p.in || may_start_a_mark(static_cast<unsigned char>(text[p.in])))) {
      decoder.pending = to - p.in;
      return false;
    }
    decoder.encoding = Encoding::BYTES;
    return true;
  }
  decoder.encoding = encoding_of_start(static_cast<unsigned char>(text[p.in]),
                                       static_cast<unsigned char>(text[p.in + 1]));
  if (decoder.encoding != Encoding::BYTES) p.in += 2;
  return true;
}

// Decodes bytes from p.in, a character's start, on to a character's start at
// `until` or past it (the skips over bytes that need no change may run up to
// fifteen bytes past it), or up to `end`, where a character that `end` cuts
// is left pending unless `at_end`.
Position decode_bytes(char* text, Position p, std::size_t until, std::size_t end, bool at_end,
                      std::size_t& pending);

// Decodes UTF-16 units from p.in, a character's start, as decode_bytes does
// bytes. Never inlined into the vector loops, whose registers it would take.
[[gnu::noinline]] Position decode_utf16(char* text, Position p, std::size_t until, std::size_t end,
                                        bool at_end, bool big_endian, std::size_t& pending);

}  // namespace scalar

}  // namespace text
