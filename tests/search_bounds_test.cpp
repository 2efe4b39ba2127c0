// The search at its bounds: letters whose counts just fill the one 64-bit
// word they are packed in, or need one bit more, and words of a UTF-8 list,
// tested as they stand, at the edges of what the packed test reads as a pair
// and of the longest word it looks at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "reference_load.h"
#include "reference_search.h"
#include "temp_dir.h"
#include "word_list.h"
#include "word_search.h"

namespace {

class SearchBounds : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    word_list.clear();
    found_words.clear();
  }

  // The words that a search of word_list for `letters` finds, in rank order.
  static std::vector<std::string> found_for(const std::string& letters) {
    found_words.clear();
    find_words(letters.c_str());
    return {found_words.begin(), found_words.end()};
  }

  // Loads `file` as the list file, as the tool does; returns the count.
  static long long load_list(const std::string& file) {
    TempDir dir;
    write_file(dir / "liste.txt", file);
    std::FILE* marks = std::tmpfile();
    const long long count = load_word_list((dir / "liste.txt").string().c_str(), marks);
    std::fclose(marks);
    return count;
  }
};

// Words that test each count of `letters` at its edge: each kind of letter
// as many times as it stands and once more, all the letters, and all the
// letters with one of a kind in place of one of another, which overdraws
// the second by one.
std::vector<std::string> words_at_the_edges_of(const std::string& letters) {
  std::map<char, std::size_t> counts;
  for (const char c : letters) ++counts[c];
  std::vector<std::string> words = {letters};
  for (const auto& [kind, count] : counts) {
    words.emplace_back(count, kind);
    words.emplace_back(count + 1, kind);
    for (const auto& [other, unused] : counts) {
      if (other == kind) continue;
      std::string word = letters;
      word[word.find(kind)] = other;
      words.push_back(word);
    }
  }
  return words;
}

// The counts go in one 64-bit word when they fit: above the field of every
// other byte at bits 0 and 1, a field for each kind of letter, in byte
// order, as wide as its count and a guard bit. A kind once takes two bits,
// twice or three times three, four to seven times four. A field that reached
// past bit 63 would lose its guard bit, and a word that overdraws its letter
// would be found. Checked against the straightforward search.
TEST_F(SearchBounds, LettersWhosePackedCountsFillTheWordOrNeedOneBitMore) {
  const std::string thirty_kinds = "01234abcdefghijklmnopqrstuvwxy";
  const struct {
    const char* why;
    std::string letters;
  } cases[] = {
      {"2 + 30 * 2 + 2 bits: z once ends at bit 63", thirty_kinds + "z"},
      {"2 + 30 * 2 + 3 bits: z twice needs a bit more", thirty_kinds + "zz"},
      {"2 + 29 * 2 + 3 bits: z three times, its field full, ends at bit 62",
       "0123abcdefghijklmnopqrstuvwxy" + std::string("zzz")},
      {"2 + 29 * 2 + 4 bits: z four times ends at bit 63",
       "0123abcdefghijklmnopqrstuvwxy" + std::string("zzzz")},
      {"2 + 31 * 2 bits: the word full", "01234" + std::string("abcdefghijklmnopqrstuvwxyz")},
      {"2 + 32 * 2 bits: one kind more needs two bits more",
       "012345" + std::string("abcdefghijklmnopqrstuvwxyz")},
      {"2 + 4 + 29 * 2 bits: the wide field first, 0 four times, then y ends at bit 63",
       "0000" + std::string("1234abcdefghijklmnopqrstuvwxy")},
      {"2 + 5 + 29 * 2 bits: 0 eight times first needs a bit more",
       "00000000" + std::string("1234abcdefghijklmnopqrstuvwxy")},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> words = words_at_the_edges_of(c.letters);
    reset();
    for (const std::string& word : words) word_list.append(word);
    EXPECT_EQ(found_for(c.letters), reference_search(words, c.letters)) << c.why;
  }
}

