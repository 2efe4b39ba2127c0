// Fuzzes the loader with arbitrary bytes as the list file, arriving as the
// input's last bytes choose (fuzz_reads.h: reads of 1 to 100 bytes, whole
// blocks, a mix; a size hint right, wrong or unknown; lists repeated over
// several blocks): the words it keeps must be what the tests' reference
// makes of each line once the file is decoded (whose words hold to what
// every stored word promises); the same list handed to the load routine in
// one read must give the same words; and the file must load as its
// conversion to ISO 8859-1 does, where that conversion reads as itself.
//
// The checks read the text that a load leaves as it stands, each word once,
// and decode a word only where its text holds UTF-8 sequences and the word a
// byte from 0x80 on, with the reference's decoding: the checks cost little
// beside the loads. A repeated list is checked against its body's reference
// words, copy by copy, and a copy whose text is byte for byte the first's
// holds the first's words.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reads.h"
#include "reference_load.h"
#include "text/load.h"
#include "word_list.h"

namespace {

// Whether the load routine left a text whose words may read otherwise than
// their bytes (UTF-8 sequences as they stand): the one name of its state
// that the fuzz code uses.
bool reads_otherwise(text::TextForm form) { return form != text::TextForm::ISO_8859_1; }

// A text that a load left, and whether its words may read otherwise than
// their bytes, which the tool decodes where it uses a word.
struct LoadedText {
  const char* from;
  const char* to;
  bool utf8;
};

// Words are separated by LFs, and by the CR of each CR LF (WordList).
bool separates(char b) { return b == '\n' || b == '\r'; }

// A line that holds a blank, apostrophe, period or exclamation mark is a
// dropped one, which the loader may leave as it stood.
bool rejects(char b) { return b == ' ' || b == '\'' || b == '.' || b == '!'; }

// The words of a text, as they stand there, one after the other.
class RawWords {
 public:
  RawWords(const char* from, const char* to) : at_(from), to_(to) {}

  // Takes the next word into `word`; false past the last one.
  bool next(std::string_view& word) {
    for (;;) {
      while (at_ != to_ && separates(*at_)) ++at_;
      if (at_ == to_) return false;
      const char* const start = at_;
      bool dropped = false;
      for (; at_ != to_ && !separates(*at_); ++at_) dropped = dropped || rejects(*at_);
      word = {start, static_cast<std::size_t>(at_ - start)};
      if (!dropped) return true;
    }
  }

 private:
  const char* at_;
  const char* to_;
};

bool has_high_byte(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char b) { return (b & 0x80) != 0; });
}

// What a word of the text reads as: the word, or in UTF-8 text its decoding.
std::string read_as(std::string_view word, bool utf8) {
  if (!utf8 || !has_high_byte(word)) return std::string(word);
  return reference_decode_bytes(std::string(word));
}

// What a word of the text reads as, folded as the reference folds.
class FoldedWord {
 public:
  const std::string& of(std::string_view word, bool utf8) {
    if (utf8 && has_high_byte(word)) {
      decoded_ = reference_decode_bytes(std::string(word));
      word = decoded_;
    }
    folded_.resize(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
      folded_[i] = FOLDED[static_cast<unsigned char>(word[i])];
    }
    return folded_;
  }

 private:
  // folded_by_hand, a byte at a time: a table, built once.
  static inline const std::array<char, 256> FOLDED = [] {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = folded_by_hand(static_cast<char>(b));
    return table;
  }();
  std::string decoded_;
  std::string folded_;
};

// Checks that the words of `text` are `copies` times the reference's `words`.
void expect_words(const LoadedText& text, const std::vector<std::string>& words,
                  std::size_t copies) {
  RawWords raw(text.from, text.to);
  FoldedWord folded;
  std::string_view word;
  for (std::size_t copy = 0; copy < copies; ++copy) {
    for (const std::string& expected : words) {
      check(raw.next(word), "no line's word is missing");
      check(folded.of(word, text.utf8) == expected, "each word is its line, folded");
    }
  }
  check(!raw.next(word), "no word is added");
}

// Checks that `text`, what a load made of `list`, holds the reference's
// words of its body, `copies` times: the first copy's word by word, and
// each later copy's word by word too unless its bytes are the first's.
void expect_list_words(const LoadedText& text, const FuzzedList& list,
                       const std::vector<std::string>& words) {
  const std::size_t copy_size = list.text_size_of_body();
  const bool copies_apart =
      list.copies > 1 && copy_size != 0 &&
      static_cast<std::size_t>(text.to - text.from) == list.copies * copy_size &&
      separates(text.from[copy_size - 1]);
  if (!copies_apart) return expect_words(text, words, list.copies);
  expect_words({text.from, text.from + copy_size, text.utf8}, words, 1);
  for (const char* copy = text.from + copy_size; copy != text.to; copy += copy_size) {
    if (std::memcmp(copy, text.from, copy_size) == 0) continue;
    expect_words({copy, copy + copy_size, text.utf8}, words, 1);
  }
}

