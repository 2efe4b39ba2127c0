// The byte rules of the list, written once: what folding makes of each byte,
// which bytes end or reject an entry, and which send a line the slow way.
// Every path of the loader and the search derives its tables from these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace byte_rules {

// The accented small letters of French and their base letters; every other
// byte but A to Z folds to itself.
inline constexpr std::pair<unsigned char, char> ACCENTED[] = {
    {0xE7, 'c'}, {0xE0, 'a'}, {0xE2, 'a'}, {0xE4, 'a'}, {0xE9, 'e'},
    {0xEB, 'e'}, {0xE8, 'e'}, {0xEA, 'e'}, {0xEE, 'i'}, {0xEF, 'i'},
    {0xF4, 'o'}, {0xF6, 'o'}, {0xF3, 'o'}, {0xFB, 'u'}, {0xFC, 'u'}};

constexpr unsigned char fold(unsigned char b) {
  if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + ('a' - 'A'));
  for (const auto& [accented, base] : ACCENTED) {
    if (b == accented) return static_cast<unsigned char>(base);
  }
  return b;
}

using ByteTable = std::array<unsigned char, 256>;

constexpr ByteTable make_folding_table() {
  ByteTable table{};
  for (int b = 0; b < 256; ++b) table[b] = fold(static_cast<unsigned char>(b));
  return table;
}
inline constexpr ByteTable FOLDED = make_folding_table();

inline constexpr char END_OF_TEXT = 0x1A;

// A blank, apostrophe, period or exclamation mark before the first NUL of a
// line rejects its entry.
constexpr bool is_rejecting(unsigned char b) {
  return b == ' ' || b == '\'' || b == '.' || b == '!';
}

// A word ends at the first NUL or CR of its line, or at its LF.
constexpr bool ends_word(unsigned char b) { return b == '\0' || b == '\r' || b == '\n'; }

// The bytes that a line may hold only on the slow way: those that end its
// word before its LF, and the end of the text. A rejecting byte is not one:
// a line that holds one and none of these is dropped whatever else it
// holds, and the loader may leave it in the text as it stands: no word holds
// a rejecting byte, so a line of the text that holds one is no word.
constexpr bool is_special(unsigned char b) {
  return (ends_word(b) && b != '\n') || b == END_OF_TEXT;
}

// In the text that the loader leaves, words are separated by LFs, and by
// the CR of each CR LF, the only CR that it leaves.
constexpr bool is_separator(unsigned char b) { return b == '\n' || b == '\r'; }

// Folding never makes or unmakes a byte that ends, rejects or separates.
constexpr bool folding_keeps_the_structure() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const unsigned char folded = FOLDED[byte];
    if (is_special(byte) != is_special(folded) || is_rejecting(byte) != is_rejecting(folded) ||
        (byte == '\n') != (folded == '\n')) {
      return false;
    }
    if (FOLDED[folded] != folded) return false;  // folding twice changes nothing
  }
  return true;
}
static_assert(folding_keeps_the_structure());

// For vector code, the bytes that may end a line's word, with the LF, are
// those up to HIGHEST_SPECIAL: a kernel sees with one unsigned
// minimum that a run of bytes holds none of them but LFs, and only where it
// does looks the bytes up exactly.
constexpr unsigned char highest_special() {
  unsigned char highest = '\n';
  for (int b = 0; b < 256; ++b) {
    if (is_special(static_cast<unsigned char>(b))) highest = static_cast<unsigned char>(b);
  }
  return highest;
}
inline constexpr unsigned char HIGHEST_SPECIAL = highest_special();

// No byte from 0x80 on is special: the vector kernels' nibble lookups take
// the low nibble's entry straight from the byte, and a shuffle gives 0 for
// a byte from 0x80 on, which is right only while this holds.
constexpr bool no_special_byte_from_0x80() { return HIGHEST_SPECIAL < 0x80; }

// For vector code in a list whose lines end in CR LF: this bit flipped in
// each byte that an LF follows takes the CR of a CR LF above
// HIGHEST_SPECIAL and leaves every other special byte at or below it, so
// that the one minimum lets each CR LF through and shows the rest.
inline constexpr unsigned char BEFORE_LF_FLIP = 0x10;
constexpr bool flip_before_lf_passes_only_cr_lf() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const auto flipped = static_cast<unsigned char>(byte ^ BEFORE_LF_FLIP);
    const bool passes = flipped > HIGHEST_SPECIAL;
    if (byte == '\r' ? !passes : is_special(byte) && passes) return false;
  }
  return true;
}
static_assert(flip_before_lf_passes_only_cr_lf());

// For vector code, the bytes of the slow way looked up by nibbles: entry
// b & 15 of `low` and entry b >> 4 of `high` share a bit exactly when b is
// special. Each high nibble that holds special bytes has a bit of its own,
// so the lookup is exact by construction; the check below ties it to the
// rule all the same.
struct NibbleTables {
  std::array<unsigned char, 16> low{};
  std::array<unsigned char, 16> high{};
};

// The tables of the bytes for which `rule` holds, none of them from 0x80 on.
constexpr NibbleTables make_nibbles(bool (*rule)(unsigned char)) {
  NibbleTables tables;
  int next_bit = 0;
  for (int high = 0; high < 16; ++high) {
    for (int low = 0; low < 16; ++low) {
      if (!rule(static_cast<unsigned char>(high * 16 + low))) continue;
      if (tables.high[high] == 0) tables.high[high] = static_cast<unsigned char>(1 << next_bit++);
      tables.low[low] = static_cast<unsigned char>(tables.low[low] | tables.high[high]);
    }
  }
  return tables;
}
inline constexpr NibbleTables SPECIAL_NIBBLES = make_nibbles(is_special);

constexpr bool nibbles_are_exact(const NibbleTables& tables, bool (*rule)(unsigned char)) {
  for (int b = 0; b < 256; ++b) {
    const bool looked_up = (tables.low[b & 0x0F] & tables.high[b >> 4]) != 0;
    if (looked_up != rule(static_cast<unsigned char>(b))) return false;
  }
  return true;
}
static_assert(nibbles_are_exact(SPECIAL_NIBBLES, is_special));
// Folds [p, p + length) in place.
inline void fold_bytes(char* p, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    p[i] = static_cast<char>(FOLDED[static_cast<unsigned char>(p[i])]);
  }
}

}  // namespace byte_rules
