#include "word_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reference_load.h"
#include "reference_search.h"
#include "samples.h"
#include "temp_dir.h"

using namespace std::string_literals;

namespace {

struct FormCase {
  const char* why;
  std::string word;
  std::string letters;
  int formed;
};

const FormCase FORM_CASES[] = {
    {"every letter once", "chat", "achte", 1},
    {"one h is not two", "hache", "achte", 0},
    {"a doubled letter can be used twice", "aba", "aab", 1},
    {"but not three times", "baba", "aab", 0},
    {"the empty word", "", "", 1},
    {"no letters", "a", "", 0},
    {"capitals match no small letter", "abc", "ABC", 0},
    {"a period among the letters is not used", "ab", "a.b", 1},
    {"bytes of 0x80 and over are letters like any", "\xE9t\xE9", "\xE9\xE9t", 1},
    {"letters longer than the word", "or", "aeinrstlo", 1},
};

TEST(CanForm, UsesEachLetterAtMostOnce) {
  for (const FormCase& c : FORM_CASES) {
    LetterCounts pool = count_letters(c.letters.c_str());
    const LetterCounts before = pool;
    EXPECT_EQ(can_form(c.word, pool), c.formed) << c.why;
    EXPECT_EQ(pool, before) << c.why << ": the pool is as it was";
  }
}

// Two words of each length up to past two blocks of eight bytes, alike but
// at one byte, told apart there by one byte in ASCII or of 0x80 on, which
// orders above it, or by a greater byte further on; and words of two
// lengths. LongerFirst orders each pair
// as longer first, then as std::string_view does (bytes taken unsigned).
TEST(LongerFirst, OrdersLongerFirstThenByBytes) {
  const LongerFirst before;
  auto expected = [](Word a, Word b) { return a.size() != b.size() ? a.size() > b.size() : a < b; };
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char other : {'b', '\xE9'}) {
        const std::string a(length, 'a');
        std::string b = a;
        b[at] = other;
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}, std::pair{a, a}}) {
          EXPECT_EQ(before(x, y), expected(x, y)) << '"' << x << "\" \"" << y << '"';
        }
        const std::string shorter = b.substr(0, length - 1);
        EXPECT_TRUE(before(b, shorter)) << length;
        EXPECT_FALSE(before(shorter, b)) << length;
        // A greater byte further on weighs less than this one.
        for (std::size_t later = at + 1; later < length; ++later) {
          std::string c = a;
          c[later] = '\xFF';
          EXPECT_TRUE(before(c, b)) << '"' << c << "\" \"" << b << '"';
          EXPECT_FALSE(before(b, c)) << '"' << b << "\" \"" << c << '"';
        }
      }
    }
  }
}

// found_words' nodes come from blocks of them: the nodes given back are
// taken again, last first, before any new one, so that searches after a
// clear() take no more memory; each block's nodes are apart and aligned.
TEST(NodePool, TakesTheNodesGivenBackFirst) {
  // The most that operator new aligns a block to: 16 on x86-64, 8 on s390x.
  constexpr std::size_t ALIGNMENT = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  using Pool = NodePool<48, ALIGNMENT>;
  std::vector<void*> taken;
  for (int i = 0; i < 3000; ++i) taken.push_back(Pool::take());  // blocks of 1024
  std::set<void*> apart(taken.begin(), taken.end());
  EXPECT_EQ(apart.size(), taken.size());
  for (void* node : taken) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % ALIGNMENT, 0u);
  for (std::size_t i = 1; i < taken.size(); ++i) {
    if (i % 1023 == 0) continue;  // a block's first node holds the chain of blocks
    const auto gap =
        reinterpret_cast<std::uintptr_t>(taken[i]) - reinterpret_cast<std::uintptr_t>(taken[i - 1]);
    EXPECT_EQ(gap, 48u) << i;
  }
  Pool::give_back(taken[5]);
  Pool::give_back(taken[7]);
  EXPECT_EQ(Pool::take(), taken[7]);
  EXPECT_EQ(Pool::take(), taken[5]);
  for (void* node : taken) Pool::give_back(node);
  for (auto at = taken.rbegin(); at != taken.rend(); ++at) EXPECT_EQ(Pool::take(), *at);
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    word_list.clear();
    found_words.clear();
  }

  // Loads `file` as the list file, as the tool does, with the marks set
  // aside; returns the count.
  static long long load_list(const std::string& file) {
    TempDir dir;
    write_file(dir / "liste.txt", file);
    std::FILE* marks = std::tmpfile();
    const long long count = load_word_list((dir / "liste.txt").string().c_str(), marks);
    std::fclose(marks);
    return count;
  }

  // The listing that a search of `words` for `letters` writes.
  static std::string listing(const std::vector<std::string>& words, const std::string& letters,
                             int max_count = MAX_LISTED) {
    reset();
    for (const std::string& word : words) word_list.append(word);
    return search_listing(letters, max_count);
  }

  // The listing that a search of word_list for `letters` writes.
  static std::string search_listing(const std::string& letters, int max_count = MAX_LISTED) {
    find_words(letters.c_str());
    std::FILE* out = std::tmpfile();
    print_results(max_count, out);
    std::string written(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(written.data(), 1, written.size(), out), written.size());
    std::fclose(out);
    return written;
  }
};

