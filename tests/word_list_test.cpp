#include "word_list.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reference_load.h"
#include "temp_dir.h"
#include "text/stride_bits.h"

using namespace std::string_literals;

namespace {

struct FoldCase {
  const char* why;
  std::string entry;
  int status;
  std::string word;  // what is kept when status is 0
};

const FoldCase FOLD_CASES[] = {
    {"small letters stay", "chat", 0, "chat"},
    {"capitals become small", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, "abcdefghijklmnopqrstuvwxyz"},
    {"every accented letter of the table",
     "\xE7\xE0\xE2\xE4\xE9\xEB\xE8\xEA\xEE\xEF\xF4\xF6\xF3\xFB\xFC", 0, "caaaeeeeiiooouu"},
    {"Chateau with a circumflex", "Ch\xE2teau", 0, "chateau"},
    {"capital accented letters stay", "\xC9T\xC9", 0, "\xC9t\xC9"},
    {"u grave and other bytes outside the table stay", "\xF9\xC0\xDE\xFF\xE1\xF1", 0,
     "\xF9\xC0\xDE\xFF\xE1\xF1"},
    {"hyphen and digits stay", "porte-monnaie2", 0, "porte-monnaie2"},
    {"tab and control bytes stay", "a\tb\x01\x7F", 0, "a\tb\x01\x7F"},
    {"one byte stays one byte", "y", 0, "y"},
    {"one accented byte folds alone", "\xE0", 0, "a"},
    {"empty entry", "", 0, ""},
    {"apostrophe rejects", "aujourd'hui", 1, ""},
    {"period rejects", "etc.", 1, ""},
    {"trailing blank rejects", "chat ", 1, ""},
    {"inner blank rejects", "pomme de terre", 1, ""},
    {"exclamation mark rejects", "oui!", 1, ""},
    {"the word ends at a CR", "abc\r", 0, "abc"},
    {"the word ends at an LF", "abc\n", 0, "abc"},
    {"bytes behind a lone CR are not part of the word", "abc\rdef", 0, "abc"},
    {"a blank behind a CR still rejects", "abc\r def", 1, ""},
    {"only a CR", "\r", 0, ""},
    {"the word ends at a NUL", "ab\0cd"s, 0, "ab"},
    {"a blank or period behind a NUL does not reject", "ab\0 ."s, 0, "ab"},
    {"a NUL first leaves the word empty", "\0abc"s, 0, ""},
};

TEST(NormalizeEntry, FoldsKeepsAndRejectsAsTheTableSays) {
  for (const FoldCase& c : FOLD_CASES) {
    std::string buffer = c.entry;
    std::size_t length = 99;
    const int status = normalize_entry(buffer.data(), buffer.size(), length);
    EXPECT_EQ(status, c.status) << c.why;
    if (status == 0 && c.status == 0) {
      EXPECT_EQ(buffer.substr(0, length), c.word) << c.why;
    }
  }
}

// An entry is a line inside the loader's block, with more bytes behind it:
// normalize_entry, like the rule that the loader's slow way applies, must
// fold and look at the length it is given and not one byte more.
TEST(NormalizeEntry, FoldsAndReadsOnlyTheLengthItIsGiven) {
  const struct {
    const char* why;
    std::string buffer;
    std::size_t length;
    int status;
    std::size_t word_length;
    std::string after;  // the whole buffer afterwards
  } cases[] = {
      {"bytes past the length are not folded", "ABCDEF", 3, 0, 3, "abcDEF"},
      {"a blank past the length does not reject", "AB C", 2, 0, 2, "ab C"},
      {"a period right after the length does not reject", "abc.", 3, 0, 3, "abc."},
      {"nor an accented letter past it gets folded", "\xE9t\xE9", 2, 0, 2, "et\xE9"},
      {"a length of zero touches nothing", "Ab", 0, 0, 0, "Ab"},
      {"a CR past the length does not end the word there", "ab\rc", 2, 0, 2, "ab\rc"},
  };
  for (const auto& c : cases) {
    std::string buffer = c.buffer;
    std::size_t word_length = 99;
    EXPECT_EQ(normalize_entry(buffer.data(), c.length, word_length), c.status) << c.why;
    EXPECT_EQ(word_length, c.word_length) << c.why;
    EXPECT_EQ(buffer, c.after) << c.why;
  }
}

// The marks of a list of `lines` lines: one for the 1st, 101st, 201st...
std::string marks_for(long long lines) {
  return std::string(static_cast<std::size_t>((lines + 99) / 100), '.');
}

std::vector<std::string> stored_words() {
  std::vector<std::string> words;
  for (const Word word : word_list) words.push_back(fold_word(word));
  return words;
}

struct Loaded {
  long long count;
  std::vector<std::string> words;
  std::string marks;
};

class LoadWordList : public ::testing::Test {
 protected:
  void SetUp() override { word_list.clear(); }
  void TearDown() override { word_list.clear(); }

  Loaded load(const std::string& bytes) {
    write_file(dir_ / "liste.txt", bytes);
    return load_path(dir_ / "liste.txt");
  }

  // Loads a case's file and checks its count and words.
  template <class Case>
  void expect_loads(const Case& c) {
    word_list.clear();
    const Loaded loaded = load(c.file);
    EXPECT_EQ(loaded.count, c.count) << c.why;
    EXPECT_EQ(loaded.words, c.words) << c.why;
  }

  // Loads `file` and checks it against a line-by-line reading of it: the
  // count, the words and a mark for the first line and every hundredth.
  void expect_read_line_by_line(const std::string& file, const std::string& what) {
    const ReferenceList expected = reference_load(file);
    word_list.clear();
    const Loaded loaded = load(file);
    ASSERT_EQ(loaded.count, expected.count) << what;
    ASSERT_EQ(loaded.words, expected.words) << what;
    ASSERT_EQ(loaded.marks, marks_for(expected.count)) << what;
  }

  Loaded load_path(const std::filesystem::path& path) {
    return load_with_marks(
        [&](std::FILE* marks) { return load_word_list(path.string().c_str(), marks); });
  }

  // Loads from `list`, an open stream, which stays open.
  Loaded load_stream(std::FILE* list) {
    return load_with_marks([&](std::FILE* marks) { return load_word_list(list, marks); });
  }

