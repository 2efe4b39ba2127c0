// Fuzzes the loader with arbitrary bytes as the list file: the words it keeps
// must be what normalize_entry makes of each line, and must hold to what
// every stored word promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "reference_load.h"
#include "word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::FILE* list = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
  if (file.empty()) list = std::fopen("/dev/null", "rb");  // fmemopen wants a size
  static std::FILE* marks = std::fopen("/dev/null", "w");
  word_list.clear();
  const long long count = load_word_list(list, marks);
  std::fclose(list);

  const ReferenceList expected = reference_load(file);
  check(count == expected.count, "the count agrees with the line-by-line reading");
  std::size_t i = 0;
  for (const Word word : word_list) {
    check(!word.empty() && word.size() <= MAX_WORD_LENGTH, "a word has 1 to 4999 bytes");
    check(word.find_first_of(ENDS_OR_REJECTS_A_WORD) == Word::npos,
          "a word holds no blank, apostrophe, period, exclamation mark, CR, LF, NUL or 0x1A");
    check(i < expected.words.size() && fold_word(word) == expected.words[i],
          "each word is its line, folded");
    ++i;
  }
  check(i == expected.words.size(), "no line's word is missing");
  return 0;
}
