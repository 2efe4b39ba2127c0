// The encoding of a list is told once, from its first two bytes: FF FE or
// FE FF anywhere else is two bytes of a list read byte by byte, also at the
// start of a later read, from a file or from a pipe.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "reference_load.h"
#include "temp_dir.h"
#include "word_list.h"

namespace {

struct Loaded {
  long long count;
  std::vector<std::string> words;  // folded
};

Loaded loaded_from(long long count) {
  Loaded loaded{count, {}};
  for (const Word word : word_list) loaded.words.push_back(fold_word(word));
  return loaded;
}

// Lines of `word` up to exactly `size` bytes, the last one padded with x.
std::string lines_of_exactly(const std::string& word, std::size_t size) {
  std::string lines;
  while (lines.size() + 2 * (word.size() + 1) <= size) lines += word + '\n';
  lines += std::string(size - lines.size() - 1, 'x') + '\n';
  return lines;
}

class EncodingOnce : public ::testing::Test {
 protected:
  void SetUp() override { word_list.clear(); }
  void TearDown() override { word_list.clear(); }

  Loaded load_file(const std::string& bytes) {
    write_file(dir_ / "liste.txt", bytes);
    std::FILE* marks = std::tmpfile();
    const long long count = load_word_list((dir_ / "liste.txt").string().c_str(), marks);
    std::fclose(marks);
    return loaded_from(count);
  }

  // Loads from a pipe that brings each of `writes` once the loader has read
  // all that came before, in one read, as it asks for a whole block.
  static Loaded load_pipe(const std::vector<std::string>& writes) {
    int ends[2];
    if (pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    std::thread writer([&] {
      for (const std::string& bytes : writes) {
        int unread = 0;
        while (ioctl(ends[1], FIONREAD, &unread) == 0 && unread > 0) std::this_thread::yield();
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      }
      close(ends[1]);
    });
    std::FILE* list = fdopen(ends[0], "rb");
    std::FILE* marks = std::tmpfile();
    const long long count = load_word_list(list, marks);
    writer.join();
    std::fclose(marks);
    std::fclose(list);
    return loaded_from(count);
  }

  TempDir dir_;
};

// A list's first read and what comes after it, which starts with a UTF-16
// mark.
struct SecondReadCase {
  const char* why;
  std::string word;  // the lines of the first read
  std::string rest;
};

const SecondReadCase SECOND_READ_CASES[] = {
    {"FF FE after ISO 8859-1", "caf\xE9",
     "\xFF\xFE"
     "abc\nok\n"},
    {"FE FF after ISO 8859-1", "caf\xE9",
     "\xFE\xFF"
     "abc\nok\n"},
    {"FF FE after UTF-8", "caf\xC3\xA9",
     "\xFF\xFE"
     "abc\nok\n"},
    {"FE FF after UTF-8, a line of the mark alone", "caf\xC3\xA9", "\xFE\xFF\nok\n"},
};

// The first read of a file is a whole block: the mark starts the second.
TEST_F(EncodingOnce, AMarkAtTheStartOfAFilesSecondReadIsTwoBytes) {
  for (const SecondReadCase& c : SECOND_READ_CASES) {
    word_list.clear();
    const std::string file = lines_of_exactly(c.word, READ_BLOCK_SIZE) + c.rest;
    const ReferenceList expected = reference_load(file);
    const Loaded loaded = load_file(file);
    EXPECT_EQ(loaded.count, expected.count) << c.why;
    EXPECT_EQ(loaded.words, expected.words) << c.why;
  }
}

TEST_F(EncodingOnce, AMarkAtTheStartOfAPipesSecondWriteIsTwoBytes) {
  for (const SecondReadCase& c : SECOND_READ_CASES) {
    word_list.clear();
    const std::string first = c.word + "\nab\n";
    const ReferenceList expected = reference_load(first + c.rest);
    const Loaded loaded = load_pipe({first, c.rest});
    EXPECT_EQ(loaded.count, expected.count) << c.why;
    EXPECT_EQ(loaded.words, expected.words) << c.why;
  }
}

}  // namespace
