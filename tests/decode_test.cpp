// The rooms of each encoding: the choice of encoding, the UTF-8 step and
// word decoding of the raw path, and the UTF-16 decoders, scalar and vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reference_decode.h"
#include "samples.h"
#include "text/encoding/encoding.h"
#include "text/encoding/utf16.h"
#include "text/encoding/utf8.h"
#include "text/implementation.h"

using namespace std::string_literals;

namespace {

struct DecodePath {
  const char* name;
  text::utf16::Decode decode;
};

// The scalar UTF-16 decoder, and the decoder of each implementation that
// this build holds and this processor runs.
std::vector<DecodePath> decode_paths() {
  std::vector<DecodePath> paths{{"scalar", text::utf16::decode}};
  for (const text::Implementation* implementation : text::implementations_here()) {
    paths.push_back({implementation->name, implementation->decode_utf16});
  }
  return paths;
}

text::Encoding encoding_of_file(const std::string& file) {
  return text::encoding_of(reinterpret_cast<const unsigned char*>(file.data()), file.size(), true);
}
bool is_utf16(const std::string& file) {
  const text::Encoding encoding = encoding_of_file(file);
  return encoding == text::Encoding::UTF16_LE || encoding == text::Encoding::UTF16_BE;
}

// The decoder of a list that starts with a UTF-16 mark, as the loader sets
// it up once it has seen the mark, which then decodes to nothing.
text::utf16::Decoder decoder_for(const std::string& file) {
  text::utf16::Decoder decoder;
  decoder.big_endian = encoding_of_file(file) == text::Encoding::UTF16_BE;
  return decoder;
}

// What the raw path makes of a list read byte by byte: each word decoded as
// the walk and the search decode it, and so the whole text, since no
// sequence holds a line end. The bytes stand alone in memory, so that the
// sanitizers see a step past a sequence that their end cuts.
std::string decode_raw(const std::string& file) {
  const std::vector<char> bytes(file.begin(), file.end());
  std::vector<char> out(text::utf8::LETTERS_PER_RAW_BYTE * bytes.size());
  out.resize(text::utf8::decode_word(bytes.data(), bytes.size(), out.data()));
  return std::string(out.begin(), out.end());
}

// A byte that no read has brought yet, which would change what a character
// cut by the read's end becomes if it were read.
constexpr char NOT_READ = '\xD8';

// Decodes the UTF-16 `file` as the loader does: read by read, the reads
// ending at `cuts` (in order, the last one file.size()), each read appended
// behind the bytes left pending, then one last call at the end with those
// alone. The buffer is just as long as the file, so that the sanitizers see
// any access past it; each call must leave the bytes past its `to` alone.
std::string decode_in_reads(const std::string& file, const std::vector<std::size_t>& cuts,
                            text::utf16::Decode decode, bool last_read_at_end = false) {
  std::vector<char> buffer(file.size(), NOT_READ);
  text::utf16::Decoder decoder = decoder_for(file);
  std::size_t end = 0;
  std::size_t read = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::size_t to = end + decoder.pending + (cuts[i] - read);
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(read),
              file.begin() + static_cast<std::ptrdiff_t>(cuts[i]),
              buffer.begin() + static_cast<std::ptrdiff_t>(end + decoder.pending));
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(to), buffer.end(), NOT_READ);
    read = cuts[i];
    const bool at_end = last_read_at_end && i + 1 == cuts.size();
    end = decode(buffer.data(), end, to, at_end, decoder);
    EXPECT_LE(end + decoder.pending, to);
    EXPECT_LE(decoder.pending, at_end ? 0u : 3u);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(to), buffer.end(),
                            [](char b) { return b == NOT_READ; }))
        << "a call wrote past its end";
  }
  if (!last_read_at_end) {
    end = decode(buffer.data(), end, end + decoder.pending, true, decoder);
    EXPECT_EQ(decoder.pending, 0u);
  }
  return std::string(buffer.data(), end);
}

std::string decode_whole(const std::string& file, text::utf16::Decode decode) {
  return decode_in_reads(file, {file.size()}, decode, true);
}

// Both texts are std::string because they may hold NUL bytes. A row with a NUL needs the s suffix
// on its literal: without it the string is built from a plain pointer and ends at the first NUL.
struct DecodeCase {
  const char* why;
  std::string file;
  std::string decoded;
};

