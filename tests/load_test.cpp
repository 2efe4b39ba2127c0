// The load routine of src/text/load.h on its own, with no file: each input
// handed over read by read, split in every way that matters, on each
// implementation that this processor runs, must give what the tests'
// reference loader makes of the whole file.
#include "text/load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "reference_load.h"
#include "samples.h"
#include "text/encoding/utf8.h"
#include "text/implementation.h"
#include "word_list.h"

using namespace std::string_literals;

namespace {

struct Loaded {
  long long count = 0;
  std::vector<std::string> words;  // folded
  text::TextForm form = text::TextForm::ISO_8859_1;
};

bool holds_continuation(const char* from, const char* to) {
  return std::any_of(from, to, [](char b) {
    const auto byte = static_cast<unsigned char>(b);
    return byte >= 0x80 && byte <= 0xBF;
  });
}

// Loads `file` through take_read and end_load, its reads ending at `cuts`
// (in order, each read at least one byte, the last one file.size()), behind
// `before`, a text of words already there, as the word list appends them.
// The buffer is just as large as the routine asks for, the bytes of no read
// and TEXT_SLACK + 1 behind the file, so that the sanitizers see any access
// past it. Checks what each call promises on the way: it fills the room
// behind the read with LFs, returns the counted text and the raw bytes left
// pending behind it, never more than was read, and a read of a byte-wise
// list that holds no byte 80-BF is counted as it is, leaving nothing
// pending; once a 0x1A has ended the text, later reads change nothing.
Loaded load_in_reads(const std::string& file, const std::vector<std::size_t>& cuts,
                     const text::Implementation& implementation, const std::string& before = "") {
  std::vector<char> buffer(before.size() + file.size() + text::TEXT_SLACK + 1, '\xA9');
  std::copy(before.begin(), before.end(), buffer.begin());
  char* const text = buffer.data();
  text::Load load = text::start_load(before.size());
  std::size_t end = before.size();  // where the text ends: counted, then pending
  std::size_t read = 0;
  for (const std::size_t cut : cuts) {
    const std::size_t appended = end + (cut - read);
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(read),
              file.begin() + static_cast<std::ptrdiff_t>(cut), buffer.begin() + end);
    read = cut;
    const bool was_ended = load.ended;
    const std::size_t was_counted = load.counted;
    const bool only_counted = load.encoding == text::Encoding::BYTES &&
                              !holds_continuation(text + load.counted, text + appended);
    const std::size_t returned = text::take_read(text, appended, load, implementation);
    EXPECT_LE(returned, appended) << "the text grew past the read";
    EXPECT_EQ(returned, load.counted + load.pending) << "the text ends past its pending bytes";
    EXPECT_LE(load.pending, 3u);
    if (!was_ended) {
      EXPECT_TRUE(std::all_of(text + appended, text + appended + text::TEXT_SLACK, [](char b) {
        return b == '\n';
      })) << "the room behind the read is not all LFs";
    }
    if (was_ended) {
      EXPECT_EQ(returned, was_counted) << "a read after the end of the text changed it";
    } else if (only_counted) {
      EXPECT_EQ(load.pending, 0u) << "a read that was only counted left bytes pending";
      if (!load.ended) {
        EXPECT_EQ(returned, appended) << "a read that was only counted shrank";
      }
    }
    if (load.ended) {
      EXPECT_EQ(load.pending, 0u) << "bytes pending past the end of the text";
    }
    end = returned;
  }
  const std::size_t size = text::end_load(text, load, implementation);
  EXPECT_LE(size + text::TEXT_SLACK, buffer.size());
  EXPECT_TRUE(std::all_of(text + size, text + size + text::TEXT_SLACK, [](char b) {
    return b == '\n';
  })) << "the slack behind the text is not all LFs";
  Loaded loaded{load.lines.count, {}, load.form};
  // The words decoded, as word_list's walk gives them.
  const WordList::Iterator last(text + size, text + size, load.form);
  for (WordList::Iterator word(text, text + size, load.form); word != last; ++word) {
    loaded.words.push_back(fold_word(*word));
  }
  return loaded;
}