  // Loads from a pipe that brings the list in `reads`, which the loader
  // takes one a read: each is written only once the loader has taken all
  // that came before, in one write, which a pipe hands whole to the read
  // that waits for it, as long as it fits (and the loader asks for a whole
  // block a read while the list fits in the room it makes for a pipe).
  Loaded load_read_by_read(const std::vector<std::string>& reads) {
    int ends[2];
    if (pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    std::thread writer([&] {
      for (const std::string& read : reads) {
        int unread = 0;
        while (ioctl(ends[1], FIONREAD, &unread) == 0 && unread > 0) std::this_thread::yield();
        EXPECT_EQ(write(ends[1], read.data(), read.size()), static_cast<ssize_t>(read.size()));
      }
      close(ends[1]);
    });
    std::FILE* list = fdopen(ends[0], "rb");
    const Loaded loaded = load_stream(list);
    writer.join();
    std::fclose(list);
    return loaded;
  }

  // Runs `load_into(marks)` and gathers what it gave, wrote and stored.
  template <class Load>
  Loaded load_with_marks(Load load_into) {
    std::FILE* marks = std::tmpfile();
    const long long count = load_into(marks);
    std::string written(static_cast<std::size_t>(std::ftell(marks)), '\0');
    std::rewind(marks);
    EXPECT_EQ(std::fread(written.data(), 1, written.size(), marks), written.size());
    std::fclose(marks);
    return {count, stored_words(), written};
  }

  TempDir dir_;
};

struct LoadCase {
  const char* why;
  std::string file;
  long long count;
  std::vector<std::string> words;
};

const std::string LINE_4999(4999, 'x');
const std::string LINE_5000(5000, 'x');

const LoadCase LOAD_CASES[] = {
    {"empty file", "", 0, {}},
    {"LF line ends", "chat\ntache\n", 2, {"chat", "tache"}},
    {"CR LF line ends", "Ch\xE2teau\r\ntache\r\n", 2, {"chateau", "tache"}},
    {"a last line without a line end", "ab\ncd", 2, {"ab", "cd"}},
    {"a last line without a line end after empty lines", "ab\n\n\nc", 4, {"ab", "c"}},
    {"a last line of one byte after a long line",
     std::string(300, 'x') + "\nc",
     2,
     {std::string(300, 'x'), "c"}},
    {"empty lines and lone CRs are counted, not stored", "\n\r\n\r\nab\n", 4, {"ab"}},
    {"rejected entries are counted, not stored",
     "aujourd'hui\netc.\nchat \npomme de terre\nok\n",
     5,
     {"ok"}},
    {"duplicates are kept",
     "p\xE9"
     "cher\np\xEA"
     "cher\n",
     2,
     {"pecher", "pecher"}},
    {"one-byte entries are kept as they are", "y\n\xE0\n", 2, {"y", "a"}},
    {"CR CR LF: the first CR ends the word", "ab\r\r\ncd\n", 2, {"ab", "cd"}},
    {"a lone CR ends the word, not the line", "ab\rcd\nef\n", 2, {"ab", "ef"}},
    {"a blank behind a lone CR rejects", "ab\r d\nef\n", 2, {"ef"}},
    {"a CR alone at the very end", "ab\r", 1, {"ab"}},
    {"NUL inside a line", "ab\0 .\ncd\n"s, 2, {"ab", "cd"}},
    {"NUL at a line start", "\0abc\nd\n"s, 2, {"d"}},
    {"0x1A ends the list",
     "ab\ncd\x1A"
     "ef\ngh\n",
     2,
     {"ab", "cd"}},
    {"0x1A as the last byte changes nothing", "ab\ncd\n\x1A", 2, {"ab", "cd"}},
    {"0x1A first: nothing is read",
     "\x1A"
     "ab\n",
     0,
     {}},
    {"a line of 4999 bytes is stored whole", LINE_4999 + "\nok\n", 2, {LINE_4999, "ok"}},
    {"4999 bytes and CR LF are stored whole", LINE_4999 + "\r\nok\n", 2, {LINE_4999, "ok"}},
    {"a line of 5000 bytes is counted once and dropped", LINE_5000 + "\nok\n", 2, {"ok"}},
    {"5000 bytes and CR LF are dropped", LINE_5000 + "\r\nok\n", 2, {"ok"}},
    {"a line of 5000 bytes amid others, far from the end",
     "ok\n" + LINE_5000 + "\n" + repeat_lines("ok", 100), 102, std::vector<std::string>(101, "ok")},
    {"lines of 5000 and 4999 bytes in a row, far from the end",
     LINE_5000 + "\n" + LINE_4999 + "\n" + repeat_lines("ok", 100), 102,
     [] {
       std::vector<std::string> words(101, "ok");
       words[0] = LINE_4999;
       return words;
     }()},
    {"a last line of 4999 bytes", "ok\n" + LINE_4999, 2, {"ok", LINE_4999}},
    {"a last line of 4999 bytes and a CR is 5000 bytes long", "ok\n" + LINE_4999 + "\r", 2, {"ok"}},
    {"a last line of 4998 bytes and a CR",
     "ok\n" + LINE_4999.substr(1) + "\r",
     2,
     {"ok", LINE_4999.substr(1)}},
    {"a line far longer than a block is one line", std::string(200000, 'x') + "\nok\n", 2, {"ok"}},
    {"a last line far longer than a block", "ok\n" + std::string(200000, 'x'), 2, {"ok"}},
    {"a long line that is rejected", std::string(7000, 'x') + " \nok\n", 2, {"ok"}},
};

// A list read byte by byte keeps its UTF-8 sequences as they stand, and the
// lines that a sequence changes go the slow way, which reads them decoded:
// each of these must read as its decoding does (the words are shown folded).
const std::string E_ACUTE = "\xC3\xA9";          // é
const std::string RIGHT_QUOTE = "\xE2\x80\x99";  // ’
const std::string LEFT_QUOTE = "\xE2\x80\x98";   // ‘
const std::string MARK = "\xEF\xBB\xBF";         // the byte order mark
const std::string ELLIPSIS = "\xE2\x80\xA6";     // …, which reads as '?'
std::string e_acutes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += E_ACUTE;
  return s;
}

const LoadCase UTF8_LOAD_CASES[] = {
    {"a typographic apostrophe rejects its line", "l" + RIGHT_QUOTE + "eau\nok\n", 2, {"ok"}},
    {"so does the opening one", LEFT_QUOTE + "a\n" + E_ACUTE + "t" + E_ACUTE + "\n", 2, {"ete"}},
    {"after a NUL it rejects nothing",
     "ab\0"s + RIGHT_QUOTE + "\n" + E_ACUTE + "\n",
     2,
     {"ab", "e"}},
    {"behind a lone CR it still rejects", "ab\r" + RIGHT_QUOTE + "\n" + E_ACUTE + "\n", 2, {"e"}},
    {"the mark at the start of the list takes no room", MARK + "ch" + E_ACUTE + "\n", 1, {"che"}},
    {"the mark inside a word takes no room",
     "ab" + MARK + "cd\n" + E_ACUTE + "\n",
     2,
     {"abcd", "e"}},
    {"a line of the mark alone stores nothing", E_ACUTE + "\n" + MARK + "\nok\n", 3, {"e", "ok"}},
    {"a last line of the mark alone is no line", E_ACUTE + "\nok\n" + MARK, 2, {"e", "ok"}},
    {"a line of 5000 bytes that decodes to 2500 is stored",
     e_acutes(2500) + "\nok\n",
     2,
     {std::string(2500, 'e'), "ok"}},
    {"a line of 5001 bytes that decodes to 4999 is stored",
     E_ACUTE + std::string(4997, 'x') + E_ACUTE + "\nok\n",
     2,
     {"e" + std::string(4997, 'x') + "e", "ok"}},
    {"a line that decodes to 5000 bytes is dropped",
     E_ACUTE + std::string(4998, 'x') + E_ACUTE + "\nok\n",
     2,
     {"ok"}},
    {"4999 decoded and CR LF are stored",
     e_acutes(4999) + "\r\nok\n",
     2,
     {std::string(4999, 'e'), "ok"}},
    {"a sequence of three bytes reads as '?'",
     "a" + ELLIPSIS + "\n" + E_ACUTE + "\n",
     2,
     {"a?", "e"}},
    {"an ISO 8859-1 letter amid UTF-8 reads as itself",
     "caf\xE9\n" + E_ACUTE + "t" + E_ACUTE + "\n",
     2,
     {"cafe", "ete"}},
    {"a byte 80-BF alone reads as itself", "a\xA9\n" + E_ACUTE + "\n", 2, {"a\xA9", "e"}},
    {"a lead without its continuation reads as itself",
     "\xC3t\n" + E_ACUTE + "\n",
     2,
     {"\xC3t", "e"}},
    {"the first byte 80-BF late in a rejected line",
     std::string(100, 'x') + "\nabc" + RIGHT_QUOTE + "d\nok\n",
     3,
     {std::string(100, 'x'), "ok"}},
};

TEST_F(LoadWordList, ReadsUtf8ThatChangesALineAsItDecodes) {
  for (const LoadCase& c : UTF8_LOAD_CASES) {
    expect_loads(c);
    ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(c.file, c.why));
    // Far into the list too, where the first reads have shown a sequence,
    // and amid other lines, where the loader takes two strides a turn, at
    // each offset of a pair of strides.
    const std::string before = repeat_lines(E_ACUTE + "t" + E_ACUTE, 20000);
    for (std::size_t offset = 0; offset < 2 * text::STRIDE; offset += 13) {
      const std::string file =
          before + std::string(offset, 'x') + "\n" + c.file + repeat_lines("ok", 100);
      ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(
          file, std::string(c.why) + ", later, " + std::to_string(offset)));
    }
  }
}

