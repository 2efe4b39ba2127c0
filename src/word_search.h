// The search: which words of word_list the letters spell, ranked and listed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>

#include "word_list.h"

inline constexpr int MAX_LISTED = 15;

// How many times each byte value stands among the letters: the pool that a
// word draws from, each letter used at most once.
using LetterCounts = std::array<std::uint16_t, 256>;

// Longer words first; words of one length in ascending byte order.
struct LongerFirst {
  bool operator()(Word a, Word b) const {
    if (a.size() != b.size()) return a.size() > b.size();
    // As a < b would, inline: words differ within their first few bytes.
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return false;
  }
};

// The words found by find_words, each once, decoded and folded. They point
// into word_list, where the search folded them in place, or, for a word that
// decodes to other bytes (UTF-8 text), to a decoded copy that the search
// keeps until a search starts with found_words empty.
extern std::set<Word, LongerFirst> found_words;

// The pool of the NUL-terminated `letters`, used byte for byte.
LetterCounts count_letters(const char* letters);

// Returns 1 when every byte of `word` can take its own letter of `pool`, else
// 0. `pool` is drawn on during the test and is as it was when it returns.
int can_form(Word word, LetterCounts& pool);

// Adds to found_words every word of word_list that `letters` (NUL-terminated,
// compared byte for byte) spell. Throws std::bad_alloc when memory runs out.
void find_words(const char* letters);

// Writes the first `max_count` found words, one a line, or "pas de mots...\n"
// when there are none.
void print_results(int max_count);
void print_results(int max_count, std::FILE* out);