std::string cuts_text(const std::vector<std::size_t>& cuts) {
  std::string text = "reads ending at";
  for (const std::size_t cut : cuts) {
    text += ' ';
    text += std::to_string(cut);
  }
  return text;
}

// Loads `file` in the reads that end at `cuts` on every implementation and
// checks it against `expected`, its reference, behind `before` if given,
// and its text's form against the reference's; false at the first
// difference.
bool loads_as(const std::string& file, const ReferenceList& expected,
              const std::vector<std::size_t>& cuts, const std::string& what,
              const std::string& before = "") {
  std::vector<std::string> words;
  if (!before.empty()) words.push_back(fold_word(before.substr(0, before.size() - 1)));
  words.insert(words.end(), expected.words.begin(), expected.words.end());
  for (const text::Implementation* implementation : text::implementations_here()) {
    SCOPED_TRACE(std::string(implementation->name) + ": " + what + ", " + cuts_text(cuts));
    const Loaded loaded = load_in_reads(file, cuts, *implementation, before);
    EXPECT_EQ(loaded.count, expected.count);
    EXPECT_EQ(loaded.words, words);
    EXPECT_EQ(static_cast<int>(loaded.form), static_cast<int>(reference_form(file)));
    if (testing::Test::HasFailure()) return false;
  }
  return true;
}

// Random reads of 1 to 100 bytes, whole blocks of 64 KiB, or a mix, as the
// plan of `kind` (0, 1, 2) says, to the end of a file of `size` bytes.
std::vector<std::size_t> random_cuts(std::mt19937& random, std::size_t size, int kind) {
  std::uniform_int_distribution<std::size_t> small(1, 100);
  std::vector<std::size_t> cuts;
  std::size_t at = 0;
  while (at < size) {
    const bool whole = kind == 1 || (kind == 2 && random() % 4 == 0);
    at = std::min(size, at + (whole ? READ_BLOCK_SIZE : small(random)));
    cuts.push_back(at);
  }
  return cuts;
}

struct SplitCase {
  const char* why;
  std::string file;
};

const std::string LINE_4999(4999, 'x');
// A line of Windows-1252, then more than a stride of ASCII lines: what
// follows is counted once the text is known to hold Windows-1252.
const std::string WINDOWS_1252_SEEN = "c\x9Cur\n" + std::string(70, 'a') + "\n";