TEST_F(LoadWordList, CountsLinesAndStoresTheKeptEntries) {
  for (const LoadCase& c : LOAD_CASES) expect_loads(c);
}

TEST_F(LoadWordList, MarksTheFirstLineAndEveryHundredthAfterIt) {
  const struct {
    std::size_t lines;
    const char* marks;
  } cases[] = {{0, ""}, {1, "."}, {100, "."}, {101, ".."}, {250, "..."}, {301, "...."}};
  for (const auto& c : cases) {
    word_list.clear();
    const Loaded loaded = load(repeat_lines("mot", c.lines));
    EXPECT_EQ(loaded.count, static_cast<long long>(c.lines));
    EXPECT_EQ(loaded.marks, c.marks) << c.lines << " lines";
  }
}

TEST_F(LoadWordList, LinesAcrossBlockBoundariesAreWhole) {
  // Lines of every length up to a few hundred bytes, so that line ends, CR LF
  // pairs and long lines fall on every offset of the reading blocks.
  std::string file;
  std::vector<std::string> expected;
  long long lines = 0;
  for (int round = 0; file.size() < 600000; ++round) {
    const std::size_t length = 1 + static_cast<std::size_t>(round * 7919) % 300;
    std::string word(length, static_cast<char>('a' + round % 26));
    word[0] = '\xE9';
    file += word + (round % 3 == 0 ? "\r\n" : "\n");
    word[0] = 'e';
    expected.push_back(word);
    ++lines;
    if (round % 50 == 0) {
      file += LINE_4999 + "\n" + LINE_5000 + "\r\n";
      expected.push_back(LINE_4999);
      lines += 2;
    }
  }
  const Loaded loaded = load(file);
  EXPECT_EQ(loaded.count, lines);
  EXPECT_EQ(loaded.words, expected);
}

// Lists whose ends fall just before, on and just after the edges of the
// reading blocks, so that the last read is short and the buffer still holds
// the line ends of the read before it: the last line, with and without its
// LF, is read as far as the file goes and no further.
TEST_F(LoadWordList, TheLastLineEndsWhereTheFileEnds) {
  for (const std::string pattern : {"ab\n\n\n", "ab\r\n\r\n", "abcdefghijklmnopqrstuvwxyz\n"}) {
    for (std::size_t blocks = 1; blocks <= 3; ++blocks) {
      for (int offset = -5; offset <= 5; ++offset) {
        for (const std::string last : {"c", "c\n", "\xC9"}) {
          const auto size =
              static_cast<std::size_t>(static_cast<long>(blocks * READ_BLOCK_SIZE) + offset);
          std::string file;
          while (file.size() + pattern.size() <= size - last.size()) file += pattern;
          file += std::string(size - last.size() - file.size(), '\n') + last;
          ASSERT_NO_FATAL_FAILURE(
              expect_read_line_by_line(file, std::to_string(size) + " bytes ending in " + last));
        }
      }
    }
  }
}

