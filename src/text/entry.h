// What one line of the list makes, and the sizes that the loader keeps to:
// the rules under normalize_entry, written here so that the loader's logic
// needs nothing of the word list above it.
#pragma once

#include <cstddef>

#include "text/byte_rules.h"

namespace text {

inline constexpr std::size_t LINE_BUFFER_SIZE = 5000;
// The longest line whose word is stored, counted without the CR of a CR LF;
// a longer line is counted and stores nothing. So no word is longer.
inline constexpr std::size_t MAX_LINE_LENGTH = LINE_BUFFER_SIZE - 1;

// Finds the word of the entry [entry, entry + length): the bytes before its
// first NUL, CR or LF. A blank, apostrophe, period or exclamation mark up to
// the first NUL rejects it, also behind a CR. Returns 0 to keep it, with its
// word's length in `word_length`, or 1 to reject it. Changes nothing: the
// loader leaves words as they were read.
inline int find_word(const char* entry, std::size_t length, std::size_t& word_length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry);
  std::size_t i = 0;
  for (; i < length && !byte_rules::ends_word(bytes[i]); ++i) {
    if (byte_rules::is_rejecting(bytes[i])) return 1;
  }
  word_length = i;
  for (; i < length && bytes[i] != 0; ++i) {
    if (byte_rules::is_rejecting(bytes[i])) return 1;
  }
  return 0;
}

}  // namespace text