// Short inputs, cut by the reads in every way: each is loaded in one read,
// in every split into two reads, and in every split into three, so that the
// split falls in it both in the first read, which tells which the list is,
// and in a later one, and both before and after the first byte 80-BF, from
// which on the list is taken to hold UTF-8.
const SplitCase SHORT_CASES[] = {
    {"a two-byte sequence", "ab\nd\xC3\xA9t\xC3\x89\n"},
    {"the oe ligature, two letters from one character", "ok\nc\xC5\x93ur\n"},
    {"a three-byte sequence", "ab\n5\xE2\x82\xAC\n"},
    {"a four-byte sequence", "ab\nx\xF0\x9F\x98\x80y\n"},
    {"a typographic apostrophe rejects its line", "ok\naujourd\xE2\x80\x99hui\nfin\n"},
    {"the mark EF BB BF inside a line",
     "ok\nab\xEF\xBB\xBF"
     "cd\n"},
    {"the mark EF BB BF at the start of a line",
     "ok\n\xEF\xBB\xBF"
     "cd\n"},
    {"the mark EF BB BF at the start of the file",
     "\xEF\xBB\xBF"
     "ab\ncd\n"},
    {"a continuation first on a line, after ASCII", "ab\n\xA9z\ncd\n"},
    {"continuations alone, ISO 8859-1 guillemets",
     "ok\n\xAB"
     "oui\xBB\n"},
    {"a lead not followed by a continuation", "ab\nc\xC3x\n\xE2\x80y\nz\xC3"},
    {"a lead before a line end", "ab\nc\xC3\n\xA9\n"},
    {"a lead, then a lead and its continuation", "ab\nc\xC3\xC3\xA9\n"},
    {"a decoded character is not decoded again with what follows", "ab\n\xC3\x83\xA9\n"},
    {"a prefix that never becomes well-formed", "ab\n\xE0\x80\xAF\n\xED\xA0\x80\n"},
    {"a sequence cut by the end of the file", "ab\ncd\xF0\x9F\x98"},
    {"a lead last in the file", "ab\ncd\xC3"},
    {"CR LF", "ab\r\ncd\r\n\r\nef\r\n"},
    {"CR LF behind a sequence", "ab\r\n\xC3\xA9\r\n\xC3\r\nz\n"},
    {"a lone CR behind a sequence", "ab\n\xC3\xA9\rzz\nok\n"},
    {"NUL behind a sequence", "ab\n\xC3\xA9\0 .\nok\n"s},
    {"0x1A in ASCII",
     "ab\ncd\x1A"
     "ef\ngh\n"},
    {"0x1A behind a sequence",
     "ab\n\xC3\xA9\x1A"
     "ef\n\xC3\xA9\n"},
    {"0x1A right behind a lead", "ab\nc\xC3\x1A\xA9\n"},
    {"0x1A first",
     "\x1A"
     "ab\n"},
    {"UTF-16 LE units",
     "\xFF\xFE"
     "a\0\xE9\0\n\0S\x01"
     "b\0\r\0\n\0"s},
    {"UTF-16 BE units", "\xFE\xFF\0a\0\xE9\0\n\x01S\0b\0\r\0\n"s},
    {"UTF-16 LE surrogate pairs",
     "\xFF\xFE"
     "a\0\x3D\xD8\x00\xDE"
     "b\0\n\0\x3D\xD8\x00\xDE"s},
    {"UTF-16 BE surrogate pairs", "\xFE\xFF\0a\xD8\x3D\xDE\x00\0b\0\n\xD8\x3D\xDE\x00"s},
    {"UTF-16 lone surrogates",
     "\xFF\xFE\x3D\xD8"
     "a\0\n\0\x00\xDE\n\0\x3D\xD8"s},
    {"UTF-16 an odd last byte",
     "\xFF\xFE"
     "a\0\n\0b"s},
    {"UTF-16 a 0x1A",
     "\xFF\xFE"
     "a\0\n\0b\0\x1A\0c\0\n\0"s},
    {"UTF-16 its mark inside",
     "\xFF\xFE"
     "a\0\xFF\xFE"
     "b\0\n\0"s},
    {"UTF-16 the mark alone", "\xFF\xFE"},
    {"one byte FF, maybe a mark", "\xFF"},
    {"one byte FE, maybe a mark", "\xFE"},
    {"FF and a letter",
     "\xFF"
     "a\n"},
    {"FE then FF: a mark of UTF-16 BE", "\xFE\xFF\0a"s},
    {"FF FE after the first line is two bytes",
     "ab\n\xFF\xFE"
     "c\n"},
    {"FE FF after UTF-8 is two bytes",
     "\xC3\xA9\n\xFE\xFF"
     "c\n"},
    {"one lead", "\xC3"},
    {"one continuation", "\xA9"},
    // Once a line has shown a character of Windows-1252, only a byte 80-BF
    // behind a lead or one whose character changes its line goes the slow
    // way.
    {"after Windows-1252, its apostrophe rejects a line", "c\x9Cur\naujourd\x92hui\nfin\n"},
    {"after Windows-1252, a sequence makes the list UTF-8", "c\x9Cur\nd\xC3\xA9j\xC3\xA0\n"},
    {"after Windows-1252, a lead, then a continuation first on a line",
     "c\x9Cur\nab\xC3\n\xA9\nz\n"},
    {"after Windows-1252, a lead of three bytes and one continuation", "c\x9Cur\n\xE9\xA9\nok\n"},
    {"after Windows-1252, its letters, guillemets and accents stand as they are",
     "\x8C\n\x8A\x9C\x9E\x9F\xE9\n\xAB"
     "oui\xBB\n\x85\n"},
    {"after Windows-1252, a CR LF and a lone CR", "\x9C\r\nab\x9C\rcd\r\nef\r\n"},
};