// Lines about as long as the longest stored one, and one far longer than a
// block, with LF or CR LF, whose end falls on each byte around an edge of the
// reading blocks: a line of 4999 bytes is stored whole even when its CR ends
// one block and its LF starts the next, and a line that is too long ends at
// its own LF wherever that falls.
TEST_F(LoadWordList, LongLinesAcrossABlockEdge) {
  constexpr auto EDGE = static_cast<long>(3 * READ_BLOCK_SIZE);
  for (const std::size_t length : {4998, 4999, 5000, 5001, 140000}) {
    for (const std::string end : {"\n", "\r\n"}) {
      for (long shift = -3; shift <= 3; ++shift) {
        // Short lines up to where the long one must start for its end to
        // sit `shift` bytes from the edge.
        const long start = EDGE + shift - static_cast<long>(length + end.size());
        std::string file(static_cast<std::size_t>(start % 3), 'z');
        while (static_cast<long>(file.size()) < start) file += "ab\n";
        file += std::string(length, 'x') + end + "ok\n";
        expect_read_line_by_line(file,
                                 std::to_string(length) + " bytes, shift " + std::to_string(shift));
      }
    }
  }
}

// A line too long to be stored, which starts in one read block and ends in a
// later one, is counted once and gets its mark when one is due on it: as the
// 1st or the 101st line, last or not, with or without its LF.
TEST_F(LoadWordList, ALineTooLongToStoreGetsItsMark) {
  const std::string too_long(3 * READ_BLOCK_SIZE, 'x');
  for (const std::size_t lines_before : {0, 100}) {
    for (const std::string after : {"", "\n", "\nok\n", "\nok"}) {
      expect_read_line_by_line(repeat_lines("ab", lines_before) + too_long + after,
                               std::to_string(lines_before) + " lines before, then " +
                                   std::to_string(after.size()) + " bytes after");
    }
  }
}

// A read that fails part way ends the list there, like its end: what was
// read is kept and counted. One that fails before a byte is read is a list
// that can't be read at all.
TEST_F(LoadWordList, AReadErrorEndsTheListWhereItHappens) {
  struct Failing {
    std::string bytes;  // what comes before the failure
    std::size_t at = 0;
  };
  const cookie_io_functions_t functions = {
      .read = [](void* cookie, char* out, std::size_t size) -> ssize_t {
        auto& from = *static_cast<Failing*>(cookie);
        if (from.at == from.bytes.size()) return -1;
        const std::size_t got = std::min(size, from.bytes.size() - from.at);
        std::memcpy(out, from.bytes.data() + from.at, got);
        from.at += got;
        return static_cast<ssize_t>(got);
      },
      .write = nullptr,
      .seek = nullptr,
      .close = nullptr};
  for (const std::size_t lines : {40000, 0}) {
    word_list.clear();
    Failing source{repeat_lines("ab", lines)};
    std::FILE* list = fopencookie(&source, "rb", functions);
    ASSERT_NE(list, nullptr);
    const Loaded loaded = load_stream(list);
    std::fclose(list);
    EXPECT_EQ(loaded.count, lines == 0 ? -1 : static_cast<long long>(lines));
    EXPECT_EQ(loaded.words, std::vector<std::string>(lines, "ab"));
  }
}

// Every byte value that a word may hold, at every position of words of 1 to
// 40 bytes, through the loader itself: each reads as its character (0x9C as
// oe, 0x92 as the apostrophe, which rejects its line), folded.
TEST_F(LoadWordList, FoldsEveryByteAtEveryPositionOfAWord) {
  std::string file;
  std::vector<std::string> expected;
  long long lines = 0;
  for (int value = 1; value < 256; ++value) {
    const char b = static_cast<char>(value);
    if (ENDS_OR_REJECTS_A_WORD.find(b) != std::string::npos) continue;
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string word(length, 'Q');
        for (std::size_t i = 1; i < length; i += 2) word[i] = 'm';
        word[at] = b;
        file += word + '\n';
        ++lines;
        word = reference_decode(word);
        if (word.find_first_of(ENDS_OR_REJECTS_A_WORD) != std::string::npos) continue;
        for (char& c : word) c = folded_by_hand(c);
        expected.push_back(word);
      }
    }
  }
  const Loaded loaded = load(file);
  EXPECT_EQ(loaded.count, lines);
  ASSERT_EQ(loaded.words.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(loaded.words[i], expected[i]) << "word " << i;
  }
}