struct ListingCase {
  const char* why;
  std::vector<std::string> words;
  std::string letters;
  std::string listing;
};

const ListingCase LISTING_CASES[] = {
    {"longer first, then by bytes",
     {"chat", "tache", "ache", "hache"},
     "achte",
     "tache\nache\nchat\n"},
    {"a word found twice is listed once", {"or", "ro", "or"}, "ro", "or\nro\n"},
    {"at most fifteen words", twenty_words(), all_letters_of(twenty_words()), TWENTY_WORDS_LISTED},
    {"capitals match nothing", {"chat", "tache"}, "ACHTE", "pas de mots...\n"},
    {"no letters", {"chat"}, "", "pas de mots...\n"},
    {"an empty list", {}, "achte", "pas de mots...\n"},
    {"periods and unknown bytes are used for nothing",
     {"chat", "cha"},
     ".c.h\x01\xFF"
     "a",
     "cha\n"},
    {"bytes of 0x80 to 0xFF, in words and letters",
     {"\xFF\xFE\x80", "\x80\xFF", "\xFF\xFF", "\xC9t\xC9"},
     high_bytes(),
     "\xFF\xFE\x80\n\x80\xFF\n"},
    {"letters longer than every word",
     {"a", "ab", "abc"},
     std::string(499, 'c') + "ab",
     "abc\nab\na\n"},
    // First in the list, so that no stride before it holds an LF either.
    {"a word that runs through whole strides with no line end",
     {std::string(200, 'a') + "b", "ab", "ba"},
     std::string(250, 'a') + "b",
     std::string(200, 'a') + "b\nab\nba\n"},
    // The last byte value counts like any other, also when the counts are
    // packed in one word: held once, it spells a word that holds it once.
    {"the byte 0xFF among few letters", {"q\xFF", "\xFF\xFF", "\xFF"}, "\xFFq", "q\xFF\n\xFF\n"},
    // Lines of 64 bytes: every stride ends a word that the letters spell, for
    // more strides than are walked a batch, so that each batch's record of
    // strides is full.
    {"every stride ends a word, for more than a batch of strides",
     std::vector<std::string>(300, std::string(63, 'a')), std::string(63, 'a'),
     std::string(63, 'a') + "\n"},
    // A count that a word overdraws by far must not borrow from the next
    // letter's: 31 letters, a once, and a word of 31 a's.
    {"a letter drawn on far more often than it stands",
     {std::string(31, 'a'), "ab"},
     "a" + std::string(30, 'b'),
     "ab\n"},
};

TEST_F(Search, ListsTheDistinctWordsLongestFirst) {
  for (const ListingCase& c : LISTING_CASES)
    EXPECT_EQ(listing(c.words, c.letters), c.listing) << c.why;
}

