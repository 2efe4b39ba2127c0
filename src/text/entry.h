// What one line of the list makes, and the sizes that the loader keeps to:
// the rules under normalize_entry, written here so that the loader's logic
// needs nothing of the word list above it.
#pragma once

#include <cstddef>

#include "text/byte_rules.h"
#include "text/decode_rules.h"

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

// What find_word makes of the decoding of an entry of UTF-8 text left as it
// stands, told in the entry's own bytes: sequences never hold a NUL, CR, LF
// or any byte of the rules, so the word's bytes as they stand are the bytes
// before the first NUL, CR or LF, and decode to the decoded entry's word. A
// sequence is taken as the whole text's decoding takes it: the entry's end
// cuts none, since a line's end is no byte of one.
struct Utf8Entry {
  bool rejected = false;         // a rejecting byte, decoded, up to the first NUL
  std::size_t word_length = 0;   // the word's bytes as they stand
  std::size_t word_decoded = 0;  // what they decode to
  std::size_t decoded = 0;       // what the whole entry decodes to
};

constexpr Utf8Entry read_utf8_entry(const char* entry, std::size_t length) {
  Utf8Entry read;
  bool word_ended = false;
  bool past_nul = false;
  for (std::size_t i = 0; i < length;) {
    const auto byte = static_cast<unsigned char>(entry[i]);
    if (!word_ended && byte_rules::ends_word(byte)) {
      word_ended = true;
      read.word_length = i;
      read.word_decoded = read.decoded;
    }
    past_nul = past_nul || byte == 0;
    char32_t c = 0;
    const int sequence =
        byte < 0x80 ? 0
                    : sequence_at(reinterpret_cast<const unsigned char*>(entry + i), length - i, c);
    char decoded[2] = {static_cast<char>(byte), 0};
    std::size_t count = 1;
    if (sequence > 0) {
      count = put_character(decoded, c);
      i += static_cast<std::size_t>(sequence);
    } else {
      ++i;
    }
    for (std::size_t k = 0; k < count; ++k) {
      if (!past_nul && byte_rules::is_rejecting(static_cast<unsigned char>(decoded[k])))
        read.rejected = true;
    }
    read.decoded += count;
  }
  if (!word_ended) {
    read.word_length = length;
    read.word_decoded = read.decoded;
  }
  return read;
}

}  // namespace text