const DecodeCase DECODE_CASES[] = {
    // What characters become.
    {"ASCII stays", "chat\nchien\n", "chat\nchien\n"},
    {"e acute becomes its byte", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
    {"capital E acute stays a capital", "\xC3\x89T\xC3\x89", "\xC9T\xC9"},
    {"the accented letters of French",
     "\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA7\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xAE\xC3\xAF\xC3\xB4\xC3\xB9"
     "\xC3\xBB\xC3\xBC\xC3\xBF",
     "\xE0\xE2\xE4\xE7\xE8\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC\xFF"},
    {"U+0080 to U+009F become their bytes", "\xC2\x80\xC2\x85\xC2\x9F", "\x80\x85\x9F"},
    {"U+00A0 to U+00BF become their bytes", "\xC2\xA0\xC2\xAB\xC2\xB0\xC2\xBF", "\xA0\xAB\xB0\xBF"},
    {"U+00C0 and U+00FF", "\xC3\x80\xC3\xBF", "\xC0\xFF"},
    {"oe ligature becomes two letters", "c\xC5\x93ur", "coeur"},
    {"OE ligature becomes two capitals", "\xC5\x92uvre", "OEuvre"},
    {"right quotation mark becomes the apostrophe", "aujourd\xE2\x80\x99hui", "aujourd'hui"},
    {"left quotation mark becomes the apostrophe", "\xE2\x80\x98oui", "'oui"},
    {"a byte order mark at the start disappears",
     "\xEF\xBB\xBF"
     "abc\n",
     "abc\n"},
    {"a byte order mark inside disappears",
     "ab\xEF\xBB\xBF"
     "cd",
     "abcd"},
    {"the euro sign becomes ?", "5\xE2\x82\xAC", "5?"},
    {"A macron becomes ?", "\xC4\x80", "?"},
    {"the least three-byte character becomes ?", "\xE0\xA0\x80", "?"},
    {"the last character before the surrogates becomes ?", "\xED\x9F\xBF", "?"},
    {"the first character past the surrogates becomes ?", "\xEE\x80\x80", "?"},
    {"the least four-byte character becomes ?", "\xF0\x90\x80\x80", "?"},
    {"a four-byte character of F1 to F3 becomes ?", "\xF3\xBF\xBF\xBF", "?"},
    {"U+10FFFF becomes ?", "\xF4\x8F\xBF\xBF", "?"},
    {"an emoji becomes ?",
     "a\xF0\x9F\x98\x80"
     "b",
     "a?b"},
    {"NUL, CR, LF and 0x1A stay for the loader",
     "a\0b\r\n\x1A"
     "c"s,
     "a\0b\r\n\x1A"
     "c"s},
    // Malformed sequences: each byte is its character, that of Windows-1252
    // for bytes 80-9F.
    {"a lone lead byte",
     "\xC3"
     "a",
     "\xC3"
     "a"},
    {"a lead byte before a lead byte", "\xC3\xC3\xA9", "\xC3\xE9"},
    {"a lone continuation byte",
     "a\xA9"
     "b",
     "a\xA9"
     "b"},
    {"a continuation byte too many", "\xC3\xA9\xA9", "\xE9\xA9"},
    {"overlong C0 AF", "\xC0\xAF", "\xC0\xAF"},
    {"overlong C1 BF", "\xC1\xBF", "\xC1\xBF"},
    {"overlong E0 80 AF: 0x80 is the euro sign", "\xE0\x80\xAF", "\xE0?\xAF"},
    {"overlong E0 9F BF: 0x9F is Y diaeresis", "\xE0\x9F\xBF", "\xE0?\xBF"},
    {"overlong F0 80 80 AF", "\xF0\x80\x80\xAF", "\xF0??\xAF"},
    {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},
    {"surrogate ED A0 80", "\xED\xA0\x80", "\xED\xA0?"},
    {"surrogate ED BF BF", "\xED\xBF\xBF", "\xED\xBF\xBF"},
    {"past U+10FFFF: 0x90 is undefined", "\xF4\x90\x80\x80", "\xF4\x90??"},
    {"lead bytes F5 to FF", "\xF5\x80\x80\x80\xF8\x88\x80\x80\x80\xFF\xBF",
     "\xF5???\xF8????\xFF\xBF"},
    {"a three-byte sequence cut by an ASCII byte",
     "\xE2\x80"
     "a",
     "\xE2?a"},
    {"a sequence cut at the end of a line", "\xE2\x80\n\xC3\n", "\xE2?\n\xC3\n"},
    {"a sequence cut at the end of the file", "ab\xF0\x9F\x98", "ab\xF0??"},
    {"a lead byte at the end of the file", "ab\xC3", "ab\xC3"},
    {"an ISO 8859-1 text comes out byte for byte",
     "\xE9t\xE9\nch\xE2teau\n\xE7"
     "a\nNo\xEBl\n\xAB oui \xBB 3\xB0 5\xB5m\xFF",
     "\xE9t\xE9\nch\xE2teau\n\xE7"
     "a\nNo\xEBl\n\xAB oui \xBB 3\xB0 5\xB5m\xFF"},
    {"a mark of UTF-16 inside stays bytes",
     "a\xFF\xFE"
     "b",
     "a\xFF\xFE"
     "b"},
    {"one byte FF", "\xFF", "\xFF"},
    {"one byte FE", "\xFE", "\xFE"},
    {"FF and a letter",
     "\xFF"
     "a",
     "\xFF"
     "a"},
    {"an empty file", "", ""},
    // Bytes 80-9F outside a sequence: Windows-1252, Notepad's "ANSI".
    {"0x9C is oe", "c\x9Cur", "coeur"},
    {"0x8C is OE", "\x8Cuvre", "OEuvre"},
    {"0x92 is the apostrophe", "aujourd\x92hui", "aujourd'hui"},
    {"0x91 is the apostrophe", "\x91oui", "'oui"},
    {"the others of 80-9F are ?", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8E",
     "????????????"},
    {"and these too", "\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9E\x9F", "???????????"},
    {"the five undefined bytes stay", "\x81\x8D\x8F\x90\x9D", "\x81\x8D\x8F\x90\x9D"},
    {"a well-formed sequence wins: C5 93 is oe", "c\xC5\x93ur", "coeur"},
    {"C5 9C is S circumflex, ?", "\xC5\x9C", "?"},
    {"C2 9C is U+009C, its byte", "\xC2\x9C", "\x9C"},
    {"0x9C behind a lead that it can't follow", "\xE0\x9C", "\xE0oe"},
    {"0x9C after a pair", "\xC3\xA9\x9C", "\xE9oe"},
    {"UTF-8 and ANSI in one text", "c\xC5\x93ur\nc\x9Cur\n", "coeur\ncoeur\n"},
    {"bytes A0-FF stay ISO 8859-1", "\xAB\xB0\xB5\xBB\xE9", "\xAB\xB0\xB5\xBB\xE9"},
    // UTF-16.
    {"UTF-16 LE with its mark",
     "\xFF\xFE"
     "a\0\xE9\0t\0\xE9\0"s,
     "a\xE9t\xE9"},
    {"UTF-16 BE with its mark", "\xFE\xFF\0a\0\xE9\0t\0\xE9"s, "a\xE9t\xE9"},
    {"the mark alone, LE", "\xFF\xFE", ""},
    {"the mark alone, BE", "\xFE\xFF", ""},
    {"UTF-16 units up to 0xFF become their bytes", "\xFF\xFE\x80\0\x9F\0\xC9\0\xFF\0"s,
     "\x80\x9F\xC9\xFF"},
    {"UTF-16 U+009C is its byte, not oe", "\xFF\xFE\x9C\0"s, "\x9C"},
    {"UTF-16 LE oe ligature and apostrophe", "\xFF\xFE\x53\x01\x19\x20\x18\x20\x52\x01", "oe''OE"},
    {"UTF-16 BE oe ligature and apostrophe", "\xFE\xFF\x01\x53\x20\x19", "oe'"},
    {"UTF-16 U+0100 and the euro sign become ?", "\xFF\xFE\x00\x01\xAC\x20"s, "??"},
    {"UTF-16 LE units whose low byte is 0 become ?", "\xFF\xFE\x00\x01\x00\x20\x00\x30\x00\x41"s,
     "????"},
    {"UTF-16 BE units whose low byte is 0 become ?", "\xFE\xFF\x01\x00\x20\x00\x30\x00\x41\x00"s,
     "????"},
    {"UTF-16 byte order mark inside disappears",
     "\xFF\xFE"
     "a\0\xFF\xFE"
     "b\0"s,
     "ab"},
    {"UTF-16 LE surrogate pair",
     "\xFF\xFE"
     "a\0\x3D\xD8\x00\xDE"
     "b\0"s,
     "a?b"},
    {"UTF-16 BE surrogate pair", "\xFE\xFF\0a\xD8\x3D\xDE\x00\0b"s, "a?b"},
    {"UTF-16 lone high surrogate",
     "\xFF\xFE\x3D\xD8"
     "a\0"s,
     "?a"},
    {"UTF-16 two high surrogates then a low one", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, "??"},
    {"UTF-16 high surrogate before the last high one", "\xFF\xFE\x3D\xD8\xFF\xDB", "??"},
    {"UTF-16 lone low surrogate",
     "\xFF\xFE\x00\xDE"
     "a\0"s,
     "?a"},
    {"UTF-16 high surrogate at the very end",
     "\xFF\xFE"
     "a\0\x3D\xD8"s,
     "a?"},
    {"UTF-16 high surrogate and an odd byte at the end", "\xFF\xFE\x3D\xD8x", "??"},
    {"UTF-16 odd last byte",
     "\xFF\xFE"
     "a\0b"s,
     "a?"},
    {"UTF-16 mark and an odd byte",
     "\xFF\xFE"
     "a",
     "?"},
    {"UTF-16 U+001A and U+0000 become their bytes",
     "\xFF\xFE"
     "a\0\x1A\0\0\0b\0"s,
     "a\x1A\0b"s},
    {"UTF-16 CR LF",
     "\xFF\xFE"
     "a\0\r\0\n\0b\0\r\0\n\0"s,
     "a\r\nb\r\n"},
    {"UTF-16 BE CR LF", "\xFE\xFF\0a\0\r\0\n"s, "a\r\n"},
    {"a UTF-8 mark does not make UTF-16", "\xEF\xBB\xBF\xFF\xFE", "\xFF\xFE"},
};

// Ties the reference to results written by hand. If this fails, the tests that take their expected
// bytes from reference_decode prove nothing until it is mended.
TEST(ReferenceDecode, FollowsTheTableOfCases) {
  for (const DecodeCase& c : DECODE_CASES) EXPECT_EQ(reference_decode(c.file), c.decoded) << c.why;
}

// The rows of lists read byte by byte on the raw path's decoder, the rows of
// UTF-16 on each decoder.
TEST(DecodeText, FollowsTheTableOfCasesOnEveryPath) {
  for (const DecodeCase& c : DECODE_CASES) {
    if (!is_utf16(c.file)) {
      EXPECT_EQ(decode_raw(c.file), c.decoded) << "raw UTF-8: " << c.why;
    }
  }
  for (const DecodePath& path : decode_paths()) {
    for (const DecodeCase& c : DECODE_CASES) {
      if (!is_utf16(c.file)) continue;
      EXPECT_EQ(decode_whole(c.file, path.decode), c.decoded) << path.name << ": " << c.why;
    }
  }
}

// Each UTF-16 case cut into two and three reads at every offset, and given
// whole with at_end only on a later, empty call.
TEST(DecodeText, AnySplitIntoReadsDecodesAsOneCall) {
  for (const DecodePath& path : decode_paths()) {
    for (const DecodeCase& c : DECODE_CASES) {
      if (!is_utf16(c.file)) continue;
      const std::size_t size = c.file.size();
      EXPECT_EQ(decode_in_reads(c.file, {size}, path.decode), c.decoded) << path.name << c.why;
      for (std::size_t i = 0; i <= size; ++i) {
        for (std::size_t j = i; j <= size; ++j) {
          EXPECT_EQ(decode_in_reads(c.file, {i, j, size}, path.decode), c.decoded)
              << path.name << ": " << c.why << ", cut at " << i << " and " << j;
          EXPECT_EQ(decode_in_reads(c.file, {i, j, size}, path.decode, true), c.decoded)
              << path.name << ": " << c.why << ", cut at " << i << " and " << j
              << ", the last read at the end";
        }
      }
    }
  }
}

// `decoded` is the value that the call returns. It and `pending` need not add up to the length of
// the read, since characters shrink: "ab\xC3\xA9" is 4 bytes and gives 3 and 0.
struct PendingCase {
  const char* why;
  std::string read;  // the first read, not at the end
  std::size_t decoded;
  std::size_t pending;
};

const PendingCase PENDING_CASES[] = {
    {"UTF-16 odd byte",
     "\xFF\xFE"
     "a\0b"s,
     1, 1},
    {"UTF-16 high surrogate",
     "\xFF\xFE"
     "a\0\x3D\xD8"s,
     1, 2},
    {"UTF-16 high surrogate and a byte",
     "\xFF\xFE"
     "a\0\x3D\xD8\x00"s,
     1, 3},
    {"UTF-16 the mark alone", "\xFF\xFE", 0, 0},
    {"UTF-16 BE high surrogate", "\xFE\xFF\0a\xD8\x3D"s, 1, 2},
};

TEST(DecodeText, LeavesACutCharacterPendingBehindTheDecodedBytes) {
  for (const DecodePath& path : decode_paths()) {
    for (const PendingCase& c : PENDING_CASES) {
      std::string buffer = c.read;
      text::utf16::Decoder decoder = decoder_for(c.read);
      const std::size_t end = path.decode(buffer.data(), 0, buffer.size(), false, decoder);
      EXPECT_EQ(end, c.decoded) << path.name << ": " << c.why;
      EXPECT_EQ(decoder.pending, c.pending) << path.name << ": " << c.why;
      if (end == c.decoded && decoder.pending == c.pending) {
        EXPECT_EQ(buffer.substr(end, c.pending), c.read.substr(c.read.size() - c.pending))
            << path.name << ": " << c.why;
      }
    }
  }
}

struct EncodingCase {
  const char* why;
  std::string start;
  text::Encoding so_far;  // with more bytes to come
  text::Encoding whole;   // when these are all the list has
};

const EncodingCase ENCODING_CASES[] = {
    {"FF FE is UTF-16 little-endian", "\xFF\xFE", text::Encoding::UTF16_LE,
     text::Encoding::UTF16_LE},
    {"FE FF is UTF-16 big-endian", "\xFE\xFF", text::Encoding::UTF16_BE, text::Encoding::UTF16_BE},
    {"with more behind the mark",
     "\xFF\xFE"
     "a\0"s,
     text::Encoding::UTF16_LE, text::Encoding::UTF16_LE},
    {"nothing yet", "", text::Encoding::UNDECIDED, text::Encoding::BYTES},
    {"a lone FF may begin a mark", "\xFF", text::Encoding::UNDECIDED, text::Encoding::BYTES},
    {"a lone FE may begin a mark", "\xFE", text::Encoding::UNDECIDED, text::Encoding::BYTES},
    {"a lone FD begins none", "\xFD", text::Encoding::BYTES, text::Encoding::BYTES},
    {"a lone C3 begins none", "\xC3", text::Encoding::BYTES, text::Encoding::BYTES},
    {"a lone letter begins none", "a", text::Encoding::BYTES, text::Encoding::BYTES},
    {"FF FF", "\xFF\xFF", text::Encoding::BYTES, text::Encoding::BYTES},
    {"FE FE", "\xFE\xFE", text::Encoding::BYTES, text::Encoding::BYTES},
    {"FF then a letter",
     "\xFF"
     "a",
     text::Encoding::BYTES, text::Encoding::BYTES},
    {"the UTF-8 mark", "\xEF\xBB\xBF", text::Encoding::BYTES, text::Encoding::BYTES},
};

TEST(EncodingChoice, IsMadeFromTheFirstTwoBytesOnce) {
  for (const EncodingCase& c : ENCODING_CASES) {
    const auto* start = reinterpret_cast<const unsigned char*>(c.start.data());
    EXPECT_EQ(text::encoding_of(start, c.start.size(), false), c.so_far) << c.why;
    EXPECT_EQ(text::encoding_of(start, c.start.size(), true), c.whole) << c.why << ", whole";
  }
}

// Once UTF-16 is decided, a later FE FF or FF FE is a unit like any other.
TEST(DecodeText, ALaterMarkIsAUnitLikeAnyOther) {
  for (const DecodePath& path : decode_paths()) {
    std::string buffer =
        "\xFF\xFE"
        "a\0\xFE\xFF\xFF\xFE"s;
    text::utf16::Decoder decoder = decoder_for(buffer);
    EXPECT_EQ(path.decode(buffer.data(), 0, buffer.size(), true, decoder), 2u) << path.name;
    EXPECT_EQ(buffer.substr(0, 2), "a?") << path.name;
  }
}

// UTF-16 units at the bounds of the surrogates, D800 to DBFF high and DC00
// to DFFF low, and just outside them: each alone, a high one before a low
// one, a low one after a high one, and the units beside the bounds, which
// pair with nothing. A pair is one character and reads as one '?', each
// lone surrogate as a '?' of its own, and so does a character past 0xFF.
struct SurrogateCase {
  const char* why;
  std::vector<unsigned> units;
  std::string decoded;
};

const SurrogateCase SURROGATE_CASES[] = {
    {"D800, the first high one, alone", {0xD800}, "?"},
    {"DBFF, the last high one, alone", {0xDBFF}, "?"},
    {"DC00, the first low one, alone", {0xDC00}, "?"},
    {"DFFF, the last low one, alone", {0xDFFF}, "?"},
    {"D800 before DC00 is a pair", {0xD800, 0xDC00}, "?"},
    {"D800 before DFFF is a pair", {0xD800, 0xDFFF}, "?"},
    {"DBFF before DC00 is a pair", {0xDBFF, 0xDC00}, "?"},
    {"DBFF before DFFF is a pair", {0xDBFF, 0xDFFF}, "?"},
    {"DC00 before DC00: a low one leads no pair", {0xDC00, 0xDC00}, "??"},
    {"DFFF before DFFF", {0xDFFF, 0xDFFF}, "??"},
    {"DC00 before a pair", {0xDC00, 0xD800, 0xDC00}, "??"},
    {"DFFF before a pair", {0xDFFF, 0xDBFF, 0xDFFF}, "??"},
    {"D800 before DBFF: a high one ends no pair", {0xD800, 0xDBFF}, "??"},
    {"DBFF before D800", {0xDBFF, 0xD800}, "??"},
    {"D800 before D800 before DC00", {0xD800, 0xD800, 0xDC00}, "??"},
    {"D7FF, a character, before DC00", {0xD7FF, 0xDC00}, "??"},
    {"D7FF before DFFF", {0xD7FF, 0xDFFF}, "??"},
    {"D800 before E000, a character", {0xD800, 0xE000}, "??"},
    {"DBFF before E000", {0xDBFF, 0xE000}, "??"},
    {"E000 before DC00", {0xE000, 0xDC00}, "??"},
    {"a pair before a low one", {0xD800, 0xDC00, 0xDFFF}, "??"},
};

// Each case in either order of bytes, between two letters and last in the
// file, whole and in every split into reads; and amid runs of letters that
// put it at each offset of the vector paths' blocks and across their ends.
TEST(DecodeText, SurrogatesAtTheirBoundsOnEveryPath) {
  const std::vector<DecodePath> paths = decode_paths();
  for (const SurrogateCase& c : SURROGATE_CASES) {
    for (const bool big_endian : {false, true}) {
      std::vector<std::pair<std::vector<unsigned>, std::string>> forms;
      std::vector<unsigned> units = {'x'};
      units.insert(units.end(), c.units.begin(), c.units.end());
      forms.emplace_back(units, "x" + c.decoded);  // last in the file
      units.push_back('y');
      forms.emplace_back(units, "x" + c.decoded + "y");
      for (std::size_t before = 0; before < 70; ++before) {
        std::vector<unsigned> long_units(before, 'a');
        long_units.insert(long_units.end(), c.units.begin(), c.units.end());
        long_units.insert(long_units.end(), 40, 'b');
        forms.emplace_back(long_units, std::string(before, 'a') + c.decoded + std::string(40, 'b'));
      }
      for (const auto& [form, decoded] : forms) {
        const std::string file = utf16_of(form, big_endian);
        const std::string what = std::string(c.why) + (big_endian ? ", BE, " : ", LE, ") +
                                 std::to_string(form.size()) + " units";
        ASSERT_EQ(reference_decode(file), decoded) << what;
        for (const DecodePath& path : paths) {
          ASSERT_EQ(decode_whole(file, path.decode), decoded) << path.name << ": " << what;
        }
      }
      // The two short forms cut into three reads at every offset, the last
      // at the end or followed by a call at the end.
      for (std::size_t form = 0; form < 2; ++form) {
        const std::string file = utf16_of(forms[form].first, big_endian);
        for (const DecodePath& path : paths) {
          for (std::size_t i = 0; i <= file.size(); ++i) {
            for (std::size_t j = i; j <= file.size(); ++j) {
              for (const bool last_read_at_end : {false, true}) {
                ASSERT_EQ(decode_in_reads(file, {i, j, file.size()}, path.decode, last_read_at_end),
                          forms[form].second)
                    << path.name << ": " << c.why << (big_endian ? ", BE" : ", LE") << ", "
                    << forms[form].first.size() << " units, cut at " << i << " and " << j;
              }
            }
          }
        }
      }
    }
  }
}

// Texts of every kind of fragment, heavy in pairs that start with C2 or C3.
std::string random_bytes_text(std::mt19937& rng, std::size_t fragments) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(TEXT_PIECES) - 1);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::geometric_distribution<int> run(0.15);
  std::string text;
  for (std::size_t i = 0; i < fragments; ++i) {
    const int k = kind(rng);
    if (k < 4) {
      for (int n = run(rng) + 1; n > 0; --n) text += static_cast<char>(letter(rng));
    } else if (k < 7) {
      text += k == 4 ? "\xC3" : "\xC2";
      text += static_cast<char>(0x80 + any_byte(rng) % 0x40);
    } else if (k < 9) {
      text += TEXT_PIECES[piece(rng)];
    } else {
      text += static_cast<char>(any_byte(rng));
    }
  }
  return text;
}