// In Windows-1252 text the bytes 80-9F take from one more field, of two
// bits, above the others: with no room for it, the words are tested as
// they read. A word of the edges of the counts with \x9C (oe) for its o
// and e, and \x9C once and twice, which overdraws o and e.
TEST_F(SearchBounds, Windows1252LettersWithRoomForTheBytesThatReadOtherwiseOrNot) {
  const std::string twenty_nine_kinds = "0123abcdefghijklmnopqrstuvwxy";
  const struct {
    const char* why;
    std::string letters;
  } cases[] = {
      {"2 + 29 * 2 + 2 bits: room for it at bits 62 and 63", twenty_nine_kinds + "z"},
      {"2 + 29 * 2 + 3 bits: one bit short", twenty_nine_kinds + "zz"},
      {"2 + 30 * 2 + 2 bits: no room at all", twenty_nine_kinds + "4z"},
  };
  for (const auto& c : cases) {
    std::string file = "\x9C\n\x9C\x9C\n";
    for (std::string word : words_at_the_edges_of(c.letters)) {
      file += word + "\n";
      const std::size_t o = word.find('o');
      const std::size_t e = word.find('e');
      if (o == std::string::npos || e == std::string::npos) continue;
      word[o] = '\x9C';
      word.erase(e, 1);
      file += word + "\n";
    }
    reset();
    ASSERT_GT(load_list(file), 0);
    ASSERT_EQ(word_list.form(), text::TextForm::WINDOWS_1252) << c.why;
    EXPECT_EQ(found_for(c.letters), reference_search(reference_load(file).words, c.letters))
        << c.why;
  }
}

