// What one line of the list makes, written once for both forms of the text:
// its word, or its rejection, by the rule that normalize_entry names, and
// the bound of a line. The loader's logic and normalize_entry both use it.
#pragma once

#include <array>
#include <cstddef>

#include "text/encoding/encoding.h"
#include "text/encoding/reads_as.h"
#include "text/encoding/utf8.h"
#include "text/rules/byte_rules.h"

namespace text {

// The bound of a line: the rule reads a line into a buffer of this many
// bytes, its NUL included. The loader keeps no such buffer (each word stays
// in the list's own text), but it keeps to the bound.
inline constexpr std::size_t LINE_BUFFER_SIZE = 5000;
// The longest line whose word is stored, counted as it reads and without
// the CR of a CR LF; a longer line is counted and stores nothing. So no
// word is longer.
inline constexpr std::size_t MAX_LINE_LENGTH = LINE_BUFFER_SIZE - 1;

// Whether a line that reads as `length` bytes, the CR of its CR LF among
// them when `cr_lf`, is too long to store.
constexpr bool reads_too_long(std::size_t length, bool cr_lf) {
  return length - (cr_lf ? 1 : 0) > MAX_LINE_LENGTH;
}
// Whether a line of `raw` bytes that the loader's watch passes, as it
// stands, may read too long: only such a line needs to be read to tell. A
// line that may read longer than it stands (0x9C) is watched for and read
// whatever its length, or, where its bytes may read as more than one
// (`may_read_longer`), measured as if each read as the most that one does.
// In text read byte by byte, only a byte 80-9F reads longer.
constexpr bool may_read_too_long(std::size_t raw, bool may_read_longer = false) {
  return (may_read_longer ? utf8::LETTERS_PER_RAW_BYTE * raw : raw) > MAX_LINE_LENGTH;
}

// Whether the character of Windows-1252 that a byte 80-9F stands for,
// outside a UTF-8 sequence, makes its line other than it stands, but for its
// length: it reads as nothing, or as a byte that rejects the line or ends
// or separates a word (the typographic apostrophes), where the others read
// as bytes that a word may hold.
constexpr bool changes_its_line_in_1252(unsigned char b) {
  char read[MOST_READ_PER_CHARACTER] = {};
  const std::size_t length = put_character(read, character_of_byte(b));
  for (std::size_t i = 0; i < length; ++i) {
    const auto r = static_cast<unsigned char>(read[i]);
    if (byte_rules::is_rejecting(r) || byte_rules::is_special(r) || byte_rules::is_separator(r)) {
      return true;
    }
  }
  return length == 0;
}
inline constexpr std::array<bool, 256> CHANGES_ITS_LINE_IN_1252 = [] {
  std::array<bool, 256> changes{};
  for (int b = 0x80; b < utf8::STRAYS_READ_AS_THEMSELVES_FROM; ++b) {
    changes[b] = changes_its_line_in_1252(static_cast<unsigned char>(b));
  }
  return changes;
}();

// What an entry makes, told in its own bytes as they stand.
struct EntryReading {
  bool rejected = false;         // a rejecting byte, as read, before the first NUL
  bool holds_sequence = false;   // a well-formed UTF-8 sequence, in raw text
  bool holds_1252 = false;       // a byte 80-9F outside a sequence, in raw text
  bool ends_in_cr = false;       // the last byte that it reads as is a CR
  std::size_t word_length = 0;   // the word's bytes: those before the first NUL, CR or LF
  std::size_t word_letters = 0;  // what they read as
  std::size_t letters = 0;       // what the whole entry reads as
};

// Reads the entry [entry, entry + length) of text of `FORM` (raw text, its
// sequences and its bytes 80-9F of Windows-1252 read as they read, whether
// the text holds sequences or not, since without any both read alike): a blank,
// apostrophe, period or exclamation mark, as read, anywhere before the
// first NUL rejects it, also behind a CR; its word is what comes before the
// first NUL, CR or LF. In raw UTF-8 each character is read as it reads: no
// byte of a sequence is a NUL, CR or LF, nor any byte of the rules, so the
// word's bytes as they stand read as the word, and the entry's end cuts no
// sequence. Changes nothing: the loader leaves words as they were read.
template <TextForm FORM>
constexpr EntryReading read_entry(const char* entry, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry);
  EntryReading read;
  bool word_ended = false;
  bool past_nul = false;
  for (std::size_t i = 0; i < length;) {
    const unsigned char byte = bytes[i];
    if (!word_ended && byte_rules::ends_word(byte)) {
      word_ended = true;
      read.word_length = i;
      read.word_letters = read.letters;
    }
    past_nul = past_nul || byte == 0;
    char as_read[MOST_READ_PER_CHARACTER] = {static_cast<char>(byte)};
    std::size_t count = 1;
    if (FORM != TextForm::ISO_8859_1 && byte >= 0x80) {
      const utf8::Step step = utf8::step_at(bytes + i, length - i);
      count = put_character(as_read, step.character);
      read.holds_sequence = read.holds_sequence || step.raw > 1;
      read.holds_1252 =
          read.holds_1252 || (step.raw == 1 && byte < utf8::STRAYS_READ_AS_THEMSELVES_FROM);
      i += step.raw;
    } else {
      ++i;
    }
    if (count != 0) read.ends_in_cr = as_read[count - 1] == '\r';
    for (std::size_t k = 0; k < count; ++k) {
      read.rejected =
          read.rejected ||
          (!past_nul && byte_rules::is_rejecting(static_cast<unsigned char>(as_read[k])));
    }
    read.letters += count;
  }
  if (!word_ended) {
    read.word_length = length;
    read.word_letters = read.letters;
  }
  return read;
}

// The word of an ISO 8859-1 entry [entry, entry + length): returns 0 to
// keep it, with its word's length in `word_length`, or 1 to reject it.
inline int find_word(const char* entry, std::size_t length, std::size_t& word_length) {
  const EntryReading read = read_entry<TextForm::ISO_8859_1>(entry, length);
  if (read.rejected) return 1;
  word_length = read.word_length;
  return 0;
}

// What the kernels' watch over raw text passes over changes no line: a
// pair's character, and a byte outside a sequence from
// utf8::STRAYS_READ_AS_THEMSELVES_FROM on, read as bytes that end, reject or
// separate nothing, as one byte at least, and as no more bytes than they
// take.
constexpr bool reads_as_no_rule(char32_t c, std::size_t raw) {
  char out[MOST_READ_PER_CHARACTER] = {};
  const std::size_t count = put_character(out, c);
  for (std::size_t k = 0; k < count; ++k) {
    const auto b = static_cast<unsigned char>(out[k]);
    if (byte_rules::is_special(b) || byte_rules::is_separator(b)) return false;
  }
  return count != 0 && count <= raw;
}
constexpr bool what_the_raw_watch_passes_changes_no_line() {
  for (char32_t c = 0x80; c < 0x800; ++c) {
    if (!reads_as_no_rule(c, 2)) return false;
  }
  for (int b = utf8::STRAYS_READ_AS_THEMSELVES_FROM; b < 0x100; ++b) {
    if (!reads_as_no_rule(character_of_byte(static_cast<unsigned char>(b)), 1)) return false;
  }
  return true;
}
static_assert(what_the_raw_watch_passes_changes_no_line());

}  // namespace text
