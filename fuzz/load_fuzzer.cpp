// Fuzzes the loader with arbitrary bytes as the list file: the words it keeps
// must be what the tests' reference makes of each line once the file is
// decoded, and must hold to what every stored word promises; and the file
// must load as its conversion to ISO 8859-1 does, where that conversion
// reads as itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "reference_load.h"
#include "word_list.h"

namespace {

long long load(const std::string& file) {
  std::FILE* list = file.empty() ? std::fopen("/dev/null", "rb")  // fmemopen wants a size
                                 : fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
  static std::FILE* marks = std::fopen("/dev/null", "w");
  word_list.clear();
  const long long count = load_word_list(list, marks);
  std::fclose(list);
  return count;
}

std::vector<std::string> stored_words() {
  std::vector<std::string> words;
  for (const Word word : word_list) words.push_back(fold_word(word));
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const long long count = load(file);

  const ReferenceList expected = reference_load(file);
  check(count == expected.count, "the count agrees with the line-by-line reading");
  std::size_t i = 0;
  for (const Word word : word_list) {
    check(!word.empty() && word.size() <= MAX_LINE_LENGTH, "a word has 1 to 4999 bytes");
    check(word.find_first_of(ENDS_OR_REJECTS_A_WORD) == Word::npos,
          "a word holds no blank, apostrophe, period, exclamation mark, CR, LF, NUL or 0x1A");
    check(i < expected.words.size() && fold_word(word) == expected.words[i],
          "each word is its line, folded");
    ++i;
  }
  check(i == expected.words.size(), "no line's word is missing");

  // The same words from the conversion, as far as it does not decode again.
  const std::string converted = reference_decode(file);
  if (converted != file && reference_decode(converted) == converted) {
    const std::vector<std::string> words = stored_words();
    check(load(converted) == count, "the conversion has as many lines");
    check(stored_words() == words, "the conversion keeps the same words");
  }
  return 0;
}
