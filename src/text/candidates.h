// The search's side of the text machinery: the words of the loader's text
// that a set of letters may spell, found a stride at a time.
#pragma once

#include <array>
#include <cstddef>

namespace text {

// The bytes among a set of letters, as the kernels look them up. The vector
// kernels take a byte's entry of `low` (by its low nibble) and of `high` (by
// its high nibble): they share bit 7 for a separator (an LF, or the CR of a
// CR LF) only, and one of bits 0 to 6,
// the class of the high nibble, for a byte among the letters. High nibbles
// whose low nibbles are among alike share a class; past seven classes the
// last takes in the rest, which only lets more words through to the exact
// test of the counts.
struct LetterSet {
  std::array<bool, 256>
      outside{};  // neither among the letters nor a separator: the portable kernel's
  std::array<unsigned char, 16> low{};
  std::array<unsigned char, 16> high{};
};
inline constexpr unsigned char LINE_END_CLASS = 0x80;

// `among` says which bytes, as they stand in the text, are among the letters.
LetterSet make_letter_set(const std::array<bool, 256>& among);

// A word of the text, which the search may fold in place.
struct WordSpan {
  char* data;
  std::size_t length;
};

// Receives candidate words, `count` at a time; `context` is the caller's.
using TakeCandidates = void (*)(const WordSpan* words, std::size_t count, void* context);

// Hands to take(words, count, context), some at a time and in text order,
// every word of `text` (the loader's text, `size` bytes) of at most
// `max_length` bytes whose bytes all fold to bytes among `letters`, as it
// stands in the text: folded or not, and followed there by its separator.
// The words are the text's own, for the taker to fold in place.
using FindCandidates = void (*)(char* text, std::size_t size, const LetterSet& letters,
                                std::size_t max_length, TakeCandidates take, void* context);

}  // namespace text