// Lists whose lines end in CR LF, as lists made on Windows do, read as their
// LF form; the few lines among them that end otherwise or hold a CR that no
// LF follows (at the start of the line, inside it, right before CR LF) are
// read by the rules all the same, wherever they fall in the strides and the
// reading blocks.
TEST_F(LoadWordList, ListsInCrLfReadAsTheirLfForm) {
  std::mt19937 random(1310);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> length(1, 30);
  const std::string odd_lines[] = {"\rab\r\n", "ab\rcd\r\n", "ab\r\r\n", "ab\n", "a b\r\n", "\r\n"};
  for (int round = 0; round < 30; ++round) {
    std::string file;
    while (file.size() < 140000) {
      if (percent(random) < 2) {
        file += odd_lines[static_cast<std::size_t>(percent(random)) % std::size(odd_lines)];
        continue;
      }
      for (std::size_t n = length(random); n > 0; --n) {
        file += percent(random) < 5 ? '\xE9' : static_cast<char>('a' + percent(random) % 26);
      }
      file += "\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(file, "round " + std::to_string(round)));
  }
}

// A CR LF list that the loader's loop takes two strides at a time, with one
// CR that no LF follows at each position of a pair: before a letter, before
// the CR of a CR LF, which moves on by a byte, or in place of the CR of a CR
// LF or of its LF, also as the pair's last byte before the byte behind it.
// The loop lets the CR of each CR LF through and must stop at this one,
// where its line's word ends. The lines stand at each phase to the strides,
// so that CR LFs also stand across the ends of strides and of pairs, and the
// pair comes first or after two plain pairs.
TEST_F(LoadWordList, ALoneCrAtEachPositionOfAPairInACrLfList) {
  constexpr std::size_t PAIR = 2 * text::STRIDE;
  const std::string line = "abcdef\r\n";
  for (const std::size_t pairs_before : {0, 2}) {
    for (std::size_t phase = 0; phase < line.size(); ++phase) {
      // The first stride is read byte by byte, which tells that the lines end
      // in CR LF; the pairs start behind it.
      const std::size_t pair_at = text::STRIDE + pairs_before * PAIR;
      std::string list(pair_at + 3 * PAIR, ' ');
      for (std::size_t i = 0; i < list.size(); ++i) list[i] = line[(i + phase) % line.size()];
      for (std::size_t in_pair = 0; in_pair < PAIR; ++in_pair) {
        std::string file = list;
        const std::size_t at = pair_at + in_pair;
        if (file[at] == '\n') {
          file[at - 1] = 'x';  // the LF of a CR LF, whose CR becomes a letter
        } else if (file[at + 1] == '\r') {
          file.replace(at + 1, 3, "x\r\n");  // before a CR LF, which moves on by a byte
        }
        file[at] = '\r';
        if (file[at + 1] == '\n') file[at + 1] = 'x';  // the CR of a CR LF, whose LF goes
        // A new file each time: ext4 writes out a file that is rewritten in
        // place when it is closed, which takes milliseconds a case.
        std::filesystem::remove(dir_ / "liste.txt");
        ASSERT_NO_FATAL_FAILURE(
            expect_read_line_by_line(file, "a lone CR at " + std::to_string(in_pair) +
                                               " of a pair, phase " + std::to_string(phase) + ", " +
                                               std::to_string(pairs_before) + " pairs before"));
      }
    }
  }
}

// Lists in UTF-8 and in UTF-16 with its mark read as their ISO 8859-1 form
// would: each character that the decoding maps, through the loader, with
// the rules of the list applied to what it becomes.
TEST_F(LoadWordList, ReadsUtf8AndUtf16AsTheirIsoForm) {
  const LoadCase cases[] = {
      {"e acute in UTF-8 folds to e", "caf\xC3\xA9\n\xC3\xA9t\xC3\xA9\n", 2, {"cafe", "ete"}},
      {"capital E acute stays 0xC9", "\xC3\x89T\xC3\x89\n", 1, {"\xC9t\xC9"}},
      {"the oe ligature is two letters", "c\xC5\x93ur\n\xC5\x92UF\n", 2, {"coeur", "oeuf"}},
      {"a typographic apostrophe rejects",
       "aujourd\xE2\x80\x99hui\n\xE2\x80\x98x\nok\n",
       3,
       {"ok"}},
      {"a byte order mark first is nothing",
       "\xEF\xBB\xBF"
       "abc\ndef\n",
       2,
       {"abc", "def"}},
      {"a byte order mark inside is nothing",
       "ab\xEF\xBB\xBF"
       "c\n",
       1,
       {"abc"}},
      {"other characters are ?", "\xE2\x82\xAC\n\xF0\x9F\x98\x80x\n", 2, {"?", "?x"}},
      {"a lead byte before a line end is Latin-1", "ab\xC3\ncd\n", 2, {"ab\xC3", "cd"}},
      // 0xE2 is a circumflex, which folds to a.
      {"a cut sequence at the end of the file: 0x82 is Windows-1252's low quotation mark",
       "ab\ncd\xE2\x82",
       2,
       {"ab", "cda?"}},
      {"ISO 8859-1 and UTF-8 in one list",
       "p\xEA"
       "che\np\xC3\xAA"
       "che\n",
       2,
       {"peche", "peche"}},
      {"UTF-16 little-endian with CR LF",
       "\xFF\xFE"
       "c\0h\0\xE2\0t\0\r\0\n\0S\x01u\0r\0\r\0\n\0"s,
       2,
       {"chat", "oeur"}},
      {"UTF-16 big-endian", "\xFE\xFF\0\xC9\0t\0\xE9\0\n\0a\0\x1A\0b"s, 2, {"\xC9te", "a"}},
      {"UTF-16: a lone surrogate and an odd last byte are ?",
       "\xFF\xFE"
       "a\0\x00\xD8"
       "b\0\n\0c\0d"s,
       2,
       {"a?b", "c?"}},
      {"UTF-16: a NUL ends its entry",
       "\xFF\xFE"
       "a\0\0\0 \0\n\0"s,
       1,
       {"a"}},
      {"a line of 4999 characters as read is stored whole",
       "\xFF\xFE" +
           [] {
             std::string units;
             for (int i = 0; i < 4999; ++i) units += "\xE9\0"s;
             return units + "\n\0"s;
           }(),
       1,
       {std::string(4999, 'e')}},
      {"a line of 5000 bytes that decodes to 4999 is stored",
       std::string(4998, 'e') + "\xC3\xA9\n",
       1,
       {std::string(4999, 'e')}},
  };
  for (const LoadCase& c : cases) expect_loads(c);
}

// Lists in ANSI (Windows-1252, Notepad's old default) read as Notepad shows
// them: their bytes 80-9F are that code page's letters and quotes, through
// the loader, with the rules of the list applied to what each reads as.
TEST_F(LoadWordList, ReadsAnAnsiListAsItsUtf8FormReads) {
  const LoadCase cases[] = {
      {"0x9C is oe", "c\x9Cur\n", 1, {"coeur"}},
      {"a word of oe alone reads as twice its bytes", std::string(40, '\x9C') + "\n", 1, {[] {
         std::string oe;
         for (int i = 0; i < 40; ++i) oe += "oe";
         return oe;
       }()}},
      {"0x8C is OE, which folds", "\x8CUF\n", 1, {"oeuf"}},
      {"0x92 rejects its line", "aujourd\x92hui\nok\n", 2, {"ok"}},
      {"0x91 rejects its line", "\x91x\nok\n", 2, {"ok"}},
      {"the others of 80-9F are ?", "5\x80\n\x85\x96x\n", 2, {"5?", "??x"}},
      {"the five undefined bytes stay", "a\x81\x8D\x8F\x90\x9D\n", 1, {"a\x81\x8D\x8F\x90\x9D"}},
      {"UTF-8 and ANSI in one list", "c\xC5\x93ur\nc\x9Cur\n", 2, {"coeur", "coeur"}},
      {"ANSI and UTF-8 in one list",
       "c\x9Cur\nc\xC5\x93ur\nt\xC3\xAAte\n",
       3,
       {"coeur", "coeur", "tete"}},
      {"C5 9C is a sequence, S circumflex: ?", "\xC5\x9Cx\n", 1, {"?x"}},
      {"C2 9C is U+009C, its byte", "a\xC2\x9C\n", 1, {"a\x9C"}},
      {"0x9C after a pair is oe", "\xC3\xA9\x9C\n", 1, {"eoe"}},
      {"UTF-16's U+009C is its byte",
       "\xFF\xFE"
       "a\0\x9C\0\n\0"s,
       1,
       {"a\x9C"}},
      {"a stray ISO 8859-1 byte before accented lines",
       "\xAB oui \xBB\n3\xB0\nch\xE2teau\n\xE9t\xE9\n",
       4,
       {"3\xB0", "chateau", "ete"}},
      {"4998 bytes with an oe read as 4999: stored",
       std::string(4997, 'e') + "\x9C\nok\n",
       2,
       {std::string(4997, 'e') + "oe", "ok"}},
      {"4999 bytes with an oe read as 5000: counted, not stored",
       std::string(4998, 'e') + "\x9C\nok\n",
       2,
       {"ok"}},
      {"in CR LF, 4998 bytes and an oe before the CR",
       std::string(4997, 'e') + "\x9C\r\nok\r\n",
       2,
       {std::string(4997, 'e') + "oe", "ok"}},
      {"4999 letters, a CR, a mark, an LF: read as CR LF, stored",
       std::string(4999, 'e') + "\r\xEF\xBB\xBF\nok\n",
       2,
       {std::string(4999, 'e'), "ok"}},
      {"5000 letters, a CR, a mark, an LF: not stored",
       std::string(5000, 'e') + "\r\xEF\xBB\xBF\nok\n",
       2,
       {"ok"}},
  };
  for (const LoadCase& c : cases) expect_loads(c);
}

// An oe of ANSI at every offset around the end of the first block, behind a
// UTF-8 sequence or none, and in a list whose every line holds one, through
// a file and through a pipe that brings it a byte at a time.
TEST_F(LoadWordList, AnAnsiOeAtAReadsEndIsReadAsItsLine) {
  for (const bool utf8_before : {false, true}) {
    for (std::size_t at = READ_BLOCK_SIZE - 4; at <= READ_BLOCK_SIZE + 2; ++at) {
      std::string file(at, 'a');
      for (std::size_t i = 7; i < file.size(); i += 8) file[i] = '\n';
      if (utf8_before) file.replace(100, 2, "\xC3\xA9");
      file +=
          "\x9C"
          "b\n\x9C\nok\n";
      ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(
          file, "0x9C at " + std::to_string(at) + (utf8_before ? ", UTF-8 before" : "")));
    }
  }
  const std::string file = "c\x9Cur\nman\x9Cuvre\n\x9C\n\x8Cil\nd\x92un\nok\n";
  std::vector<std::string> bytes;
  for (const char b : file) bytes.emplace_back(1, b);
  const ReferenceList expected = reference_load(file);
  word_list.clear();
  const Loaded loaded = load_read_by_read(bytes);
  EXPECT_EQ(loaded.count, expected.count);
  EXPECT_EQ(loaded.words, expected.words);
  EXPECT_EQ(expected.words, (std::vector<std::string>{"coeur", "manoeuvre", "oe", "oeil", "ok"}));
}

