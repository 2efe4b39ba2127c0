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
// word before its LF or reject it, and the end of the text.
constexpr bool is_special(unsigned char b) {
  return (ends_word(b) && b != '\n') || is_rejecting(b) || b == END_OF_TEXT;
}

// In the text that the loader leaves, words are separated by LFs.
constexpr bool is_separator(unsigned char b) { return b == '\n'; }

// Folding never makes or unmakes a byte that ends, rejects or separates.
constexpr bool folding_keeps_the_structure() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const unsigned char folded = FOLDED[byte];
    if (is_special(byte) != is_special(folded) || (byte == '\n') != (folded == '\n')) return false;
    if (FOLDED[folded] != folded) return false;  // folding twice changes nothing
  }
  return true;
}
static_assert(folding_keeps_the_structure());

// For vector code, the bytes that may end a line's word or reject it, with
// the LF, are those up to LAST_CANDIDATE: a kernel marks them with one
// unsigned compare, and the marks other than LFs are looked at one by one.
constexpr unsigned char last_candidate() {
  unsigned char last = '\n';
  for (int b = 0; b < 256; ++b) {
    if (is_special(static_cast<unsigned char>(b))) last = static_cast<unsigned char>(b);
  }
  return last;
}
inline constexpr unsigned char LAST_CANDIDATE = last_candidate();
static_assert(LAST_CANDIDATE < 0x80);

// For vector code, folding as a sum: a byte of a range adds the range's
// constant (one compare), a byte of a row of sixteen adds its entry of the
// row's table (one shuffle). The split comes from FOLDED: a run of at least
// MIN_RANGE bytes that add the same is a range, every other change goes in
// the row of its high nibble.
inline constexpr int MIN_RANGE = 8;

struct FoldRange {
  unsigned char first;
  unsigned char last;
  unsigned char add;
};
using Row = std::array<unsigned char, 16>;
struct FoldRow {
  unsigned char first;  // the row's first byte, high nibble * 16
  Row add;
};

constexpr unsigned char addition(int b) { return static_cast<unsigned char>(FOLDED[b] - b); }

// The length of the run of bytes from `b` on that add what `b` adds.
constexpr int run_length(int b) {
  int end = b;
  while (end < 256 && addition(end) == addition(b)) ++end;
  return end - b;
}

struct FoldSplit {
  std::array<FoldRange, 256> ranges{};
  int range_count = 0;
  std::array<Row, 16> rows{};
};

constexpr FoldSplit split_folding() {
  FoldSplit split;
  for (int b = 0; b < 256;) {
    const int length = run_length(b);
    if (addition(b) != 0 && length >= MIN_RANGE) {
      split.ranges[split.range_count++] = {static_cast<unsigned char>(b),
                                           static_cast<unsigned char>(b + length - 1), addition(b)};
    } else if (addition(b) != 0) {
      for (int i = b; i < b + length; ++i) split.rows[i >> 4][i & 0x0F] = addition(i);
    }
    b += length;
  }
  return split;
}
inline constexpr FoldSplit FOLD_SPLIT = split_folding();

constexpr int count_rows() {
  int rows = 0;
  for (const Row& row : FOLD_SPLIT.rows) rows += row != Row{};
  return rows;
}

template <int COUNT>
constexpr std::array<FoldRange, COUNT> fold_ranges() {
  std::array<FoldRange, COUNT> ranges{};
  for (int i = 0; i < COUNT; ++i) ranges[i] = FOLD_SPLIT.ranges[i];
  return ranges;
}
template <int COUNT>
constexpr std::array<FoldRow, COUNT> fold_rows() {
  std::array<FoldRow, COUNT> rows{};
  int at = 0;
  for (int high = 0; high < 16; ++high) {
    if (FOLD_SPLIT.rows[high] != Row{}) {
      rows[at++] = {static_cast<unsigned char>(high * 16), FOLD_SPLIT.rows[high]};
    }
  }
  return rows;
}
inline constexpr auto FOLD_RANGES = fold_ranges<FOLD_SPLIT.range_count>();
inline constexpr auto FOLD_ROWS = fold_rows<count_rows()>();

// Folding as the vector kernels compute it, byte by byte: for a range, the
// byte's offset in it, compared without sign to its length; for a row, the
// byte's offset in the row, pushed to 0x80 and over (which a shuffle turns
// into 0) when outside it by a saturating add, selects what to add.
constexpr unsigned char fold_as_kernels_do(unsigned char b) {
  unsigned char sum = b;
  for (const FoldRange& range : FOLD_RANGES) {
    const auto offset = static_cast<unsigned char>(b - range.first);
    if (offset <= range.last - range.first) sum = static_cast<unsigned char>(sum + range.add);
  }
  for (const FoldRow& row : FOLD_ROWS) {
    const int offset = static_cast<unsigned char>(b - row.first);
    const int index = offset + 0x70 > 0xFF ? 0xFF : offset + 0x70;  // saturating
    if (index < 0x80) sum = static_cast<unsigned char>(sum + row.add[index & 0x0F]);
  }
  return sum;
}

constexpr bool kernels_fold_as_the_table() {
  for (int b = 0; b < 256; ++b) {
    if (fold_as_kernels_do(static_cast<unsigned char>(b)) != FOLDED[b]) return false;
  }
  return true;
}
static_assert(kernels_fold_as_the_table());

}  // namespace byte_rules
