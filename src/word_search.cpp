// Implementation details: the letters are counted once per search; each word
// then draws on the counts byte by byte, stops at the first byte it can't
// draw, and puts back what it drew. Most words fail on their first bytes, and
// a word longer than the letters is not looked at, so a search costs about
// one step per word whatever the number of letters.
//
// find_words is performance-critical: please benchmark any change to it.
#include "word_search.h"

#include <cstring>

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

void find_words(const char* letters) {
  LetterCounts pool = count_letters(letters);
  const std::size_t letter_count = std::strlen(letters);
  for (const Word word : word_list) {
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
