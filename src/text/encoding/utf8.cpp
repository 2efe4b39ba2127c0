// Decoding one word of raw UTF-8 text, for the walk over the words and for
// the search's words that hold sequences.
#include "text/encoding/utf8.h"

namespace text::utf8 {

std::size_t decode_word(const char* word, std::size_t length, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(word);
  std::size_t written = 0;
  for (std::size_t at = 0; at < length;) {
    if (s[at] < 0x80) {
      out[written++] = word[at++];
      continue;
    }
    const Step step = step_at(s + at, length - at);
    written += put_character(out + written, step.character);
    at += step.raw;
  }
  return written;
}

}  // namespace text::utf8