// UTF-16 of either order, mostly units below 0x100, with surrogates (paired
// or not) and now and then an odd last byte.
std::string random_utf16_text(std::mt19937& rng, std::size_t units) {
  const bool big_endian = rng() % 2 == 0;
  std::string text = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  std::uniform_int_distribution<int> kind(0, 19);
  // Writes one unit in the order that the mark announced: 0x153 becomes 53 01 in little-endian and
  // 01 53 in big-endian.
  const auto put = [&](unsigned u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    text += big_endian ? high : low;
    text += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < units; ++i) {
    const int k = kind(rng);
    if (k < 14) {
      // Fourteen kinds of twenty stay below 0x100: ten are letters, four any unit up to 0xFF, NUL
      // included.
      put(k < 10 ? 'a' + rng() % 26 : rng() % 0x100);
    } else if (k < 16) {
      // Kind 14 is a full pair and kind 15 a high surrogate alone, though a low one drawn next may
      // still complete it. The expected text has to allow for that, so it is not built here.
      put(0xD800 + rng() % 0x400);
      if (k == 14) put(0xDC00 + rng() % 0x400);
    } else if (k == 16) {
      put(0xDC00 + rng() % 0x400);
    } else {
      // Units with a rule of their own, such as the ligatures, which grow to two letters, and the
      // byte order mark, which disappears, along with units from 0x100 on that have no byte.
      const unsigned specials[] = {0x153, 0x152, 0x2019, 0xFEFF, 0x20AC, 0x100, 0xFFFF};
      put(specials[rng() % std::size(specials)]);
    }
  }
  if (rng() % 4 == 0) text += static_cast<char>(rng() % 256);
  return text;
}

