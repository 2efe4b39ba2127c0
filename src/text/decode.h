// The decoding of a list, in place, into the ISO 8859-1 bytes that the rest
// of the tool reads. A list that starts with the mark FF FE or FE FF is
// UTF-16 (little- or big-endian) throughout; any other list is read byte by
// byte, where each well-formed UTF-8 sequence of a character beyond ASCII is
// read as that character and every other byte stays what it is, so that an
// ISO 8859-1 list comes out byte for byte. What a character becomes: U+0080
// to U+00FF its byte, U+0152 and U+0153 "OE" and "oe", U+2018 and U+2019 the
// apostrophe, U+FEFF nothing, any other character beyond U+00FF '?'; in
// UTF-16, a lone surrogate or an odd last byte is '?' too. No output is
// longer than its input.
#pragma once

#include <cstddef>

namespace text {

enum class Encoding : unsigned char { UNDECIDED, BYTES, UTF16_LE, UTF16_BE };

// Where decoding stands from one read to the next.
struct Decoder {
  Encoding encoding = Encoding::UNDECIDED;
  std::size_t pending = 0;  // set by decode_text: see below
};

// Decodes text[from, to) in place, writing from `from` on, and returns where
// the decoded bytes end. Unless `at_end`, the raw bytes of a character that
// `to` cuts (at most three: a UTF-8 prefix that may still become
// well-formed, a UTF-16 odd byte, a high surrogate whose low one may follow)
// are left undecoded, moved to stand right behind the decoded bytes, and
// decoder.pending says how many; the caller then appends the next read
// behind them and calls again with from = the returned end. The first call
// decides the encoding from the first two bytes (with fewer than two bytes,
// not at the end, and a possible mark, everything is pending). Nothing past
// `to` is read or written.
std::size_t decode_text(char* text, std::size_t from, std::size_t to, bool at_end,
                        Decoder& decoder);

// The same, with vector code for the common case (pairs that start with C2
// or C3, UTF-16 units below 0x100): each gives exactly what decode_text
// gives, and runs only on a processor with SSSE3, or with AVX2, BMI, BMI2
// and POPCNT.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define MOTS_X86_DECODERS
std::size_t decode_text_ssse3(char* text, std::size_t from, std::size_t to, bool at_end,
                              Decoder& decoder);
std::size_t decode_text_avx2(char* text, std::size_t from, std::size_t to, bool at_end,
                             Decoder& decoder);
#endif

}  // namespace text