// Checks that two texts hold the same words: their bytes alike, or else
// word by word, as they stand or, where they differ, as they read.
void expect_same_words(const LoadedText& one, const LoadedText& other) {
  const bool same_form = one.utf8 == other.utf8;
  const auto size = static_cast<std::size_t>(one.to - one.from);
  if (same_form && size == static_cast<std::size_t>(other.to - other.from) &&
      std::memcmp(one.from, other.from, size) == 0) {
    return;
  }
  RawWords ones(one.from, one.to);
  RawWords others(other.from, other.to);
  std::string_view word;
  std::string_view other_word;
  while (ones.next(word)) {
    check(others.next(other_word), "one read keeps as many words");
    if (same_form && word == other_word) continue;
    check(read_as(word, one.utf8) == read_as(other_word, other.utf8),
          "one read keeps the same words");
  }
  check(!others.next(other_word), "one read keeps as many words");
}

// The words that the reference keeps, which every stored word must equal,
// hold to what a stored word promises.
void expect_promises_kept(const std::vector<std::string>& words) {
  static const std::array<bool, 256> never_in_a_word = [] {
    std::array<bool, 256> table{};
    for (const char b : ENDS_OR_REJECTS_A_WORD) table[static_cast<unsigned char>(b)] = true;
    return table;
  }();
  for (const std::string& word : words) {
    check(!word.empty() && word.size() <= MAX_LINE_LENGTH, "a word has 1 to 4999 bytes");
    check(std::none_of(word.begin(), word.end(),
                       [](char b) { return never_in_a_word[static_cast<unsigned char>(b)]; }),
          "a word holds no blank, apostrophe, period, exclamation mark, CR, LF, NUL or 0x1A");
  }
}

// The list's text in word_list, past the word stored before it, which must
// stand there as it was.
LoadedText list_text(const Arrival& arrival) {
  const char* from = word_list.data();
  const char* const to = from + word_list.text_size();
  if (arrival.word_before) {
    const std::string before = std::string(WORD_BEFORE) + '\n';
    check(word_list.text_size() >= before.size() &&
              std::memcmp(from, before.data(), before.size()) == 0,
          "the word before stays first");
    from += before.size();
  }
  return {from, to, reads_otherwise(word_list.form())};
}

// Loads `list` with the load routine in one read, into a buffer with no
// byte of room beyond what the routine asks for, and checks that it counts
// `count` lines, keeps the words of `stored` and gives word_list's form,
// the reference's.
void expect_same_in_one_read(const std::string& list, long long count, const LoadedText& stored) {
  std::vector<char> text(list.size() + text::TEXT_SLACK + 1);
  std::copy(list.begin(), list.end(), text.begin());
  const text::Implementation& implementation = text::implementation();
  text::Load load = text::start_load(0);
  if (!list.empty()) text::take_read(text.data(), list.size(), load, implementation);
  const std::size_t size = text::end_load(text.data(), load, implementation);
  check(size + text::TEXT_SLACK <= text.size(), "the text and its slack fit the room");
  check(load.lines.count == count, "one read counts as many lines");
  // The form says how the search reads the words: Windows-1252 or UTF-8.
  check(load.form == word_list.form(), "one read gives the text the same form");
  check(load.form == reference_form(list), "the text takes the reference's form");
  expect_same_words({text.data(), text.data() + size, reads_otherwise(load.form)}, stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const Arrival arrival = take_arrival(data, size, provider);
  const FuzzedList list = list_of(provider.ConsumeRemainingBytesAsString(), arrival);
  const long long count = load_as_planned(list, arrival);

  const ReferenceList expected = reference_lines(list.decoded);
  expect_promises_kept(expected.words);
  const auto copies = static_cast<long long>(list.copies);
  check(count == copies * expected.count, "the count agrees with the line-by-line reading");
  const LoadedText stored = list_text(arrival);
  expect_list_words(stored, list, expected.words);
  expect_same_in_one_read(list.whole, count, stored);

  // The same words from the conversion, as far as it does not decode again.
  if (list.decoded != list.body && reference_decode(list.decoded) == list.decoded) {
    const FuzzedList converted = repeated_list(list.decoded, list.decoded, list.copies);
    check(load_as_planned(converted, arrival) == count, "the conversion has as many lines");
    expect_list_words(list_text(arrival), converted, expected.words);
  }
  return 0;
}