// Words of more than two strides, behind a line of each length up to a
// stride's, so that their strides fall every way: each starts behind the LF
// before it. The longest, one byte longer than the letters, holds them all
// but its first byte: taken from a start short of its own, it would be
// found.
TEST_F(Search, FindsWordsOfMoreThanTwoStridesWhereverTheirStridesFall) {
  const std::string letters = std::string(1, 'x').append(140, 'a');
  const std::string exactly_as_long = std::string(140, 'a').append(1, 'x');
  const std::string longer = std::string(1, 'x').append(letters);
  const std::string shorter(139, 'a');
  for (std::size_t before = 1; before <= 64; ++before) {
    const std::vector<std::string> words = {std::string(before, 'z'), longer, exactly_as_long,
                                            shorter};
    EXPECT_EQ(listing(words, letters), exactly_as_long + "\n" + shorter + "\n")
        << before << " bytes before";
  }
}

// The walk takes the text a batch of strides at a time: a word whose LF is
// the first byte of a batch, or near it, ends there as anywhere else. Lines
// of z's (not among the letters) bring the LF of "ab" to each place around
// the first and the second batch's start.
TEST_F(Search, FindsAWordThatEndsWhereABatchOfStridesStarts) {
  constexpr std::size_t BATCH_BYTES = 64 * 64;
  for (const std::size_t batch_start : {BATCH_BYTES, 2 * BATCH_BYTES}) {
    for (std::size_t lf_at = batch_start - 2; lf_at <= batch_start + 2; ++lf_at) {
      std::vector<std::string> words;
      std::size_t filled = 0;  // the bytes before "ab", LFs included
      while (filled < lf_at - 2) {
        // Lines of 2 to 64 bytes: no empty one.
        const std::size_t rest = lf_at - 2 - filled;
        const std::size_t line = rest <= 64 ? rest : rest - 64 >= 2 ? 64 : 32;
        words.emplace_back(line - 1, 'z');
        filled += line;
      }
      words.emplace_back("ab");
      EXPECT_EQ(listing(words, "ab"), "ab\n") << "the LF of ab at " << lf_at;
    }
  }
}

TEST_F(Search, ListsNoMoreThanAsked) {
  const std::vector<std::string> words = {"abc", "ab", "a"};
  EXPECT_EQ(listing(words, "abc", 2), "abc\nab\n");
  EXPECT_EQ(listing(words, "abc", 0), "");
}

// The search folds the words that it may keep as it comes to them (the
// loader leaves them as read): each byte that folds, at every position of
// words of 1 to 40 bytes, is found by its folded letter, and the words found
// are the folded ones. One list a byte, since two bytes that fold alike would
// stand in for each other; nothing else looks at the words first.
TEST_F(Search, FindsLoadedWordsByTheirFoldedLetters) {
  const std::string letters = std::string(40, 'q') + "abcdefghijklmnopqrstuvwxyz";
  for (int value = 0; value < 256; ++value) {
    const char b = static_cast<char>(value);
    if (folded_by_hand(b) == b) continue;
    std::string file;
    std::set<std::string> expected;
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string word(length, 'q');
        word[at] = b;
        file += word + '\n';
        word[at] = folded_by_hand(b);
        expected.insert(word);
      }
    }
    reset();
    ASSERT_EQ(load_list(file), reference_load(file).count);
    find_words(letters.c_str());
    const std::set<std::string> found(found_words.begin(), found_words.end());
    EXPECT_EQ(found, expected) << "byte " << value;
  }
}

// A list whose lines end in CR LF, which the loader leaves in the text,
// finds what its LF form finds: the CR ends its word as the LF does.
TEST_F(Search, ACrLfListFindsWhatItsLfFormFinds) {
  std::mt19937 random(2512);
  const std::string alphabet = "aeinrst\xE9";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> word_length(1, 9);
  for (int round = 0; round < 50; ++round) {
    std::string lf, crlf;
    for (int line = 0; line < 400; ++line) {
      std::string word;
      for (std::size_t n = word_length(random); n > 0; --n) word += alphabet[letter(random)];
      lf += word + "\n";
      crlf += word + "\r\n";
    }
    std::string letters;
    for (int n = 0; n < 12; ++n) letters += alphabet[letter(random) % 7];  // no accent: they fold
    reset();
    ASSERT_EQ(load_list(lf), 400);
    find_words(letters.c_str());
    const std::vector<std::string> expected(found_words.begin(), found_words.end());
    reset();
    ASSERT_EQ(load_list(crlf), 400);
    find_words(letters.c_str());
    const std::vector<std::string> found(found_words.begin(), found_words.end());
    ASSERT_EQ(found, expected) << "letters " << letters;
    ASSERT_EQ(found, reference_search(reference_load(lf).words, letters)) << "letters " << letters;
  }
}

