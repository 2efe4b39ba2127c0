// Implementation details: the letters are counted once per search. The text
// of the list is walked a stride at a time by the kernel of src/text, which
// passes over every word that holds a byte not among the letters with no work
// per word; the few words left draw on the counts byte by byte, stop at the
// first byte they can't draw, and put back what they drew. A word longer than
// the letters is not tested, so a search costs about the same whatever the
// number of letters.
//
// find_words is performance-critical: please benchmark any change to it.
#include "word_search.h"

#include <cstring>

#include "text/byte_rules.h"
#include "text/kernels.h"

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

struct Search {
  LetterCounts pool;
  std::size_t letter_count;
};

// A word no longer than the letters, whose bytes are all among them: found
// when the counts hold.
void test_word(const char* bytes, std::size_t length, void* context) {
  auto& search = *static_cast<Search*>(context);
  const Word word(bytes, length);
  if (can_form(word, search.pool) == 1) found_words.insert(word);
}

}  // namespace

void find_words(const char* letters) {
  Search search{count_letters(letters), std::strlen(letters)};
  // The text's bytes are tested by what they fold to.
  std::array<bool, 256> among{};
  for (int b = 0; b < 256; ++b) among[b] = search.pool[byte_rules::FOLDED[b]] != 0;
  const text::LetterSet set = text::make_letter_set(among);
  text::kernel().find_candidates(word_list.data(), word_list.text_size(), set, search.letter_count,
                                 test_word, &search);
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
