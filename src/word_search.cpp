// Implementation details: the letters are counted once per search. Most words
// fail on their first bytes, so a word whose first four bytes are not all
// among the letters is passed over after two look-ups in a table of byte
// pairs, with no branch per byte. The others draw on the counts byte by byte,
// stop at the first byte they can't draw, and put back what they drew. A word
// longer than the letters is not tested, so a search costs about one step per
// word whatever the number of letters.
//
// find_words is performance-critical: please benchmark any change to it.
#include "word_search.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::set<Word, LongerFirst> found_words;

LetterCounts count_letters(const char* letters) {
  LetterCounts pool{};
  for (; *letters != '\0'; ++letters) ++pool[static_cast<unsigned char>(*letters)];
  return pool;
}

int can_form(Word word, LetterCounts& pool) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
  std::size_t drawn = 0;
  while (drawn < word.size() && pool[bytes[drawn]] != 0) --pool[bytes[drawn++]];
  const bool formed = drawn == word.size();
  while (drawn != 0) ++pool[bytes[--drawn]];
  return formed ? 1 : 0;
}

namespace {

constexpr std::size_t HEAD = sizeof(std::uint32_t);

// The first HEAD bytes of a word; for a shorter word, its bytes and zeros.
std::uint32_t head_of(Word word) {
  std::uint32_t head;
  std::memcpy(&head, word.data(), HEAD);  // word_list leaves room behind a word
  if (word.size() >= HEAD) return head;
  static constexpr unsigned char KEEP[2 * HEAD] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  std::uint32_t mask;
  std::memcpy(&mask, KEEP + HEAD - word.size(), HEAD);
  return head & mask;
}

}  // namespace

void find_words(const char* letters) {
  LetterCounts pool = count_letters(letters);
  const std::size_t letter_count = std::strlen(letters);
  // Whether each byte is among the letters; 0 stands for the bytes past a
  // short word's end, and no word holds a NUL. Then the same for each pair
  // of bytes, so that a word's first four take two look-ups.
  std::array<std::uint8_t, 256> among{};
  for (int b = 0; b < 256; ++b) among[b] = pool[b] != 0;
  among[0] = 1;
  std::vector<std::uint8_t> pairs(1 << 16);
  for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = among[b & 0xFF] & among[b >> 8];
  for (const Word word : word_list) {
    const std::uint32_t head = head_of(word);
    if ((pairs[head & 0xFFFF] & pairs[head >> 16]) == 0) continue;
    if (word.size() <= letter_count && can_form(word, pool) == 1) found_words.insert(word);
  }
}

void print_results(int max_count) { print_results(max_count, stdout); }

void print_results(int max_count, std::FILE* out) {
  if (found_words.empty()) {
    std::fputs("pas de mots...\n", out);
    return;
  }
  int listed = 0;
  for (const Word word : found_words) {
    if (listed++ >= max_count) break;
    std::fwrite(word.data(), 1, word.size(), out);
    std::fputc('\n', out);
  }
}