TEST(LoadRoutine, ShortInputsLoadAsTheReferenceInAnySplit) {
  for (const SplitCase& c : SHORT_CASES) {
    const ReferenceList expected = reference_load(c.file);
    const std::size_t size = c.file.size();
    ASSERT_TRUE(loads_as(c.file, expected, {size}, c.why));
    for (std::size_t i = 1; i < size; ++i) {
      ASSERT_TRUE(loads_as(c.file, expected, {i, size}, c.why));
      for (std::size_t j = i + 1; j < size; ++j) {
        ASSERT_TRUE(loads_as(c.file, expected, {i, j, size}, c.why));
      }
    }
  }
}

// The same behind words already in the text, which the load leaves as they
// are: the last of them ends in a byte that leads a UTF-8 sequence.
TEST(LoadRoutine, ShortInputsLoadBehindWordsAlreadyThere) {
  const std::string before = "D\xC9j\xE0\n";
  for (const SplitCase& c : SHORT_CASES) {
    const ReferenceList expected = reference_load(c.file);
    const std::size_t size = c.file.size();
    ASSERT_TRUE(loads_as(c.file, expected, {size}, c.why, before));
    for (std::size_t i = 1; i < size; ++i) {
      ASSERT_TRUE(loads_as(c.file, expected, {i, size}, c.why, before));
    }
  }
}

// Longer inputs: lines about as long as the longest stored one, split into
// two reads at every byte near one that is not an x (line ends, CRs,
// sequences), and into random reads with a fixed seed.
const SplitCase LONG_CASES[] = {
    {"a line of 4999 bytes and CR LF is stored", "ok\n" + LINE_4999 + "\r\nfin\n"},
    {"a line of 5000 bytes and CR LF is counted, not stored", "ok\n" + LINE_4999 + "x\r\nfin\n"},
    {"a line of 4999 bytes whose last is a decoded sequence",
     "ok\n" + LINE_4999.substr(1) + "\xC3\xA9\nfin\n"},
    {"a line of 5000 bytes that decodes to 4999", LINE_4999.substr(1) + "\xC3\xA9\xC3\xA9\n"},
    {"a line far longer than 4999 bytes with sequences in it",
     "ok\n" + LINE_4999 + "\xC3\xA9" + LINE_4999 + "\xE2\x80\x99" + LINE_4999 + "\nfin\n"},
    {"a line of 2500 oe ligatures reads as 5000 bytes: counted, not stored",
     WINDOWS_1252_SEEN + std::string(2500, '\x9C') + "\nfin\n"},
    {"a line of 2499 oe ligatures and a letter reads as 4999 bytes: stored",
     WINDOWS_1252_SEEN + std::string(2499, '\x9C') + "x\r\nfin\n"},
    {"a last line of 2500 oe ligatures with no LF: counted, not stored",
     WINDOWS_1252_SEEN + std::string(2500, '\x9C')},
    {"a line of 4999 UTF-16 units", "\xFF\xFE" +
                                        [] {
                                          std::string units;
                                          for (int i = 0; i < 4999; ++i) units += "\xE9\0"s;
                                          return units + "\r\0\n\0o\0k\0"s;
                                        }()},
};

TEST(LoadRoutine, LongLinesLoadAsTheReferenceInAnySplit) {
  std::mt19937 random(4999);
  for (const SplitCase& c : LONG_CASES) {
    const ReferenceList expected = reference_load(c.file);
    const std::size_t size = c.file.size();
    for (std::size_t i = 1; i < size; ++i) {
      const std::size_t from = i < 70 ? 0 : i - 70;
      const std::size_t to = std::min(size, i + 70);
      if (c.file.find_first_not_of('x', from) >= to) continue;
      ASSERT_TRUE(loads_as(c.file, expected, {i, size}, c.why));
    }
    for (int round = 0; round < 30; ++round) {
      ASSERT_TRUE(loads_as(c.file, expected, random_cuts(random, size, round % 3), c.why));
    }
  }
}