// Random cuts into a few reads, each cut anywhere in the text.
std::vector<std::size_t> random_cuts(std::mt19937& rng, std::size_t size) {
  std::vector<std::size_t> cuts;
  // Up to five cuts, so one to six reads. The + 1 allows a cut at the very end and keeps the
  // modulo from dividing by zero when the text is empty.
  for (std::size_t n = rng() % 6; n > 0; --n) cuts.push_back(rng() % (size + 1));
  // decode_in_reads takes the difference of neighbouring cuts as an unsigned length, so a falling
  // pair would wrap to a huge one.
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(size);
  return cuts;
}

TEST(DecodeText, RandomTextsDecodeAsTheReferenceWholeAndInReads) {
  std::mt19937 rng(20240607);
  const std::vector<DecodePath> paths = decode_paths();
  for (int round = 0; round < 1500; ++round) {
    const std::size_t length = rng() % 400;
    const std::string file =
        round % 3 == 2 ? random_utf16_text(rng, length) : random_bytes_text(rng, length);
    const std::string expected = reference_decode(file);
    const std::vector<std::size_t> cuts = random_cuts(rng, file.size());
    if (!is_utf16(file)) {
      ASSERT_EQ(decode_raw(file), expected) << "raw UTF-8, round " << round;
      continue;
    }
    for (const DecodePath& path : paths) {
      ASSERT_EQ(decode_whole(file, path.decode), expected) << path.name << ", round " << round;
      ASSERT_EQ(decode_in_reads(file, cuts, path.decode), expected)
          << path.name << ", round " << round;
    }
  }
}