// A list of one word for each byte that a word may hold: "q" and the byte.
std::string one_word_a_byte() {
  std::string file;
  for (int value = 1; value < 256; ++value) {
    const char b = static_cast<char>(value);
    if (ENDS_OR_REJECTS_A_WORD.find(b) == std::string::npos) file += "q"s + b + '\n';
  }
  return file;
}

// The bytes that letters typed at the prompt can't hold: NUL and white space.
bool ends_the_letters(char b) {
  return b == '\0' || std::string(" \t\n\v\f\r").find(b) != std::string::npos;
}

// A list file, letters, and the listing that they make.
struct FileListingCase {
  const char* why;
  std::string file;
  std::string letters;
  std::string listing;
};

// A list in UTF-8 keeps its sequences as they stand: the search must find
// each word as it decodes, and list it decoded and folded.
const FileListingCase UTF8_SEARCH_CASES[] = {
    {"accented letters by their base letters", "\xC3\xA9t\xC3\xA9\nt\xC3\xAAte\n", "eet", "ete\n"},
    {"a word of twice as many bytes as the letters", "\xC3\xA9\xC3\xA9\xC3\xA9\nab\n", "eee",
     "eee\n"},
    {"a word one letter short of them is not found", "\xC3\xA9\xC3\xA9\xC3\xA9\n", "ee",
     "pas de mots...\n"},
    {"oe takes two letters", "c\xC5\x93ur\nc\xC5\x93\n", "coeur", "coeur\ncoe\n"},
    {"but not one", "c\xC5\x93ur\n", "cour", "pas de mots...\n"},
    {"a capital OE folds to oe", "\xC5\x92uvre\n", "oeuvre", "oeuvre\n"},
    {"a lead alone is the letter it is in ISO 8859-1", "\xC3t\n\xC3\xA9\n", "te", "e\n"},
    {"a byte 80-BF alone is itself", "a\xA9\n\xC3\xA9\n", "a\xA9", "a\xA9\n"},
    {"a sequence of three bytes is '?'", "a\xE2\x80\xA6\n\xC3\xA9\n", "a?", "a?\n"},
    {"the mark takes no letter",
     "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
     "ab\n\xC3\xA9\n",
     "ab", "ab\n"},
    {"a sequence among the letters typed is two bytes of ISO 8859-1",
     "\xC3\x83\xC2\xA9\n\xC3\xA9\n", "\xC3\xA9", "\xC3\xA9\n"},
    {"ASCII words amid them are found as they are", "chat\n\xC3\xA9t\xC3\xA9\n", "tahc", "chat\n"},
    {"a word found twice, decoded, is listed once", "\xC3\xA9t\xC3\xA9\nETE\n\xC3\xA9t\xC3\xA9\n",
     "eet", "ete\n"},
    // "ete" comes again after "rue", where the search keeps it decoded and
    // then finds it listed: the room it took back goes to "sur", which must
    // leave "rue" whole.
    {"decoded words kept after one found before",
     "\xC3\xA9t\xC3\xA9\nru\xC3\xA9\n\xC3\xA9t\xC3\xA9\ns\xC3\xBBr\n", "eersttu",
     "ete\nrue\nsur\n"},
    // Lists in ANSI (Windows-1252), whose bytes 80-9F are letters and quotes.
    {"an ANSI oe is two letters", "c\x9Cur\n", "coeur", "coeur\n"},
    {"which both must be among the letters", "c\x9Cur\n", "ceur", "pas de mots...\n"},
    {"a typed 0x9C matches nothing", "c\x9Cur\n", "c\x9Cur", "pas de mots...\n"},
    {"an ANSI OE folds to oe", "\x8Cuvre\n", "oeuvre", "oeuvre\n"},
    {"an ANSI apostrophe drops its line", "aujourd\x92hui\nhui\n", "aujourdhui", "hui\n"},
    {"an ANSI euro sign is ?", "5\x80\n", "5?", "5?\n"},
    {"an undefined byte stays itself", "a\x81\n", "a\x81", "a\x81\n"},
    {"UTF-8 and ANSI oe are one word", "c\xC5\x93ur\nc\x9Cur\n", "coeur", "coeur\n"},
    {"a word that reads as twice its bytes", "\x9C\x9C\x9C\n", "oooeee", "oeoeoe\n"},
    {"a long one", std::string(20, '\x9C') + "\n", std::string(20, 'o') + std::string(20, 'e'),
     [] {
       std::string oe;
       for (int i = 0; i < 20; ++i) oe += "oe";
       return oe + "\n";
     }()},
    {"C5 9C is S circumflex, which is ?", "\xC5\x9C\n", "?", "?\n"},
    {"a stray ISO 8859-1 quotation mark before accented words", "\xAB\n\xE9t\xE9\nt\xEAte\n",
     "eett", "tete\nete\n"},
};