// A list read byte by byte leaves nothing pending, since its bytes stay as
// they stand: here a lead that ends the first read, which the next read
// does not continue.
TEST(LoadRoutine, AReadOnlyCountedLeavesNothingPending) {
  for (const text::Implementation* implementation : text::implementations_here()) {
    const std::string first = "ab\n\xC3";
    const std::string second = "x\nyz";
    std::vector<char> buffer(first.size() + second.size() + text::TEXT_SLACK + 1);
    std::copy(first.begin(), first.end(), buffer.begin());
    text::Load load = text::start_load(0);
    const std::size_t end = text::take_read(buffer.data(), first.size(), load, *implementation);
    EXPECT_EQ(end, first.size()) << implementation->name;
    EXPECT_EQ(load.pending, 0u) << implementation->name << ": the lead is counted";
    std::copy(second.begin(), second.end(), buffer.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t appended = end + second.size();
    EXPECT_EQ(text::take_read(buffer.data(), appended, load, *implementation), appended)
        << implementation->name;
    EXPECT_EQ(load.pending, 0u) << implementation->name;
    EXPECT_EQ(load.counted, appended) << implementation->name;
    const std::size_t size = text::end_load(buffer.data(), load, *implementation);
    EXPECT_EQ(load.lines.count, 3) << implementation->name;
    EXPECT_EQ(std::string(buffer.data(), size).substr(0, 3), "ab\n") << implementation->name;
    EXPECT_EQ(std::string(buffer.data() + 3, 3), "\xC3x\n") << implementation->name;
  }
}

// A 0x1A ends the text in the read where it stands, the first one, a later
// one before any byte 80-BF or one that holds UTF-8: load.ended is set,
// the text ends there, and nothing behind it is counted, in that read or
// in any later one.
TEST(LoadRoutine, A0x1AEndsTheTextInAnyKindOfRead) {
  const struct {
    const char* why;
    std::vector<std::string> reads;
    long long count;
  } cases[] = {
      {"in the first read",
       {"ab\ncd\x1A"
        "ef\ngh\n",
        "ij\n"},
       2},
      {"in a later read that is counted",
       {"ab\n",
        "cd\n\x1A"
        "ef\n",
        "gh\n"},
       2},
      {"in a later read that holds UTF-8",
       {"ab\n",
        "c\xC3\xA9\x1A"
        "ef\n\xC3\xA9",
        "gh\n"},
       2},
      {"first in a later read",
       {"ab\n",
        "\x1A"
        "ef\n"},
       1},
      {"in UTF-16",
       {"\xFF\xFE"
        "a\0\n\0"s,
        "b\0\x1A\0c\0\n\0"s},
       2},
  };
  for (const text::Implementation* implementation : text::implementations_here()) {
    for (const auto& c : cases) {
      std::string file;
      for (const std::string& read : c.reads) file += read;
      std::vector<char> buffer(file.size() + text::TEXT_SLACK + 1);
      text::Load load = text::start_load(0);
      std::size_t end = 0;
      std::size_t ended_at = 0;
      for (const std::string& read : c.reads) {
        std::copy(read.begin(), read.end(), buffer.begin() + static_cast<std::ptrdiff_t>(end));
        const bool was_ended = load.ended;
        end = text::take_read(buffer.data(), end + read.size(), load, *implementation);
        if (!was_ended && load.ended) ended_at = end;
        if (was_ended) {
          EXPECT_EQ(end, ended_at) << implementation->name << ": " << c.why;
        }
      }
      EXPECT_TRUE(load.ended) << implementation->name << ": " << c.why;
      EXPECT_EQ(load.counted, end) << implementation->name << ": " << c.why;
      EXPECT_EQ(load.pending, 0u) << implementation->name << ": " << c.why;
      const std::size_t size = text::end_load(buffer.data(), load, *implementation);
      EXPECT_EQ(load.lines.count, c.count) << implementation->name << ": " << c.why;
      EXPECT_EQ(std::string(buffer.data(), size).find('\x1A'), std::string::npos)
          << implementation->name << ": " << c.why;
      EXPECT_EQ(load.lines.count, reference_load(file).count) << c.why;
    }
  }
}

// Random lists of every kind of byte that matters, in UTF-8, ISO 8859-1 or
// both, and now and then in UTF-16, of up to a few hundred KiB, read in
// random plans of reads on every implementation.
TEST(LoadRoutine, RandomListsInRandomReadsLoadAsTheReference) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(TEXT_PIECES) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 24; ++round) {
    const std::size_t size =
        std::uniform_int_distribution<std::size_t>(0, round % 4 == 0 ? 400000 : 100000)(random);
    std::string file;
    while (file.size() < size) {
      const int kind = percent(random);
      if (kind < 60) {
        file += static_cast<char>('a' + percent(random) % 26);
      } else if (kind < 99) {
        file += TEXT_PIECES[piece(random)];
      } else if (percent(random) < 3) {
        file += '\x1A';
      } else {
        file += std::string(static_cast<std::size_t>(4990 + percent(random) % 20), 'y') + "\n";
      }
    }
    if (round % 6 == 5) {  // UTF-16 of either order, from the bytes as units
      const bool big_endian = round % 12 == 11;
      std::string units = big_endian ? "\xFE\xFF" : "\xFF\xFE";
      for (std::size_t i = 0; i < file.size(); i += 2) {
        const char high = random() % 50 == 0 ? '\xD8' : random() % 50 == 0 ? '\xDC' : '\0';
        units += big_endian ? std::string{high, file[i]} : std::string{file[i], high};
      }
      if (round % 12 == 5) units += 'z';  // an odd last byte
      file = units;
    }
    const ReferenceList expected = reference_load(file);
    for (int kind = 0; kind < 3; ++kind) {
      ASSERT_TRUE(loads_as(file, expected, random_cuts(random, file.size(), kind),
                           "round " + std::to_string(round)));
    }
  }
}