// Letters too many to pack, whose kinds each stand some times at least: a
// word no longer than that is formed by its bytes being among them, and any
// longer one is drawn letter by letter. Words at the edges of each count,
// and of the fewest, for kinds that stand as often and for kinds that don't.
TEST_F(SearchBounds, LettersTooManyToPackWithEachKindManyTimes) {
  const std::string kinds = "0123456789abcdefghijklmnopqrstuvwxyz";
  const struct {
    const char* why;
    std::string letters;
  } cases[] = {
      {"36 kinds twice", kinds + kinds},
      {"36 kinds three times", kinds + kinds + kinds},
      {"36 kinds three times, one four times", kinds + kinds + kinds + "q"},
      {"36 kinds four times, one twice", kinds + kinds + kinds + kinds.substr(1) + "0"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = words_at_the_edges_of(c.letters);
    for (const std::string& word : std::vector<std::string>(words)) {
      if (word.size() > 1) words.push_back(word.substr(1));  // one letter shorter
    }
    reset();
    for (const std::string& word : words) word_list.append(word);
    EXPECT_EQ(found_for(c.letters), reference_search(words, c.letters)) << c.why;
  }
  // In UTF-8 text the walk lets through AE alone, a byte of î: it reads
  // as itself, which is not among them.
  reset();
  ASSERT_EQ(load_list("\xC3\xAE"
                      "a\n\xAE"
                      "a\n"),
            2);
  EXPECT_EQ(found_for(kinds + kinds + kinds), std::vector<std::string>{"ia"});
}

// A UTF-8 list keeps its sequences as they stand, and the packed counts
// take each pair led by C2 or C3 as the byte it decodes to: only with a
// second byte 80-BF, the rest being decoded apart from the text. A line of
// é first makes the list one that holds UTF-8.
struct Utf8Case {
  const char* why;
  std::string words;  // lines of the list, behind "é"
  std::string letters;
  std::vector<std::string> found;
};

const Utf8Case UTF8_BOUND_CASES[] = {
    // C2 C0 and C3 C0 are no pairs: two bytes of ISO 8859-1, two letters.
    {"C2 C0 is two letters", "\xC2\xC0\n", "\xC2\xC0", {"\xC2\xC0"}},
    {"C2 C0 is not the one letter C0", "\xC2\xC0\n", "\xC0", {}},
    {"C3 C0 is two letters", "\xC3\xC0\n", "\xC3\xC0", {"\xC3\xC0"}},
    {"C3 C0 is not one letter", "\xC3\xC0\n", "\xC0", {}},
    {"C2 BF, the last pair led by C2, is one letter", "\xC2\xBF\n", "\xBF", {"\xBF"}},
    {"C3 BF, the last pair led by C3, is one letter", "\xC3\xBF\n", "\xFF", {"\xFF"}},
    {"C2 80 and C3 80, the first pairs, are one letter each",
     "\xC2\x80\xC3\x80\n",
     "\x80\xC0",
     {"\x80\xC0"}},
    {"C2 7F is two letters", "\xC2\x7F\n", "\xC2\x7F", {"\xC2\x7F"}},
    {"C2 7F is not the one letter 7F", "\xC2\x7F\n", "\x7F", {}},
    // Words whose bytes are more than twice their letters, found with just
    // their letters, and not with one fewer.
    {"a word with the mark EF BB BF in it",
     "a\xEF\xBB\xBF"
     "b\n",
     "ab",
     {"ab"}},
    {"a word after the mark",
     "\xEF\xBB\xBF"
     "ab\n",
     "ab",
     {"ab"}},
    {"the euro sign, three bytes for '?'", "\xE2\x82\xAC\n", "?", {"?"}},
    {"two of them and a letter, seven bytes for three letters",
     "x\xE2\x82\xAC\xE2\x82\xAC\n",
     "x??",
     {"x??"}},
    {"an emoji, four bytes for '?'", "\xF0\x9F\x98\x80\n", "?", {"?"}},
    {"not with a letter fewer", "x\xE2\x82\xAC\xE2\x82\xAC\n", "x?", {}},
};

TEST_F(SearchBounds, Utf8WordsAtTheBoundsOfThePackedTestAndOfTheLength) {
  for (const Utf8Case& c : UTF8_BOUND_CASES) {
    reset();
    ASSERT_GT(load_list("\xC3\xA9\n" + c.words), 1) << c.why;
    ASSERT_EQ(word_list.form(), text::TextForm::RAW_UTF8) << c.why;
    EXPECT_EQ(found_for(c.letters), c.found) << c.why;
  }
}

// Raw UTF-8 words are tested as ISO 8859-1 words are, with the pairs led by
// C3 read as the byte they stand for, and tested as they read when the
// counts take them whole or a byte that reads otherwise stops them (every
// other lead, and a byte 80-BF that on its own would read as letters among
// them). A byte that stands in no sequence must read as itself (or as
// Windows-1252's character), wherever it stands: a byte 80-BF that follows
// no C3, a C3 followed by no byte 80-BF, at a word's start, end or within,
// at an even or odd place (the counts take two bytes at a time). Each word,
// behind "é" and behind "aé" (the other place), with each set of letters:
// the straightforward search over what the reference loader reads is the
// oracle.
const struct {
  const char* why;
  std::string word;
} RAW_UTF8_WORDS[] = {
    {"ASCII only, folded in place", "Tan"},
    {"pairs led by C3", "\xC3\xA9t\xC3\xA9"},
    {"a pair at an odd place", "t\xC3\xA9"},
    {"a capital pair, which does not fold to a base letter", "\xC3\x89t\xC3\x89"},
    {"nine pairs, twice as many bytes as letters",
     "\xC3\xA9\xC3\xA0\xC3\xAE\xC3\xA9\xC3\xA8"
     "\xC3\xAA\xC3\xA9\xC3\xA2\xC3\xA9"},
    {"a byte 80-BF at the start", "\xA9t"},
    {"a byte 80-BF at the end", "t\xA9"},
    {"a byte 80-BF behind a pair", "\xC3\xA9\xA9"},
    {"a byte 80-BF alone", "\xA9"},
    {"two bytes 80-BF", "\xA9\xA9"},
    {"a pair and two bytes 80-BF behind it", "\xC3\xA9\xA9\xA9"},
    {"0x9C alone reads as oe", "\x9C"},
    {"0x9C within reads as oe", "r\x9Cil"},
    {"0x8C reads as OE",
     "\x8C"
     "e"},
    {"0x80 alone reads as the euro sign, '?'", "\x80t"},
    {"C3 9C, a pair whose second byte alone reads as letters", "\xC3\x9Ct"},
    {"C3 at the end", "t\xC3"},
    {"C3 alone", "\xC3"},
    {"C3 followed by ASCII", "\xC3t"},
    {"C3 followed by C3 and a pair", "\xC3\xC3\xA9"},
    {"C3 followed by a lead of another pair", "\xC3\xC5\x93"},
    {"the pair of oe, led by C5", "\xC5\x93il"},
    {"a pair led by C2",
     "\xC2\xAB"
     "e"},
    {"C2 followed by ASCII", "\xC2t"},
    {"C2 80, which reads as the byte 80", "\xC2\x80t"},
    {"an ISO 8859-1 e acute alone, a lead of three bytes", "\xE9t\xE9"},
    {"C0 80, no pair", "\xC0\x80"},
    {"the euro sign, three bytes", "t\xE2\x82\xAC"},
    {"the byte order mark, which reads as nothing", "\xEF\xBB\xBFtan"},
    {"a surrogate, no sequence", "\xED\xA0\x80"},
    {"an emoji, four bytes",
     "\xF0\x9F\x98\x80"
     "e"},
    {"a sequence cut by the word's end", "e\xE2\x82"},
};

TEST_F(SearchBounds, RawUtf8WordsOfStrayBytesAndOtherSequencesFindWhatTheyReadAs) {
  const std::string kinds = "0123456789abcdefghijklmnopqrstuvwxyz";
  const struct {
    const char* why;
    std::string letters;
  } letter_sets[] = {
      {"ASCII letters", "aeinrstlo"},
      {"few letters", "aet"},
      {"e many times", "aeeeet"},
      {"with '?'", "aeinrstlo?"},
      {"with bytes 80-BF, compared byte for byte", "aet\xA9\x80\x9C"},
      {"with C3, which alone reads as a letter among them", "aet\xC3"},
      {"with the bytes of e acute in UTF-8", "at\xC3\xA9"},
      {"with the ISO 8859-1 byte of e acute", "at\xE9"},
      {"no room for the field of the bytes that read otherwise", "0123abcdefghijklmnopqrstuvwxyzz"},
      {"room for it at bits 62 and 63", "0123abcdefghijklmnopqrstuvwxyz"},
      {"too many to pack", kinds + kinds + kinds},
  };
  for (const auto& letters : letter_sets) {
    for (const auto& w : RAW_UTF8_WORDS) {
      for (const std::string& word : {w.word, "a" + w.word}) {
        const std::string file = "\xC3\xA9\n" + word + "\n";
        reset();
        const ReferenceList reference = reference_load(file);
        ASSERT_EQ(load_list(file), reference.count) << w.why;
        ASSERT_EQ(word_list.form(), text::TextForm::RAW_UTF8) << w.why;
        EXPECT_EQ(found_for(letters.letters), reference_search(reference.words, letters.letters))
            << w.why << ", " << letters.why << ", at " << word.size() - w.word.size();
      }
    }
  }
}

// A word of raw UTF-8 as its letters may stand: each base letter as it is or
// as one of the pairs that fold to it.
std::string accented(const std::string& base, std::mt19937& random) {
  static const std::map<char, std::vector<std::string>> FORMS = {
      {'a', {"a", "\xC3\xA0", "\xC3\xA2"}},
      {'e', {"e", "\xC3\xA9", "\xC3\xA8", "\xC3\xAA"}},
      {'i', {"i", "\xC3\xAE"}},
      {'s', {"s"}},
      {'t', {"t"}}};
  std::string word;
  for (const char c : base) {
    const std::vector<std::string>& forms = FORMS.at(c);
    word += forms[std::uniform_int_distribution<std::size_t>(0, forms.size() - 1)(random)];
  }
  return word;
}

// Words of raw UTF-8 of about as many letters as typed, a letter fewer or
// more, accented (up to twice as many bytes) or not, behind lines of every
// length so that their strides fall every way: as many letters may take
// more bytes than a stride or two, and one letter more must not be found.
// The straightforward search over what the reference loader reads is the
// oracle.
TEST_F(SearchBounds, Utf8WordsAroundTheLettersCountFindWhatTheStraightforwardSearchFinds) {
  std::mt19937 random(20270102);
  const std::string bases = "aeist";
  std::uniform_int_distribution<std::size_t> base(0, bases.size() - 1);
  std::uniform_int_distribution<std::size_t> spacer(0, 70);
  std::uniform_int_distribution<int> change(-2, 1);
  for (const std::size_t letter_count : {1, 5, 9, 12, 19, 31, 63, 64, 65, 100, 499}) {
    for (int round = 0; round < 6; ++round) {
      std::string letters;
      for (std::size_t n = 0; n < letter_count; ++n) letters += bases[base(random)];
      std::string file = "\xC3\xA9\n";
      for (int w = 0; w < 60; ++w) {
        file += std::string(spacer(random), 'z') + "\n";
        std::string word = letters;
        std::shuffle(word.begin(), word.end(), random);
        const int length = std::clamp(static_cast<int>(letter_count) + change(random), 1, 130);
        word.resize(static_cast<std::size_t>(length), bases[base(random)]);
        file += accented(word, random) + "\n";
      }
      reset();
      const ReferenceList reference = reference_load(file);
      ASSERT_EQ(load_list(file), reference.count);
      ASSERT_EQ(word_list.form(), text::TextForm::RAW_UTF8);
      EXPECT_EQ(found_for(letters), reference_search(reference.words, letters))
          << letter_count << " letters, round " << round;
    }
  }
}

}  // namespace