// The raw path steps over a sequence at every offset, behind ASCII runs of
// every length, with a sequence before them or none, as the reference does.
TEST(DecodeText, TheRawPathDecodesSequencesAtEveryOffset) {
  static const char* const SEQUENCES[] = {"\xC3\xA9",         "\xC2\xAB", "\xC5\x93",
                                          "\xE2\x80\x99",     "\xC3",     "\xA9",
                                          "\xF0\x9F\x98\x80", "\xE9"};
  for (std::size_t before = 0; before < 200; ++before) {
    for (const char* sequence : SEQUENCES) {
      for (const bool shifted : {false, true}) {
        std::string file = shifted ? "\xC3\xA9" : "";
        file += std::string(before, 'a') + sequence + std::string(150, 'b') + "\xC3\xA8" +
                std::string(before % 70, 'c');
        ASSERT_EQ(decode_raw(file), reference_decode(file))
            << before << " bytes before " << sequence;
      }
    }
  }
}

// Regression test for a lead byte overwritten before it was read, when UTF-8
// was decoded in place: a lead whose pair follows a run of pairs.
TEST(DecodeText, ALeadLastInABlockOfPairsIsReadByTheNextBlock) {
  const std::string file =
      std::string(56, 'a') + "\xC2\xAB" + std::string(5, 'a') + "\xC3\xA8" + std::string(70, 'b');
  const std::string expected =
      std::string(56, 'a') + "\xAB" + std::string(5, 'a') + "\xE8" + std::string(70, 'b');
  EXPECT_EQ(decode_raw(file), expected);
}