// Random lists read byte by byte whose first line shows a character of
// Windows-1252 (0x9C): its other bytes 80-9F, bytes from A0 on, CR LF, blanks
// and apostrophes, and lines that read as about 5000 bytes, in random reads
// on every implementation. In some rounds no byte leads a sequence, so the
// whole list stays Windows-1252; in the others a rare one may come
// anywhere.
TEST(LoadRoutine, RandomWindows1252ListsInRandomReadsLoadAsTheReference) {
  std::mt19937 random(1252);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> high(0x80, 0xFF);
  for (int round = 0; round < 18; ++round) {
    const bool leads = round % 3 != 0;
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 100000)(random);
    std::string file = "c\x9Cur\n";
    while (file.size() < size) {
      const int kind = percent(random);
      if (kind < 60) {
        file += static_cast<char>('a' + percent(random) % 26);
      } else if (kind < 85) {
        // Leads rare, so that the first sequence comes after some reads.
        int b = high(random);
        while (text::utf8::LEAD_RULES[static_cast<unsigned char>(b)].length != 0 &&
               (!leads || percent(random) >= 2)) {
          b = high(random);
        }
        file += static_cast<char>(b);
      } else if (kind < 97) {
        file += round % 2 == 0 ? "\n" : "\r\n";
      } else if (kind < 99) {
        file += percent(random) < 50 ? ' ' : '\'';
      } else if (percent(random) < 10) {
        file += std::string(static_cast<std::size_t>(2495 + percent(random) % 10), '\x9C') + "\n";
      }
    }
    const ReferenceList expected = reference_load(file);
    for (int kind = 0; kind < 3; ++kind) {
      ASSERT_TRUE(loads_as(file, expected, random_cuts(random, file.size(), kind),
                           "round " + std::to_string(round)));
    }
  }
}

}  // namespace
