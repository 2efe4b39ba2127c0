// The list file as the loader reads it (src/list_file.h), on its own: the
// size it gives the loader to make room for, the reads, and the look at the
// first two bytes for a UTF-16 mark.
#include "list_file.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "word_list.h"

using namespace std::string_literals;

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A pipe whose reading end is a stream with no buffer, as a FIFO given as
// the list opens.
class Pipe {
 public:
  Pipe() {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("no pipe");
    read_end_.reset(fdopen(ends[0], "rb"));
    std::setvbuf(read_end_.get(), nullptr, _IONBF, 0);  // as list_file::open leaves a file
    write_end_ = ends[1];
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() { close_writing(); }

  std::FILE* stream() const { return read_end_.get(); }
  // Waits until the pipe holds nothing unread.
  void wait_until_read() const {
    int unread = 0;
    while (ioctl(write_end_, FIONREAD, &unread) == 0 && unread > 0) std::this_thread::yield();
  }
  void write_bytes(const std::string& bytes) const {
    ASSERT_EQ(write(write_end_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writing() {
    if (write_end_ >= 0) close(write_end_);
    write_end_ = -1;
  }

 private:
  File read_end_;
  int write_end_ = -1;
};

class ListFile : public ::testing::Test {
 protected:
  // The file `bytes` written at a fresh path and opened as the loader opens it.
  File opened(const std::string& bytes) {
    const std::filesystem::path path = dir_ / ("list" + std::to_string(files_++));
    write_file(path, bytes);
    return File(list_file::open(path.string().c_str()));
  }

  // What read_some gives of `file` up to its end, `block` bytes asked a read:
  // the bytes, and how many each read gave.
  static std::string read_to_end(std::FILE* file, std::size_t block,
                                 std::vector<std::ptrdiff_t>& sizes) {
    std::string bytes;
    std::vector<char> buffer(block);
    for (;;) {
      const std::ptrdiff_t got = list_file::read_some(file, buffer.data(), block);
      sizes.push_back(got);
      if (got <= 0) return bytes;
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }

  TempDir dir_;
  int files_ = 0;
};

// Three whole blocks and a part, every byte value among them.
std::string blocks_and_a_part() {
  std::string bytes(3 * READ_BLOCK_SIZE + 123, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

TEST_F(ListFile, AMissingFileDoesNotOpen) {
  EXPECT_EQ(list_file::open((dir_ / "absent").string().c_str()), nullptr);
}

TEST_F(ListFile, ARegularFileHasItsSize) {
  for (const std::string& bytes : {""s, "a"s, "\xFF\xFE"s, blocks_and_a_part()}) {
    const File file = opened(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(list_file::known_size(file.get()), bytes.size());
  }
}

// Bytes waiting in it or not, a pipe has no size that tells what will come.
TEST_F(ListFile, APipeHasNoKnownSize) {
  Pipe pipe;
  EXPECT_EQ(list_file::known_size(pipe.stream()), 0u);
  pipe.write_bytes("chat\nchien\n");
  EXPECT_EQ(list_file::known_size(pipe.stream()), 0u);
}

// A directory opens on this system, and its size (a block, on most file
// systems) is none that a list has; its reads fail.
TEST_F(ListFile, ADirectoryThatOpensHasNoKnownSizeAndFailsToRead) {
  const File directory(list_file::open(dir_.path().string().c_str()));
  if (directory == nullptr) GTEST_SKIP() << "this system does not open a directory as a file";
  EXPECT_EQ(list_file::known_size(directory.get()), 0u);
  char byte;
  EXPECT_EQ(list_file::read_some(directory.get(), &byte, 1), -1);
}

// A regular file comes in whole blocks, and the rest last; a stream without
// a descriptor of its own (as on Windows, where the list is read through
// stdio) alike.
TEST_F(ListFile, AFileIsReadInWholeBlocks) {
  const std::string bytes = blocks_and_a_part();
  const std::vector<std::ptrdiff_t> blocks = {READ_BLOCK_SIZE, READ_BLOCK_SIZE, READ_BLOCK_SIZE,
                                              123, 0};
  {
    const File file = opened(bytes);
    std::vector<std::ptrdiff_t> sizes;
    EXPECT_EQ(read_to_end(file.get(), READ_BLOCK_SIZE, sizes), bytes);
    EXPECT_EQ(sizes, blocks) << "a regular file";
  }
  std::string copy = bytes;
  const File stream(fmemopen(copy.data(), copy.size(), "rb"));
  ASSERT_NE(stream, nullptr);
  std::vector<std::ptrdiff_t> sizes;
  EXPECT_EQ(read_to_end(stream.get(), READ_BLOCK_SIZE, sizes), bytes);
  EXPECT_EQ(sizes, blocks) << "a stream without a descriptor";
}

// From a pipe, a read gives what has come, without waiting for a whole
// block, and no more than it asks for; 0 once the writer has closed it.
// Each write comes once the reads have taken all before it, so that a read
// that waited for more would take several writes, and never hangs.
TEST_F(ListFile, APipeIsReadAsItsBytesCome) {
  Pipe pipe;
  std::thread writer([&] {
    for (const std::string write : {"ab\n", "cd\xC3\xA9\n", "fin"}) {
      pipe.wait_until_read();
      pipe.write_bytes(write);
    }
    pipe.wait_until_read();
    pipe.close_writing();
  });
  std::vector<char> buffer(READ_BLOCK_SIZE);
  std::vector<std::string> reads;
  for (const std::size_t asked :
       {READ_BLOCK_SIZE, std::size_t{2}, READ_BLOCK_SIZE, READ_BLOCK_SIZE, READ_BLOCK_SIZE}) {
    const std::ptrdiff_t got = list_file::read_some(pipe.stream(), buffer.data(), asked);
    reads.push_back(got < 0 ? "(a failed read)"
                            : std::string(buffer.data(), static_cast<std::size_t>(got)));
  }
  writer.join();
  EXPECT_EQ(reads, (std::vector<std::string>{"ab\n", "cd", "\xC3\xA9\n", "fin", ""}));
}

// A signal that comes while a read waits for a pipe's bytes does not end
// the list: the read is made again.
TEST_F(ListFile, AReadThatASignalInterruptsIsMadeAgain) {
  struct sigaction handler = {};
  handler.sa_handler = [](int) {};
  handler.sa_flags = 0;  // no SA_RESTART: the read itself fails with EINTR
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGUSR1, &handler, &before), 0);
  Pipe pipe;
  const pthread_t reader = pthread_self();
  std::thread writer([&] {
    // While the reader waits, as it does well within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.write_bytes("ok\n");
  });
  char buffer[16];
  const std::ptrdiff_t got = list_file::read_some(pipe.stream(), buffer, sizeof buffer);
  writer.join();
  sigaction(SIGUSR1, &before, nullptr);
  ASSERT_EQ(got, 3);
  EXPECT_EQ(std::string(buffer, 3), "ok\n");
}

// The mark is the first two bytes, FF FE or FE FF, and nothing else; the
// look leaves the file unread, so that the loader reads it from its first
// byte.
TEST_F(ListFile, TellsAUtf16MarkAndLeavesTheFileUnread) {
  const struct {
    const char* why;
    std::string bytes;
    bool mark;
  } cases[] = {
      {"FF FE, little-endian",
       "\xFF\xFE"
       "a\0\n\0"s,
       true},
      {"FE FF, big-endian", "\xFE\xFF\0a\0\n"s, true},
      {"the mark alone", "\xFF\xFE", true},
      {"one byte FF", "\xFF", false},
      {"one byte FE", "\xFE", false},
      {"an empty file", "", false},
      {"the UTF-8 mark EF BB BF",
       "\xEF\xBB\xBF"
       "abc\n",
       false},
      {"FE FE",
       "\xFE\xFE"
       "ab",
       false},
      {"FF FF",
       "\xFF\xFF"
       "ab",
       false},
      {"a mark behind the first byte", "a\xFF\xFE", false},
  };
  for (const auto& c : cases) {
    const File file = opened(c.bytes);
    ASSERT_NE(file, nullptr) << c.why;
    EXPECT_EQ(list_file::starts_with_utf16_mark(file.get()), c.mark) << c.why;
    std::vector<std::ptrdiff_t> sizes;
    EXPECT_EQ(read_to_end(file.get(), READ_BLOCK_SIZE, sizes), c.bytes)
        << c.why << ": the look read part of the file";
  }
}

}  // namespace
