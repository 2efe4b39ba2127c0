// Implementation details: decoding goes left to right with two cursors, the
// byte being read (`in`) and the byte being written (`out`, never past
// `in`), so that it works in place. While nothing has shifted (a list in
// ISO 8859-1 or in ASCII), out == in and the bytes that need no change are
// skipped, not copied.
//
// These scalar decoders are the reference and the fallback. A UTF-8
// sequence is told by its second byte, 80-BF, so the bytes decoder looks for
// those eight at a time and tries a sequence only at the byte before one.
// UTF-16 goes four units at a time while they are all below 0x100.
#include "text/decode.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/decode_rules.h"
#include "text/simd_portable.h"

namespace text {

namespace scalar {

namespace {

// Leaves the raw bytes from p.in on, a character cut by the end of the
// read, behind the decoded bytes for the next call.
Position leave_pending(char* text, Position p, std::size_t end, std::size_t& pending) {
  pending = end - p.in;
  std::memmove(text + p.out, text + p.in, pending);
  return {end, p.out};
}

// Decodes the character at p.in, one byte or a sequence.
Position decode_one(char* text, Position p, std::size_t end, bool at_end, std::size_t& pending) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  char32_t c = 0;
  const int length = sequence_at(s + p.in, end - p.in, c);
  if (length == CUT && !at_end) return leave_pending(text, p, end, pending);
  if (length <= 0) {
    text[p.out] = text[p.in];
    return {p.in + 1, p.out + 1};
  }
  return {p.in + static_cast<std::size_t>(length), p.out + put_character(text + p.out, c)};
}

unsigned unit_at(const char* text, std::size_t at, bool big_endian) {
  const auto first = static_cast<unsigned char>(text[at]);
  const auto second = static_cast<unsigned char>(text[at + 1]);
  return big_endian ? first << 8 | second : second << 8 | first;
}

}  // namespace

Position decode_bytes(char* text, Position p, std::size_t until, std::size_t end, bool at_end,
                      std::size_t& pending) {
  while (p.in < until) {
    // Only the byte before one 80-BF may start a sequence: the bytes up to
    // there stay as they are, moved only once something has shifted.
    // Performance-critical, please benchmark any change.
    if (p.out == p.in) {  // sixteen bytes a turn while nothing has shifted
      while (p.in < until && end - p.in >= 17 &&
             (swar::continuations(swar::load(text + p.in + 1)) |
              swar::continuations(swar::load(text + p.in + 9))) == 0) {
        p.in += 16;
      }
      p.out = p.in;
    }
    while (p.in + 9 <= end && p.in < until) {
      const std::uint64_t found = swar::continuations(swar::load(text + p.in + 1));
      if (found != 0) {
        const std::size_t unchanged = static_cast<std::size_t>(std::countr_zero(found)) / 8;
        if (p.out != p.in) {
          for (std::size_t k = 0; k < unchanged; ++k) text[p.out + k] = text[p.in + k];
        }
        p = {p.in + unchanged, p.out + unchanged};
        break;
      }
      if (p.out != p.in) std::memmove(text + p.out, text + p.in, 8);
      p = {p.in + 8, p.out + 8};
    }
    if (p.in >= until) break;
    p = decode_one(text, p, end, at_end, pending);
  }
  return p;
}

Position decode_utf16(char* text, Position p, std::size_t until, std::size_t end, bool at_end,
                      bool big_endian, std::size_t& pending) {
  // The bytes of the units' high halves, in a word whose first byte is lowest.
  const std::uint64_t high_halves = big_endian ? 0x00FF00FF00FF00FF : 0xFF00FF00FF00FF00;
  while (p.in < until) {
    // Four units a turn while they are all below 0x100.
    // Performance-critical, please benchmark any change.
    while (end - p.in >= 8 && p.in < until) {
      const std::uint64_t word = swar::load(text + p.in);
      if ((word & high_halves) != 0) break;
      const std::uint64_t values = big_endian ? word >> 8 : word;
      for (int k = 0; k < 4; ++k) text[p.out + k] = static_cast<char>(values >> (16 * k));
      p = {p.in + 8, p.out + 4};
    }
    if (p.in >= until) break;
    if (end - p.in < 2) {  // an odd byte
      if (!at_end) return leave_pending(text, p, end, pending);
      text[p.out] = '?';
      return {end, p.out + 1};
    }
    const unsigned unit = unit_at(text, p.in, big_endian);
    if (unit < 0xD800 || unit > 0xDFFF) {
      p = {p.in + 2, p.out + put_character(text + p.out, unit)};
      continue;
    }
    if (unit <= 0xDBFF) {  // a high surrogate, whose low one may follow
      if (end - p.in < 4 && !at_end) return leave_pending(text, p, end, pending);
      if (end - p.in >= 4) {
        const unsigned low = unit_at(text, p.in + 2, big_endian);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          const char32_t c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          p = {p.in + 4, p.out + put_character(text + p.out, c)};
          continue;
        }
      }
    }
    text[p.out] = '?';  // a lone surrogate
    p = {p.in + 2, p.out + 1};
  }
  return p;
}

}  // namespace scalar

std::size_t decode_utf8_word(const char* word, std::size_t length, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(word);
  std::size_t written = 0;
  for (std::size_t at = 0; at < length;) {
    char32_t c = 0;
    const int sequence = s[at] < 0x80 ? 0 : sequence_at(s + at, length - at, c);
    if (sequence <= 0) {
      out[written++] = word[at++];
      continue;
    }
    written += put_character(out + written, c);
    at += static_cast<std::size_t>(sequence);
  }
  return written;
}

std::size_t decode_text(char* text, std::size_t from, std::size_t to, bool at_end,
                        Decoder& decoder) {
  scalar::Position p{from, from};
  if (!scalar::start_decoding(text, p, to, at_end, decoder)) return from;
  if (decoder.encoding == Encoding::BYTES) {
    p = scalar::decode_bytes(text, p, to, to, at_end, decoder.pending);
  } else {
    p = scalar::decode_utf16(text, p, to, to, at_end, decoder.encoding == Encoding::UTF16_BE,
                             decoder.pending);
  }
  return p.out;
}

}  // namespace text
