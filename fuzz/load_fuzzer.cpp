// Fuzzes the loader with arbitrary bytes as the list file, arriving as the
// input's last bytes choose (fuzz_reads.h: reads of 1 to 100 bytes, whole
// blocks, a mix; a size hint right, wrong or unknown; lists repeated over
// several blocks): the words it keeps must be what the tests' reference
// makes of each line once the file is decoded, and must hold to what every
// stored word promises; the same list handed to the load routine in one
// read must give the same words; and the file must load as its conversion
// to ISO 8859-1 does, where that conversion reads as itself.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reads.h"
#include "reference_load.h"
#include "text/load.h"
#include "word_list.h"

namespace {

// Checks the words of word_list, behind the word stored before the list if
// there is one, against the reference's, and returns the first of the list's.
WordList::Iterator expect_reference_words(const ReferenceList& expected, const Arrival& arrival) {
  WordList::Iterator word = word_list.begin();
  if (arrival.word_before) {
    check(word != word_list.end() && *word == WORD_BEFORE, "the word before stays first");
    ++word;
  }
  const WordList::Iterator first = word;
  for (const std::string& expected_word : expected.words) {
    check(word != word_list.end(), "no line's word is missing");
    check(!(*word).empty() && (*word).size() <= MAX_LINE_LENGTH, "a word has 1 to 4999 bytes");
    check((*word).find_first_of(ENDS_OR_REJECTS_A_WORD) == Word::npos,
          "a word holds no blank, apostrophe, period, exclamation mark, CR, LF, NUL or 0x1A");
    check(fold_word(*word) == expected_word, "each word is its line, folded");
    ++word;
  }
  check(!(word != word_list.end()), "no word is added");
  return first;
}

// Loads `list` with the load routine in one read, into a buffer with no
// byte of room beyond what the routine asks for, and checks that it counts
// `count` lines and keeps the words of word_list from `stored` on.
void expect_same_in_one_read(const std::string& list, long long count, WordList::Iterator stored) {
  std::vector<char> text(list.size() + text::TEXT_SLACK + 1);
  std::copy(list.begin(), list.end(), text.begin());
  const text::Implementation& implementation = text::implementation();
  text::Load load = text::start_load(0);
  if (!list.empty()) text::take_read(text.data(), list.size(), load, implementation);
  const std::size_t size = text::end_load(text.data(), load, implementation);
  check(size + text::TEXT_SLACK <= text.size(), "the text and its slack fit the room");
  check(load.lines.count == count, "one read counts as many lines");
  const WordList::Iterator end(text.data() + size, text.data() + size, load.form);
  WordList::Iterator word(text.data(), text.data() + size, load.form);
  for (; word != end && stored != word_list.end(); ++word, ++stored) {
    check(*word == *stored, "one read keeps the same words");
  }
  check(!(word != end) && !(stored != word_list.end()), "one read keeps as many words");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const Arrival arrival = take_arrival(provider);
  const std::string list = list_of(provider.ConsumeRemainingBytesAsString(), arrival);
  const long long count = load_as_planned(list, arrival);

  const ReferenceList expected = reference_load(list);
  check(count == expected.count, "the count agrees with the line-by-line reading");
  expect_same_in_one_read(list, count, expect_reference_words(expected, arrival));

  // The same words from the conversion, as far as it does not decode again.
  const std::string converted = reference_decode(list);
  if (converted != list && reference_decode(converted) == converted) {
    check(load_as_planned(converted, arrival) == count, "the conversion has as many lines");
    expect_reference_words(expected, arrival);
  }
  return 0;
}
