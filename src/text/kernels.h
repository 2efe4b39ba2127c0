// The text machinery under the word list and the search: the kernels that
// fold the list in place and mark its lines, and that find the words a set
// of letters may spell, one processor's instruction set each, and the one
// place that picks among them.
//
// The text that the loader leaves holds the words in file order, each ended
// by an LF (more LFs stand where a line held no word, or behind a word where
// its line went on), and STRIDE more LFs behind its end. Its words are folded
// when they are first looked at, not before: the search tests each byte by
// what it folds to, and folds in place only the words that may pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace text {

// Bytes are taken this many at a time, one bit each in a mask.
inline constexpr std::size_t STRIDE = 64;

// One bit per byte of a stride, bit i for byte i.
struct LineMarks {
  std::uint64_t line_ends;   // LF
  std::uint64_t candidates;  // up to byte_rules::LAST_CANDIDATE: LFs and the bytes of the slow way
};
struct WordMarks {
  std::uint64_t separators;  // LF
  std::uint64_t among;       // the bytes among the letters
};

// Where the loader stands in the list, from one read to the next.
struct LineState {
  std::size_t line_start = 0;  // the first byte of the line being read
  bool special = false;        // that line holds a byte of the slow way
  long long count = 0;         // lines read
  long long marks = 0;         // progress marks written
  std::FILE* marks_out = nullptr;
};

// What count_lines found: where the text ends, at the first 0x1A, if it did.
inline constexpr std::size_t NO_END_OF_TEXT = ~std::size_t{0};

// Counts the lines that end in [from, to) of `text` (the bytes past `to`, up
// to STRIDE, are read), writes their marks and leaves each one's word ended
// by LFs as the rules say. Returns the
// offset of the first 0x1A, before which it stops, or NO_END_OF_TEXT.
using CountLines = std::size_t (*)(char* text, std::size_t from, std::size_t to, LineState& state);

// Ends the last line of `text`, [state.line_start, end) with no LF, with the
// LF that the text has at `end`, as the rules say: the last step of a load.
// Returns the text's size.
std::size_t end_last_line(char* text, std::size_t end, LineState& state);

// The bytes among a set of letters, as the kernels look them up.
struct LetterSet {
  std::array<bool, 256> among{};  // of the bytes as they are in the text
  // Bit (b >> 4) & 7 of entry b & 15: of the bytes under 0x80, then of the
  // others.
  std::array<unsigned char, 16> low_half{};
  std::array<unsigned char, 16> high_half{};
};

LetterSet make_letter_set(const std::array<bool, 256>& among);

// Folds in place and then calls take(word, length, context) for every word
// of `text` (the loader's text, `size` bytes) of at most `max_length` bytes
// that all fold to bytes among `letters`, in text order.
using Take = void (*)(const char* word, std::size_t length, void* context);
using FindCandidates = void (*)(char* text, std::size_t size, const LetterSet& letters,
                                std::size_t max_length, Take take, void* context);

struct Kernel {
  const char* name;
  CountLines count_lines;
  FindCandidates find_candidates;
};

// The best kernel that this processor runs (MOTS_KERNEL_CAP, at build time,
// can hold the choice down to "ssse3" or "portable", for the tests).
const Kernel& kernel();

}  // namespace text
