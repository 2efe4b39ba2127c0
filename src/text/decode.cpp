// Implementation details: decoding goes left to right with two cursors, the
// byte being read (`in`) and the byte being written (`out`, never past
// `in`), so that it works in place. While nothing has shifted (a list in
// ISO 8859-1 or in ASCII), out == in and the bytes that need no change are
// skipped, not copied.
//
// The scalar decoders are the reference and the fallback. A UTF-8 sequence
// is told by its second byte, 80-BF, so the bytes decoder looks for those
// eight at a time and tries a sequence only at the byte before one. The
// vector decoders take 64 bytes at a time: a block with no byte 80-BF holds
// no sequence and is moved as it is; one whose bytes from 0x80 on are all
// pairs that start with C2 or C3 (every accented letter of a French list in
// UTF-8) is decoded and compacted in vector registers; any other block goes
// to the scalar decoder, which decodes at least to the block's end and gives
// back at the first character boundary there. A byte that may lead a
// sequence going on past its block is left to the next block, so no block
// cuts a sequence. In place, a block's stores never reach past the bytes
// that it has loaded, bar its last byte when that is left to the next
// block, which the compaction writes back as it was. UTF-16 goes 32 units
// at a time when they are all below 0x100, and to the scalar decoder
// otherwise.
#include "text/decode.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef MOTS_X86_DECODERS
#include "text/decode_avx2.h"
#include "text/decode_ssse3.h"
#endif