// A list in UTF-16 gets room for half its size, what French words take once
// decoded; one whose characters decode to more (the oe ligature, two letters
// for one unit) grows its room as it is read, across several blocks.
TEST_F(LoadWordList, AUtf16ListThatDecodesToMoreThanHalfItsSize) {
  std::string file = "\xFF\xFE";
  while (file.size() < 5 * READ_BLOCK_SIZE) file += "S\x01S\x01S\x01\n\0"s;
  ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(file, "oe ligatures"));
  EXPECT_EQ(stored_words().front(), "oeoeoe");
}

// A list that outgrows its room, from a reader that gives all that is asked
// (whole blocks, as a regular file does) and a size unknown, as from a pipe,
// or below the list's: once a read has filled the room to its last byte,
// the next one grows the block, and the list is read to its end.
TEST_F(LoadWordList, AListLongerThanItsRoomGrowsTheBlock) {
  // Longer than the room of the block that earlier loads left, and than the
  // reserve of a list of unknown size; in ASCII, which each read fills the
  // room with byte for byte.
  const std::size_t size = word_list.room_left() + 4 * READ_BLOCK_SIZE + 1000;
  std::string file;
  for (int i = 0; file.size() < size; ++i) {
    file += std::string(static_cast<std::size_t>(1 + i % 9), static_cast<char>('a' + i % 26));
    file += '\n';
  }
  const ReferenceList expected = reference_load(file);
  for (const std::size_t hint : {0, 100}) {
    word_list.clear();
    std::size_t at = 0;
    const ReadList read = [&](char* out, std::size_t asked) {
      const std::size_t got = std::min(asked, file.size() - at);
      std::memcpy(out, file.data() + at, got);
      at += got;
      return static_cast<std::ptrdiff_t>(got);
    };
    const Loaded loaded =
        load_with_marks([&](std::FILE* marks) { return load_word_list(read, hint, marks); });
    EXPECT_EQ(loaded.count, expected.count) << "size hint " << hint;
    EXPECT_EQ(loaded.words, expected.words) << "size hint " << hint;
  }
}

// A character whose bytes a reading block cuts is read whole, in UTF-8 (two
// to four bytes) and in UTF-16 (a unit, a surrogate pair), wherever the
// block's end falls in it: at the end of the first block, which is decoded
// whole, and of later ones, which are counted as they are up to their first
// byte 80-BF, after a block that had one or not.
TEST_F(LoadWordList, ACharacterCutByAReadsEndIsReadWhole) {
  const std::string characters[] = {"\xC3\xA9", "\xC5\x93", "\xE2\x80\x99", "\xEF\xBB\xBF",
                                    "\xF0\x9F\x98\x80"};
  for (const std::string& character : characters) {
    for (const std::size_t blocks : {1, 2, 3}) {
      for (const bool accents_before : {false, true}) {
        for (std::size_t shift = 0; shift <= character.size(); ++shift) {
          std::string file(blocks * READ_BLOCK_SIZE - shift, 'a');
          for (std::size_t i = 7; i < file.size(); i += 8) file[i] = '\n';
          // A sequence in the block before, or an ISO 8859-1 byte 80-BF.
          file.replace(file.size() - 1000, 2, accents_before ? "\xC3\xA9" : "\xAB\xBB");
          file += character + "b\nok\n";
          ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(
              file, std::to_string(blocks) + " blocks, shift " + std::to_string(shift) +
                        (accents_before ? ", a sequence before" : "")));
        }
      }
    }
  }
  // What the first block decodes to is not decoded again: its last byte C3,
  // from C3 83, and a byte A9 first in the next block are two characters.
  std::string file(READ_BLOCK_SIZE - 2, 'a');
  for (std::size_t i = 7; i < file.size(); i += 8) file[i] = '\n';
  ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(file + "\xC3\x83\xA9\n", "decoded once"));
  for (const std::string& unit : {"\xE9\0"s, "\x53\x01"s, "\x3D\xD8\x00\xDE"s}) {
    for (std::size_t shift = 0; shift <= unit.size(); ++shift) {
      std::string file = "\xFF\xFE";
      while (file.size() < READ_BLOCK_SIZE - shift)
        file += file.size() % 16 == 14 ? "\n\0"s : "a\0"s;
      file.resize(READ_BLOCK_SIZE - shift);
      if (file.size() % 2 != 0) file += 'a';
      file += unit + "b\0\n\0o\0k\0"s;
      ASSERT_NO_FATAL_FAILURE(
          expect_read_line_by_line(file, "UTF-16 shift " + std::to_string(shift)));
    }
  }
}

