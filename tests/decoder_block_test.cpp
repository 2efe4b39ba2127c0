// What each decoder makes of its blocks of UTF-16, unit by unit: a unit of
// every value below 0x100 at every position of two blocks of 64 bytes and
// of the units behind them, amid units of several kinds, and a unit from
// 0x100 on at every position, which sends its block to the scalar decoder.
// Every implementation that this processor runs is tested, as the kernels'
// masks are, against the tests' own decoding.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "reference_decode.h"
#include "samples.h"
#include "text/encoding/utf16.h"
#include "text/implementation.h"

namespace {

// The vector decoders take 32 units at a time.
constexpr std::size_t BLOCK_UNITS = 32;

// The units around the one that a test sets, all below 0x100.
struct Background {
  const char* name;
  std::vector<unsigned> units;
};

// Two blocks of units, and `tail` more, which the scalar decoder takes: a
// block that read past its end would read them, or past the text.
std::vector<Background> backgrounds(std::size_t tail) {
  const std::size_t count = 2 * BLOCK_UNITS + tail;
  Background nul{"NUL units", std::vector<unsigned>(count, 0)};
  Background distinct{"units all different", {}};
  Background high_bit{"units 80-FF", {}};
  for (std::size_t i = 0; i < count; ++i) {
    distinct.units.push_back((1 + 37 * i) % 0x100);
    high_bit.units.push_back(0x80 + 5 * i % 0x80);
  }
  return {nul, distinct, high_bit};
}

// What `decode` makes of the whole of `file`, in a buffer just as long, so
// that the sanitizers see a read past it, its mark seen as the loader sees it.
std::string decoded_by(text::utf16::Decode decode, const std::string& file) {
  std::vector<char> buffer(file.begin(), file.end());
  text::utf16::Decoder decoder;
  decoder.big_endian = static_cast<unsigned char>(file[0]) == 0xFE;
  const std::size_t end = decode(buffer.data(), 0, buffer.size(), true, decoder);
  return std::string(buffer.data(), end);
}

// Where a unit was set, for the message of a mismatch.
struct Where {
  const char* implementation;
  bool big_endian;
  const char* background;
  std::size_t units;
  std::size_t at;
  unsigned unit;
};
std::ostream& operator<<(std::ostream& out, const Where& where) {
  return out << where.implementation << (where.big_endian ? ", BE" : ", LE") << ": unit 0x"
             << std::hex << where.unit << std::dec << " at " << where.at << " of " << where.units
             << " amid " << where.background;
}

// Sets the unit at `at` of a UTF-16 file with its mark.
void set_unit(std::string& file, std::size_t at, unsigned unit, bool big_endian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  file[2 + 2 * at] = big_endian ? high : low;
  file[3 + 2 * at] = big_endian ? low : high;
}

// Decodes each of `values` at each position amid each background, with no
// unit or three behind the two blocks, in either order of bytes, on every
// implementation, and checks it against the tests' decoding: a unit below
// 0x100 reads as its byte, and others as the reference decoder has them.
// Stops at the first mismatch.
void expect_each_unit_at_each_position(const std::vector<unsigned>& values) {
  for (const text::Implementation* implementation : text::implementations_here()) {
    for (const bool big_endian : {false, true}) {
      for (const std::size_t tail : {0, 3}) {
        for (const Background& background : backgrounds(tail)) {
          std::string file = utf16_of(background.units, big_endian);
          const std::string decoded_background = reference_decode(file);
          for (std::size_t at = 0; at < background.units.size(); ++at) {
            for (const unsigned value : values) {
              set_unit(file, at, value, big_endian);
              std::string expected = decoded_background;
              if (value < 0x100) {
                expected[at] = static_cast<char>(value);
              } else {
                expected = reference_decode(file);
              }
              ASSERT_EQ(decoded_by(implementation->decode_utf16, file), expected)
                  << Where{implementation->name,    big_endian, background.name,
                           background.units.size(), at,         value};
            }
            set_unit(file, at, background.units[at], big_endian);
          }
        }
      }
    }
  }
}

TEST(DecoderBlocks, EachUnitBelow0x100AtEachPositionReadsAsItsByte) {
  std::vector<unsigned> values;
  for (unsigned unit = 0; unit < 0x100; ++unit) values.push_back(unit);
  expect_each_unit_at_each_position(values);
}

// A character that becomes two letters, one, '?' or nothing, and lone
// surrogates, whose high byte or low one is 00, 01 or FF.
TEST(DecoderBlocks, EachUnitFrom0x100AtEachPositionReadsAsTheRulesSay) {
  expect_each_unit_at_each_position({0x100, 0x152, 0x153, 0x1FF, 0x800, 0x2019, 0x20AC, 0xD800,
                                     0xDC00, 0xFEFF, 0xFF00, 0xFF01, 0xFFFF});
}

}  // namespace
