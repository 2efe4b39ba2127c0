// The whole tool with the straightforward search in place of the fast one,
// for the benchmark's side-by-side figures: the same load, letters and
// listing, but for each word a copy of the letters scanned once per byte.
#include <cstdio>
#include <string>
#include <vector>

#include "reference_search.h"
#include "word_list.h"
#include "word_search.h"

int main() {
  std::fputs("init.\n", stdout);
  const long long count = load_word_list();
  if (count == -1) {
    std::fputs("Fichier liste.txt non trouve.\n", stdout);
    return -1;
  }
  std::printf("\n%lld mots recenses.\nentrez les lettres donnees : ", count);
  char letters[500] = "";
  if (std::scanf("%499s", letters) != 1) letters[0] = '\0';
  std::vector<std::string> words;
  for (const Word word : word_list) words.push_back(fold_word(word));
  const std::vector<std::string> found = reference_search(words, letters);
  if (found.empty()) std::fputs("pas de mots...\n", stdout);
  for (std::size_t i = 0; i < found.size() && i < MAX_LISTED; ++i) std::puts(found[i].c_str());
  return 0;
}