// From a pipe or a FIFO the loader reads what has come: a character that the
// writer cuts between two writes is read whole all the same.
TEST_F(LoadWordList, ACharacterCutBetweenTwoWritesOfAPipeIsReadWhole) {
  const struct {
    const char* why;
    std::string first, second;
    std::vector<std::string> words;
  } cases[] = {
      {"UTF-8", "ab\nca\xC3", "\xA9t\xC3\xA9\n", {"ab", "caete"}},
      {"UTF-8, three bytes", "ok\nx\xE2\x80", "\x99y\nz\n", {"ok", "z"}},
      {"UTF-16, a unit",
       "\xFF\xFE"
       "a\0\n\0\xE9"s,
       "\0t\0\n\0"s,
       {"a", "et"}},
      {"UTF-16, the mark",
       "\xFF"s,
       "\xFE"
       "a\0b\0"s,
       {"ab"}},
  };
  for (const auto& c : cases) {
    word_list.clear();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
      EXPECT_EQ(write(ends[1], c.first.data(), c.first.size()),
                static_cast<ssize_t>(c.first.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the loader reads the first
      EXPECT_EQ(write(ends[1], c.second.data(), c.second.size()),
                static_cast<ssize_t>(c.second.size()));
      close(ends[1]);
    });
    std::FILE* list = fdopen(ends[0], "rb");
    const Loaded loaded = load_stream(list);
    writer.join();
    std::fclose(list);
    EXPECT_EQ(loaded.words, c.words) << c.why;
  }
}

// A read after the first is counted as it is up to its first byte 80-BF,
// which the loop that takes two strides at a time must see wherever it
// stands, and decoded from there on, from the lead before it if there is
// one. Each value 80 to BF at each position of a pair of strides, after the
// lead of a two-byte sequence (which, overlooked, would stay undecoded) or
// not, each case a read of its own from a pipe: its first pair plain, its
// second holding the byte, and more plain lines behind.
TEST_F(LoadWordList, ALaterReadsFirstByte80ToBFAtEachPositionOfAStride) {
  constexpr std::size_t PAIR = 2 * text::STRIDE;
  std::string lines;  // an LF in every stride
  for (int i = 0; lines.size() < 3 * PAIR + 16; ++i) {
    lines += std::string(7, static_cast<char>('a' + i % 26)) + '\n';
  }
  for (std::size_t in_pair = 0; in_pair < PAIR; ++in_pair) {
    std::vector<std::string> reads = {"ab\n"};  // the first read, with no byte 80-BF
    for (int value = 0x80; value <= 0xBF; ++value) {
      for (const bool after_lead : {false, true}) {
        std::string read = lines;
        read[PAIR + in_pair] = static_cast<char>(value);
        if (after_lead) {
          read[PAIR + in_pair - 1] = static_cast<char>(0xC2 + (value + in_pair) % 30);
        }
        reads.push_back(read);
      }
    }
    std::string file;
    for (const std::string& read : reads) file += read;
    const ReferenceList expected = reference_load(file);
    word_list.clear();
    const Loaded loaded = load_read_by_read(reads);
    const std::string what = "a byte 80-BF at " + std::to_string(in_pair) + " of a pair";
    ASSERT_EQ(loaded.count, expected.count) << what;
    ASSERT_EQ(loaded.words, expected.words) << what;
    ASSERT_EQ(loaded.marks, marks_for(expected.count)) << what;
  }
}

// A stream that has no descriptor of its own (as on Windows, where the list
// is read through stdio) is read alike, across several blocks.
TEST_F(LoadWordList, AStreamWithoutADescriptorReadsAlike) {
  std::string file;
  for (int i = 0; file.size() < 300000; ++i) file += std::string(1 + i % 13, 'a' + i % 26) + "\r\n";
  file += "\xC9T\xC9";
  std::FILE* list = fmemopen(file.data(), file.size(), "rb");
  ASSERT_NE(list, nullptr);
  const Loaded loaded = load_stream(list);
  std::fclose(list);
  const ReferenceList expected = reference_load(file);
  EXPECT_EQ(loaded.count, expected.count);
  EXPECT_EQ(loaded.marks, marks_for(expected.count));
  EXPECT_EQ(loaded.words, expected.words);
}

TEST_F(LoadWordList, AMissingFileGivesMinusOneAndNoMark) {
  const Loaded loaded = load_path(dir_ / "absent.txt");
  EXPECT_EQ(loaded.count, -1);
  EXPECT_TRUE(loaded.words.empty());
  EXPECT_EQ(loaded.marks, "");
}

TEST_F(LoadWordList, AFolderCountsAsMissing) {
  std::filesystem::create_directory(dir_ / "liste.txt");
  const Loaded loaded = load_path(dir_ / "liste.txt");
  EXPECT_EQ(loaded.count, -1);
  EXPECT_EQ(loaded.marks, "");
}