namespace text {

namespace {

struct Position {
  std::size_t in;
  std::size_t out;
};

// What a character becomes in ISO 8859-1: written at `out`, whose two
// bytes from there on have been read; returns how many bytes.
constexpr std::size_t put_character(char* out, char32_t c) {
  if (c < 0x100) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  switch (c) {
    case 0x152:  // Œ
      out[0] = 'O';
      out[1] = 'E';
      return 2;
    case 0x153:  // œ
      out[0] = 'o';
      out[1] = 'e';
      return 2;
    case 0x2018:  // the typographic apostrophes
    case 0x2019:
      out[0] = '\'';
      return 1;
    case 0xFEFF:  // the byte order mark, wherever it stands
      return 0;
    default:
      out[0] = '?';
      return 1;
  }
}

// The well-formed UTF-8 sequences of a character beyond ASCII, as the
// Unicode standard's table gives them: a lead byte, the range of the second
// byte, and 80-BF for any further byte.
struct LeadRange {
  unsigned char first_low, first_high, second_low, second_high, length;
};
constexpr LeadRange WELL_FORMED[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

struct LeadRule {
  unsigned char length = 0;  // 0: the byte leads no sequence
  unsigned char second_low = 0;
  unsigned char second_high = 0;
};
constexpr std::array<LeadRule, 256> make_lead_rules() {
  std::array<LeadRule, 256> rules{};
  for (const LeadRange& range : WELL_FORMED) {
    for (int b = range.first_low; b <= range.first_high; ++b) {
      rules[b] = {range.length, range.second_low, range.second_high};
    }
  }
  return rules;
}
constexpr std::array<LeadRule, 256> LEAD_RULES = make_lead_rules();

// The length of the well-formed sequence that starts at s, of which
// `available` bytes are there; 0 when there is none, and CUT when the
// bytes that are there may still begin one.
constexpr int CUT = -1;
constexpr int sequence_at(const unsigned char* s, std::size_t available, char32_t& c) {
  const LeadRule rule = LEAD_RULES[s[0]];
  if (rule.length == 0) return 0;
  c = s[0] & (0x7Fu >> rule.length);
  for (std::size_t k = 1; k < rule.length; ++k) {
    if (k == available) return CUT;
    const unsigned char low = k == 1 ? rule.second_low : 0x80;
    const unsigned char high = k == 1 ? rule.second_high : 0xBF;
    if (s[k] < low || s[k] > high) return 0;
    c = c << 6 | (s[k] & 0x3Fu);
  }
  return rule.length;
}

// The vector code decodes pairs led by C2 or C3 itself, as the byte of the
// continuation, + 0x40 behind C3, and packs UTF-16 units below 0x100 as
// their low bytes: the rules must agree.
constexpr bool the_rules_are_what_the_vector_code_does() {
  for (const unsigned char lead : {0xC2, 0xC3}) {
    for (unsigned continuation = 0x80; continuation <= 0xBF; ++continuation) {
      const unsigned char pair[2] = {lead, static_cast<unsigned char>(continuation)};
      char32_t c = 0;
      char out[2] = {};
      if (sequence_at(pair, 2, c) != 2 || put_character(out, c) != 1) return false;
      const unsigned expected = lead == 0xC3 ? continuation + 0x40 : continuation;
      if (static_cast<unsigned char>(out[0]) != expected) return false;
    }
  }
  for (char32_t unit = 0; unit < 0x100; ++unit) {
    char out[2] = {};
    if (put_character(out, unit) != 1 || static_cast<unsigned char>(out[0]) != unit) return false;
  }
  return true;
}
static_assert(the_rules_are_what_the_vector_code_does());

// Eight bytes as a word, the first byte lowest on any processor.
std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit of each byte 80-BF.
std::uint64_t continuations(std::uint64_t word) { return word & ~(word << 1) & 0x8080808080808080; }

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

// Decodes bytes from p.in, a character's start, to `until` or just past it
// (to the end of the character there), or up to `end`, where a cut
// character is left pending unless `at_end`. Never inlined into the vector
// loops, whose registers it would take.
[[gnu::noinline]] Position decode_bytes_scalar(char* text, Position p, std::size_t until,
                                               std::size_t end, bool at_end, std::size_t& pending) {
  while (p.in < until) {
    // Only the byte before one 80-BF may start a sequence: the bytes up to
    // there stay as they are, moved only once something has shifted.
    // Performance-critical, please benchmark any change.
    if (p.out == p.in) {  // sixteen bytes a turn while nothing has shifted
      while (p.in < until && end - p.in >= 17 &&
             (continuations(load_word(text + p.in + 1)) |
              continuations(load_word(text + p.in + 9))) == 0) {
        p.in += 16;
      }
      p.out = p.in;
    }
    while (p.in + 9 <= end && p.in < until) {
      const std::uint64_t found = continuations(load_word(text + p.in + 1));
      if (found != 0) {
        const std::size_t plain = static_cast<std::size_t>(std::countr_zero(found)) / 8;
        if (p.out != p.in) {
          for (std::size_t k = 0; k < plain; ++k) text[p.out + k] = text[p.in + k];
        }
        p = {p.in + plain, p.out + plain};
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

unsigned unit_at(const char* text, std::size_t at, bool big_endian) {
  const auto first = static_cast<unsigned char>(text[at]);
  const auto second = static_cast<unsigned char>(text[at + 1]);
  return big_endian ? first << 8 | second : second << 8 | first;
}

// Decodes UTF-16 units from p.in, a character's start, as
// decode_bytes_scalar does bytes. Never inlined into the vector loop, whose
// registers it would take.
[[gnu::noinline]] Position decode_utf16_scalar(char* text, Position p, std::size_t until,
                                               std::size_t end, bool at_end, bool big_endian,
                                               std::size_t& pending) {
  // The bytes of the units' high halves, in a word whose first byte is lowest.
  const std::uint64_t high_halves = big_endian ? 0x00FF00FF00FF00FF : 0xFF00FF00FF00FF00;
  while (p.in < until) {
    // Four units a turn while they are all below 0x100.
    // Performance-critical, please benchmark any change.
    while (end - p.in >= 8 && p.in < until) {
      const std::uint64_t word = load_word(text + p.in);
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

// For decode_text: no vector code.
struct ScalarOnly {
  static constexpr std::size_t BLOCK = 0;
};

template <typename Vector>
Position decode_bytes_with(char* text, Position p, std::size_t end, bool at_end,
                           std::size_t& pending) {
  if constexpr (Vector::BLOCK != 0) {
    static_assert(Vector::BLOCK == 64, "one bit of a 64-bit mask a byte");
    constexpr std::uint64_t LAST = std::uint64_t{1} << 63;
    // A byte that may lead a sequence going on past the block is left to
    // the next block, so that no block cuts a sequence and nothing past a
    // block is read.
    // Performance-critical, please benchmark any change.
    while (p.in + Vector::BLOCK <= end) {
      if (p.out == p.in) {
        // While nothing has shifted, runs whose next byte on holds no 80-BF
        // hold no sequence and stay as they are: an ISO 8859-1 list costs
        // one test of its bytes.
        while (p.in + 2 * Vector::BLOCK + 1 <= end &&
               !Vector::holds_continuation(text + p.in + 1)) {
          p.in += 2 * Vector::BLOCK;
        }
        p.out = p.in;
        if (p.in + Vector::BLOCK > end) break;
      }
      const auto block = Vector::load(text + p.in);
      const auto classes = Vector::classify(block);
      if (classes.continuation == 0) {  // no sequence: as it is
        const auto last = static_cast<unsigned char>(text[p.in + Vector::BLOCK - 1]);
        const std::size_t length = Vector::BLOCK - (last >> 7);
        if (p.out != p.in) Vector::store(text + p.out, block);
        p = {p.in + length, p.out + length};
        continue;
      }
      if (classes.high == (classes.lead | classes.continuation) &&
          classes.continuation == classes.lead << 1) {
        // A lead byte last stays where it is in the text, for the next
        // block, which the compaction's stores leave alone.
        const std::size_t left = (classes.lead & LAST) != 0;
        const std::size_t written = Vector::decode_pairs(text + p.out, block, classes.lead & ~LAST);
        p = {p.in + Vector::BLOCK - left, p.out + written - left};
        continue;
      }
      p = decode_bytes_scalar(text, p, p.in + Vector::BLOCK, end, at_end, pending);
    }
  }
  return decode_bytes_scalar(text, p, end, end, at_end, pending);
}

template <typename Vector>
Position decode_utf16_with(char* text, Position p, std::size_t end, bool at_end, bool big_endian,
                           std::size_t& pending) {
  if constexpr (Vector::BLOCK != 0) {
    // Performance-critical, please benchmark any change.
    while (p.in + Vector::BLOCK <= end) {
      if (Vector::pack_units(text + p.in, text + p.out, big_endian)) {
        p = {p.in + Vector::BLOCK, p.out + Vector::BLOCK / 2};
        continue;
      }
      p = decode_utf16_scalar(text, p, p.in + Vector::BLOCK, end, at_end, big_endian, pending);
    }
  }
  return decode_utf16_scalar(text, p, end, end, at_end, big_endian, pending);
}

// Decides the encoding from the first bytes and skips a UTF-16 mark;
// false while too few bytes have come to tell.
bool decide(const char* text, Position& p, std::size_t to, bool at_end, Decoder& decoder) {
  if (to - p.in < 2) {
    const bool may_be_a_mark = to == p.in || static_cast<unsigned char>(text[p.in]) >= 0xFE;
    if (!at_end && may_be_a_mark) return false;
    decoder.encoding = Encoding::BYTES;
    return true;
  }
  const auto first = static_cast<unsigned char>(text[p.in]);
  const auto second = static_cast<unsigned char>(text[p.in + 1]);
  if (first == 0xFF && second == 0xFE) {
    decoder.encoding = Encoding::UTF16_LE;
  } else if (first == 0xFE && second == 0xFF) {
    decoder.encoding = Encoding::UTF16_BE;
  } else {
    decoder.encoding = Encoding::BYTES;
    return true;
  }
  p.in += 2;
  return true;
}

template <typename Vector>
std::size_t decode_text_with(char* text, std::size_t from, std::size_t to, bool at_end,
                             Decoder& decoder) {
  decoder.pending = 0;
  Position p{from, from};
  if (decoder.encoding == Encoding::UNDECIDED && !decide(text, p, to, at_end, decoder)) {
    decoder.pending = to - from;
    return from;
  }
  if (decoder.encoding == Encoding::BYTES) {
    p = decode_bytes_with<Vector>(text, p, to, at_end, decoder.pending);
  } else {
    p = decode_utf16_with<Vector>(text, p, to, at_end, decoder.encoding == Encoding::UTF16_BE,
                                  decoder.pending);
  }
  return p.out;
}

}  // namespace

std::size_t decode_text(char* text, std::size_t from, std::size_t to, bool at_end,
                        Decoder& decoder) {
  return decode_text_with<ScalarOnly>(text, from, to, at_end, decoder);
}

#ifdef MOTS_X86_DECODERS
// Flattened, so that the vector code and the logic are compiled as one, for
// the vector code's instruction set.
[[gnu::target("ssse3"), gnu::flatten]] std::size_t decode_text_ssse3(char* text, std::size_t from,
                                                                     std::size_t to, bool at_end,
                                                                     Decoder& decoder) {
  return decode_text_with<Ssse3Decoder>(text, from, to, at_end, decoder);
}
[[MOTS_AVX2_TARGET, gnu::flatten]] std::size_t decode_text_avx2(char* text, std::size_t from,
                                                                std::size_t to, bool at_end,
                                                                Decoder& decoder) {
  return decode_text_with<Avx2Decoder>(text, from, to, at_end, decoder);
}
#endif

}  // namespace text