TEST_F(Search, FindsUtf8WordsAsTheyDecode) {
  for (const FileListingCase& c : UTF8_SEARCH_CASES) {
    reset();
    ASSERT_EQ(load_list(c.file), reference_load(c.file).count) << c.why;
    EXPECT_EQ(search_listing(c.letters), c.listing) << c.why;
  }
}

// A character of three bytes that reads as one letter, its lead the last
// byte of the first read: the loader, which has not seen what follows the
// lead, must still count the word's bytes past twice its letters, or the
// search's bound would leave it out.
TEST_F(Search, ALongCharacterWhoseLeadEndsARead) {
  for (std::size_t lead_at = READ_BLOCK_SIZE - 2; lead_at <= READ_BLOCK_SIZE; ++lead_at) {
    std::string file = "\xC3\xA9\n";
    while (file.size() < lead_at) file += "abcdefg\n";
    file.resize(lead_at);
    file.back() = '\n';
    file += "\xE2\xA0\xA0\nok\n";  // U+2820, which reads as ?
    reset();
    ASSERT_EQ(load_list(file), reference_load(file).count);
    EXPECT_EQ(search_listing("?"), "?\n") << "the lead at " << lead_at;
  }
}

// A second search of the same text finds the same words: the first decodes
// nothing in the text.
TEST_F(Search, ASecondSearchOfUtf8FindsTheSame) {
  const std::string file = "\xC3\x83\xC2\xA9t\n\xC3\xA9t\xC3\xA9\nc\xC5\x93ur\nt\xC3\xAAte\n";
  ASSERT_EQ(load_list(file), 4);
  const std::vector<std::string> words = reference_load(file).words;
  for (const std::string letters : {"\xC3\xA9t", "eet", "coeur", "\xC3\xA9t"}) {
    found_words.clear();
    find_words(letters.c_str());
    const std::vector<std::string> found(found_words.begin(), found_words.end());
    EXPECT_EQ(found, reference_search(words, letters)) << letters;
  }
}

// Which bytes are among the letters, for every byte value: the letters hold
// the bytes of one high nibble, and the words of the list, one for each byte
// that a word may hold, are found exactly when that byte (once folded) is
// among them. A lookup that took a byte for another of its low nibble would
// find or miss the wrong words.
TEST_F(Search, EachByteIsAmongTheLettersOrNot) {
  const std::string file = one_word_a_byte();
  const std::vector<std::string> words = reference_load(file).words;
  for (int high = 0; high < 16; ++high) {
    std::string letters = "q";
    for (int low = 0; low < 16; ++low) {
      const char b = static_cast<char>(high * 16 + low);
      if (!ends_the_letters(b)) letters += b;
    }
    reset();
    ASSERT_GT(load_list(file), 0);
    find_words(letters.c_str());
    const std::vector<std::string> found(found_words.begin(), found_words.end());
    EXPECT_EQ(found, reference_search(words, letters))
        << "the bytes 0x" << std::hex << high << "0 on";
  }
}

// Every printable ASCII byte but the blank, once: too many kinds for the
// counts to be packed in one word.
std::string every_printable_byte() {
  std::string letters;
  for (char b = '!'; b <= '~'; ++b) letters += b;
  return letters;
}