// Pairs only, with the odd other sequence: each prefix of such a text, as a
// word cut anywhere, decodes as the reference decodes it.
TEST(DecodeText, PairHeavyTextsDecodeAsTheReferenceAtEveryCut) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    std::string file;
    while (file.size() < 300) {
      const unsigned r = rng() % 16;
      if (r < 7) {
        file += static_cast<char>('a' + rng() % 26);
      } else if (r < 13) {
        file += r < 11 ? "\xC3" : "\xC2";
        file += static_cast<char>(0x80 + rng() % 0x40);
      } else if (r < 15) {
        file += '\n';
      } else {
        file += round % 2 == 0 ? "\xE2\x80\x99" : "\xA9";
      }
    }
    ASSERT_EQ(decode_raw(file), reference_decode(file)) << "round " << round;
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
      const std::string prefix = file.substr(0, cut);
      ASSERT_EQ(decode_raw(prefix), reference_decode(prefix))
          << "round " << round << ", cut at " << cut;
    }
  }
}

// Long texts, in ASCII, in ISO 8859-1 and in UTF-8, decoded by the raw path
// and, in UTF-16, by every decoder, in which the vector blocks of one kind
// follow one another.
TEST(DecodeText, VectorPathsDecodeLongTextsAsThePortableOne) {
  std::mt19937 rng(99);
  const std::vector<DecodePath> paths = decode_paths();
  for (int round = 0; round < 40; ++round) {
    std::string file;
    const int kind = round % 4;
    while (file.size() < 5000) {
      const unsigned r = rng() % 10;
      if (r < 7 || kind == 0) {
        file += static_cast<char>(r == 0 ? '\n' : 'a' + rng() % 26);
      } else if (kind == 1) {
        file += static_cast<char>(0xE0 + rng() % 0x1D);  // ISO 8859-1 letters
      } else {
        file += "\xC3";
        file += static_cast<char>(0x80 + rng() % 0x40);
        if (kind == 3 && rng() % 50 == 0) file += "\xE2\x80\x99";
      }
    }
    if (kind == 1) {
      EXPECT_EQ(decode_raw(file), file) << "ISO 8859-1 reads as it stands";
    }
    const std::string expected = reference_decode(file);
    ASSERT_EQ(decode_raw(file), expected) << "raw UTF-8, round " << round;
    // The same text in UTF-16 of either order, with now and then a unit
    // from 0x100 on (oe) among the units below it.
    const bool big_endian = round % 8 >= 4;
    std::string utf16 = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    std::string expected16;
    for (const char c : expected) {
      const bool ligature = rng() % 200 == 0;
      const char high = ligature ? '\x01' : '\0';
      const char low = ligature ? '\x53' : c;
      utf16 += big_endian ? std::string{high, low} : std::string{low, high};
      expected16 += ligature ? std::string("oe") : std::string(1, c);
    }
    for (const DecodePath& path : paths) {
      ASSERT_EQ(decode_whole(utf16, path.decode), expected16) << path.name << ", round " << round;
      ASSERT_EQ(decode_in_reads(utf16, random_cuts(rng, utf16.size()), path.decode), expected16)
          << path.name << ", round " << round << " in UTF-16";
    }
  }
}

}  // namespace