// Loading closes the list file: many loads in one process leave the open
// descriptors as they were.
TEST_F(LoadWordList, ClosesTheListFile) {
  write_file(dir_ / "liste.txt", "chat\n");
  const auto open_descriptors = [] {
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
  };
  const auto before = open_descriptors();
  for (int i = 0; i < 50; ++i) {
    word_list.clear();
    ASSERT_EQ(load_path(dir_ / "liste.txt").count, 1);
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(LoadWordList, EveryByteValueOnALineOfItsOwn) {
  std::string file;
  for (int b = 0; b < 256; ++b) file += static_cast<char>(b) + "\n"s;
  const Loaded loaded = load(file);
  // 0x1A ends the text: the lines of 0x00 to 0x19 are read, and the LF line
  // reads as two empty lines.
  EXPECT_EQ(loaded.count, 0x1A + 1);
  std::vector<std::string> expected;
  for (int b = 1; b < 0x1A; ++b) {
    if (b != '\n' && b != '\r') expected.emplace_back(1, static_cast<char>(b));
  }
  EXPECT_EQ(loaded.words, expected);
}

// Random lists heavy in the bytes that matter (line ends, CR, NUL, the
// rejecting bytes, accents, capitals), with lines of every length up to past
// the limit, so that they fall across the reading blocks in every way.
TEST_F(LoadWordList, AgreesWithNormalizeEntryLineByLine) {
  std::mt19937 random(4999);
  // With lead bytes and bytes 80-BF, which make UTF-8 sequences, well-formed
  // or not, and bytes 80-BF of ISO 8859-1 alone.
  const std::string bytes =
      "abcdefghijklmnopqrstuvwxyzAZ\xE9\xEA\xC9\xF9\xFF\xC3\xC5\xE2\xF0\x80\x93\xA9\xAB\xBF-\t \'.!\r\r\0\x1A"s;
  std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 2);  // 0x1A is rarer
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> short_length(0, 40);
  std::uniform_int_distribution<std::size_t> long_length(4990, 5010);
  for (int round = 0; round < 60; ++round) {
    std::string file;
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 150000)(random);
    while (file.size() < size) {
      const int kind = percent(random);
      const std::size_t length = kind < 3 ? long_length(random) : short_length(random);
      for (std::size_t i = 0; i < length; ++i) {
        file += percent(random) < 80 ? static_cast<char>('a' + percent(random) % 26)
                                     : bytes[pick(random)];
      }
      if (kind >= 3 || percent(random) < 90) file += kind % 7 == 0 ? "\r\n" : "\n";
    }
    if (percent(random) < 10) file.insert(file.size() / 2, 1, '\x1A');
    ASSERT_NO_FATAL_FAILURE(expect_read_line_by_line(file, "round " + std::to_string(round)));
  }
}

// The storage's own promises: LFs behind the text wherever it moves, and no
// write past the room.
TEST(WordListStorage, TheTextKeepsItsLineFeedsBehindItAsItGrowsAndIsCleared) {
  WordList list;
  list.append("chat");
  list.reserve(1 << 20);  // a new block
  ASSERT_EQ(list.text_size(), 5u);
  EXPECT_EQ(std::string(list.data(), 5 + WordList::SLACK),
            "chat" + std::string(1 + WordList::SLACK, '\n'));
  list.clear();
  EXPECT_EQ(list.text_size(), 0u);
  EXPECT_EQ(std::string(list.data(), WordList::SLACK), std::string(WordList::SLACK, '\n'));
  EXPECT_FALSE(list.begin() != list.end());
}

constexpr std::size_t SPARE_TEST_TEXT = std::size_t{3} << 20;  // 4 MiB of huge pages: 1 spare
constexpr std::size_t SPARE_TEST_LENT = std::size_t{48} << 10;

// The spare room lies past the whole room, in the block, each byte handed
// out once, and a text that fills its room leaves it as it was. Blocks in
// small pages (the sanitizers' builds, other systems) have none.
TEST(WordListStorage, TheSpareRoomLiesPastTheRoom) {
  static WordList list;  // its blocks outlive the test, as word_list's do
  list.reserve(SPARE_TEST_TEXT);
  auto* const lent = static_cast<char*>(list.take_spare_room(SPARE_TEST_LENT));
  if (lent == nullptr) GTEST_SKIP() << "no spare room: blocks in small pages here";
  const char* const text = list.data();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lent) % 64, 0u);
  EXPECT_GE(lent, text + SPARE_TEST_TEXT + WordList::SLACK)
      << "the spare room overlaps the text's room";
  std::fill(lent, lent + SPARE_TEST_LENT, '\xAB');
  std::fill(list.room(SPARE_TEST_TEXT), list.data() + SPARE_TEST_TEXT, 'x');
  list.set_text_size(SPARE_TEST_TEXT);
  EXPECT_EQ(std::count(lent, lent + SPARE_TEST_LENT, '\xAB'),
            static_cast<std::ptrdiff_t>(SPARE_TEST_LENT));
  EXPECT_EQ(list.take_spare_room(std::size_t{1} << 20), nullptr) << "more than the block spans";
  auto* const second = static_cast<char*>(list.take_spare_room(4096));
  ASSERT_NE(second, nullptr);
  EXPECT_GE(second, lent + SPARE_TEST_LENT) << "spare room handed out twice";
}

// What the spare room holds lives on when the text moves to another block:
// the block that lent it is kept as long as the list. In a child process
// whose malloc gives every block of 128 KiB and more back to the system as
// it is freed, a read of a block freed would end it.
TEST(WordListStorageDeathTest, TheSpareRoomOutlivesTheTextsMove) {
  EXPECT_EXIT(
      {
        mallopt(M_MMAP_THRESHOLD, 128 << 10);  // a fixed threshold, as at start
        static WordList list;
        list.reserve(SPARE_TEST_TEXT);
        auto* const lent = static_cast<char*>(list.take_spare_room(SPARE_TEST_LENT));
        if (lent == nullptr) std::exit(0);  // no spare room here
        std::fill(lent, lent + SPARE_TEST_LENT, '\xAB');
        list.reserve(SPARE_TEST_TEXT * 3);  // the text moves
        const bool kept = std::count(lent, lent + SPARE_TEST_LENT, '\xAB') ==
                          static_cast<std::ptrdiff_t>(SPARE_TEST_LENT);
        std::exit(kept ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(WordListStorageDeathTest, SettingASizePastTheRoomEndsTheProgram) {
  WordList list;
  list.reserve(100);
  list.set_text_size(100);  // the whole room, with its slack
  EXPECT_DEATH(list.set_text_size(101), "");
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, a read past the slack is caught however large the
// room behind it: the room is poisoned.
TEST(WordListStorageDeathTest, AReadPastTheSlackIsCaughtUnderTheSanitizers) {
  static WordList list;
  list.reserve(4 << 20);
  list.append("chat");
  const volatile char* past = list.data() + list.text_size() + WordList::SLACK;
  EXPECT_DEATH(static_cast<void>(*past), "use-after-poison");
}
#endif

}  // namespace