// The lines that a rejecting byte drops stand in the text as they were
// (elided forms, entries of two words, abbreviations): letters that hold
// the rejecting bytes spell none of them, whatever the list's form, with
// the counts packed or not.
const FileListingCase DROPPED_LINE_CASES[] = {
    {"ISO 8859-1", "l'a\nla\nle a\nab.\nab\nl!a\n", "l'a.b!", "ab\nla\n"},
    {"ISO 8859-1, letters of every kind", "l'a\nla\nle a\nab.\nab\nl!a\n", every_printable_byte(),
     "ab\nla\n"},
    {"CR LF", "l'a\r\nla\r\nab.\r\nab\r\n", "l'a.b", "ab\nla\n"},
    {"raw UTF-8", "\xC3\xA9t\xC3\xA9\nl'\xC3\xA9t\xC3\xA9\nt\xC3\xA9.\n", "l'ete.", "ete\n"},
    {"raw UTF-8, letters of every kind", "\xC3\xA9t\xC3\xA9\nl'\xC3\xA9t\xC3\xA9\nt\xC3\xA9.\n",
     every_printable_byte() + "e", "ete\n"},
    {"Windows-1252", "\x9Cil\nl'\x9Cil\nl'a\nla\n", "l'aoei", "oeil\nla\n"},
    {"Windows-1252, letters of every kind", "\x9Cil\nl'\x9Cil\nl'a\nla\n", every_printable_byte(),
     "oeil\nla\n"},
};

TEST_F(Search, NoLettersSpellADroppedLine) {
  for (const FileListingCase& c : DROPPED_LINE_CASES) {
    reset();
    ASSERT_EQ(load_list(c.file), reference_load(c.file).count) << c.why;
    EXPECT_EQ(search_listing(c.letters), c.listing) << c.why;
  }
}

// Letters whose bytes stand in more high nibbles, each with low nibbles of
// its own, than the lookup has classes: the classes past the last are merged
// into it, which lets more words through to the counts, and no fewer. With
// one byte from each of ten high nibbles the counts are packed in one word;
// with two from each of sixteen they are not.
TEST_F(Search, MoreKindsOfBytesThanTheLookupHasClasses) {
  const std::string file = one_word_a_byte();
  const std::vector<std::string> words = reference_load(file).words;
  for (const int bytes_per_high_nibble : {1, 2}) {
    std::string letters = "q";
    for (int high = bytes_per_high_nibble == 1 ? 6 : 0; high < 16; ++high) {
      // 0x00 ends the letters; 0x81 and 0x90, undefined in Windows-1252,
      // read as themselves, as 0x88 and 0x99 would not.
      const int low = high == 0 || high == 8 ? 1 : high == 9 ? 0 : high;
      letters += static_cast<char>(high * 16 + low);
      if (bytes_per_high_nibble == 2) letters += static_cast<char>(high * 16 + (low + 5) % 16);
    }
    letters.erase(std::remove_if(letters.begin(), letters.end(), ends_the_letters), letters.end());
    reset();
    ASSERT_GT(load_list(file), 0);
    find_words(letters.c_str());
    const std::vector<std::string> found(found_words.begin(), found_words.end());
    EXPECT_EQ(found, reference_search(words, letters)) << bytes_per_high_nibble << " a nibble";
    EXPECT_GE(found.size(), 8u);
  }
}

// Bytes outside the letters that the merged classes let through come to the
// counts two at a time, as the counts take a word's bytes: two in a row are
// two letters too many, and not one borrowed from the letter above them,
// whether that letter is left or not, and at an odd place too. The letters
// hold one byte of each of ten high nibbles, as above.
TEST_F(Search, TwoBytesOutsideTheLettersInARowAreNoLetters) {
  const std::string letters = "fw\x87\x90\xA9\xBA\xCB\xDC\xED\xFE";
  const struct {
    text::TextForm form;
    std::string first_line;
    int skipped_from, skipped_to;  // bytes left out
  } forms[] = {
      {text::TextForm::ISO_8859_1, "", 0x80, 0xA0},
      {text::TextForm::WINDOWS_1252, "", 0, 0},
      {text::TextForm::RAW_UTF8, "\xC3\xA9\n", 0, 0},
  };
  for (const auto& form : forms) {
    std::string file = form.first_line;
    for (int value = 1; value < 256; ++value) {
      const char b = static_cast<char>(value);
      if (ENDS_OR_REJECTS_A_WORD.find(b) != std::string::npos) continue;
      if (value >= form.skipped_from && value < form.skipped_to) continue;
      file += ""s + b + b + "\n" + "w\xA9" + b + b + "\nfw" + b + b + "\nf" + b + b + "w\n";
    }
    const std::vector<std::string> words = reference_load(file).words;
    reset();
    ASSERT_GT(load_list(file), 0);
    ASSERT_EQ(word_list.form(), form.form);
    find_words(letters.c_str());
    const std::vector<std::string> found(found_words.begin(), found_words.end());
    EXPECT_EQ(found, reference_search(words, letters)) << static_cast<int>(form.form);
  }
}

