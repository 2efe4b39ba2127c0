// The text machinery under the word list and the search: the kernels that
// mark the list's lines as it is read, and that find the words a set of
// letters may spell, one processor's instruction set each, and the one place
// that picks among them.
//
// The text that the loader leaves holds the words in file order, each ended
// by an LF (more LFs stand where a line held no word, or behind a word where
// its line went on), and STRIDE more LFs behind its end. Its words are not
// folded there: the search tests each byte by what it folds to, and folds in
// place only the words that it finds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace text {

// Bytes are taken this many at a time, one bit each in a mask.
inline constexpr std::size_t STRIDE = 64;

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
// to STRIDE, are read), writes their marks in one write and leaves each
// one's word ended by LFs as the rules say. Returns the offset of the first
// 0x1A, before which it stops, or NO_END_OF_TEXT.
using CountLines = std::size_t (*)(char* text, std::size_t from, std::size_t to, LineState& state);

// Ends the last line of `text`, [state.line_start, end) with no LF, with the
// LF that the text has at `end`, as the rules say: the last step of a load.
// Returns the text's size.
std::size_t end_last_line(char* text, std::size_t end, LineState& state);

// The bytes among a set of letters, as the kernels look them up. The vector
// kernels take a byte's entry of `low` (by its low nibble) and of `high` (by
// its high nibble): they share bit 7 for an LF only, and one of bits 0 to 6,
// the class of the high nibble, for a byte among the letters. High nibbles
// whose low nibbles are among alike share a class; past seven classes the
// last takes in the rest, which only lets more words through to the exact
// test of the counts.
struct LetterSet {
  std::array<bool, 256> outside{};  // neither among the letters nor an LF: the portable kernel's
  std::array<unsigned char, 16> low{};
  std::array<unsigned char, 16> high{};
};
inline constexpr unsigned char LINE_END_CLASS = 0x80;

// `among` says which bytes, as they stand in the text, are among the letters.
LetterSet make_letter_set(const std::array<bool, 256>& among);

// A word of the text.
struct WordSpan {
  const char* data;
  std::size_t length;
};

// Hands to take(words, count, context), some at a time and in text order,
// every word of `text` (the loader's text, `size` bytes) of at most
// `max_length` bytes that all fold to bytes among `letters`, as it stands in
// the text: folded or not, and followed there by its LF.
using Take = void (*)(const WordSpan* words, std::size_t count, void* context);
using FindCandidates = void (*)(const char* text, std::size_t size, const LetterSet& letters,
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