// The raw bytes of `c` in UTF-8.
std::string utf8_of(char32_t c) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  const auto tail = [&](int shift) { return byte(0x80 | (c >> shift & 0x3F)); };
  if (c < 0x80) return {byte(c)};
  if (c < 0x800) return {byte(0xC0 | c >> 6), tail(0)};
  if (c < 0x10000) return {byte(0xE0 | c >> 12), tail(6), tail(0)};
  return {byte(0xF0 | c >> 18), tail(12), tail(6), tail(0)};
}

// The walk passes over the words that hold a byte that no character that
// reads as letters among the letters can hold: a list of one word for each
// character of each form, behind a letter, or stray, before one, is searched
// with the letters of each word as it reads, and each word that they spell
// is found. A byte left out of the walk's letters would drop its word.
TEST_F(Search, EachCharacterIsFoundByTheLettersItReadsAs) {
  std::string iso, windows_1252, utf8 = "q\xEF\xBB\xBFq\n";  // the mark in a word
  for (int value = 1; value < 256; ++value) {
    const char b = static_cast<char>(value);
    if (ENDS_OR_REJECTS_A_WORD.find(b) != std::string::npos) continue;
    const std::string stray = b + "q\n"s;
    if (value < 0x80 || value >= 0xA0) iso += stray;
    windows_1252 += stray;
    utf8 += stray;
  }
  for (char32_t c = 0x80; c < 0x800; ++c) utf8.append("q").append(utf8_of(c)).append("\n");
  for (const char32_t c : {0x152, 0x153, 0x2018, 0x2019, 0x20AC, 0xFEFF, 0x1F600}) {
    utf8.append("q").append(utf8_of(c)).append("\n");
  }
  const struct {
    text::TextForm form;
    const std::string& file;
  } forms[] = {{text::TextForm::ISO_8859_1, iso},
               {text::TextForm::WINDOWS_1252, windows_1252},
               {text::TextForm::RAW_UTF8, utf8}};
  for (const auto& form : forms) {
    const std::vector<std::string> words = reference_load(form.file).words;
    const std::set<std::string> letter_sets(words.begin(), words.end());
    reset();
    ASSERT_GT(load_list(form.file), 0);
    ASSERT_EQ(word_list.form(), form.form);
    for (const std::string& letters : letter_sets) {
      found_words.clear();
      find_words(letters.c_str());
      const std::vector<std::string> found(found_words.begin(), found_words.end());
      ASSERT_EQ(found, reference_search(words, letters))
          << "form " << static_cast<int>(form.form) << ", letters " << letters;
    }
  }
}

// Random lists over a small alphabet, so that many words pass, checked against
// the straightforward search: the same words, each once, in the same order.
// Over the second alphabet, letters of up to 28 bytes and 14 kinds often
// have counts too many to pack in one word.
TEST_F(Search, FindsWhatTheStraightforwardSearchFinds) {
  std::mt19937 random(20261222);
  for (const std::string& alphabet : {"aaeeinrst\xC9-"s, "abcdefghijklmn"s}) {  // nothing folds
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> word_length(1, 9);
    std::uniform_int_distribution<std::size_t> letters_length(0, 2 * alphabet.size());
    for (int round = 0; round < 300; ++round) {
      std::vector<std::string> words(40);
      for (std::string& word : words) {
        for (std::size_t n = word_length(random); n > 0; --n) word += alphabet[letter(random)];
      }
      std::string letters;
      for (std::size_t n = letters_length(random); n > 0; --n) letters += alphabet[letter(random)];

      const std::string expected = reference_listing(reference_search(words, letters), 1000);
      ASSERT_EQ(listing(words, letters, 1000), expected) << "letters " << letters;
    }
  }
}

}  // namespace
