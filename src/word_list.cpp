// Implementation details: the list is read in binary mode straight into the
// block that keeps the words, READ_BLOCK_SIZE bytes at a time (or, from a
// pipe or a FIFO, what has come), right behind what is already decoded. Each
// read is decoded in place into ISO 8859-1 (UTF-16 with its mark, UTF-8
// sequences; a character cut by the read's end waits for the next read), so
// that the decoded text never takes more room than the file, and is then
// handed to the loader's routine of src/text, which counts its lines and
// settles the rare lines that need it; the marks that the read's lines are
// due then go out in one write. Nothing is folded here: the search folds
// the words it finds.
// The text-mode rules (CR LF ends a line like LF, a lone CR stays, the first
// 0x1A ends the text) are applied there, so that a list reads alike
// everywhere. Nothing is copied out and no table is kept beside the text.
//
// This file holds the storage and the reading of the file; the byte rules
// and the entry rules are in src/text/byte_rules.h and src/text/entry.h.
#include "word_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "text/byte_rules.h"
#include "text/implementation.h"

#ifdef MOTS_HUGE_PAGES
#include <sys/mman.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

WordList word_list;

namespace {

// Blocks of half a megabyte and more are asked for in 2 MiB huge pages where
// the system has them: a list touches every page of its block once, and one
// fault per huge page instead of 512 saves a good part of a whole run's time.
void* allocate_block(std::size_t size) {
#ifdef MOTS_HUGE_PAGES
  constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
  if (size >= HUGE_PAGE / 4) {
    const std::size_t rounded = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* block = std::aligned_alloc(HUGE_PAGE, rounded);
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
  }
#endif
  return std::malloc(size);
}

}  // namespace

void WordList::Iterator::find_word() {
  while (at_ != end_ && byte_rules::is_separator(static_cast<unsigned char>(*at_))) ++at_;
  length_ = 0;
  while (at_ + length_ != end_ &&
         !byte_rules::is_separator(static_cast<unsigned char>(at_[length_]))) {
    ++length_;
  }
}

std::string fold_word(Word word) {
  std::string folded(word);
  byte_rules::fold_bytes(folded.data(), folded.size());
  return folded;
}

WordList::~WordList() { std::free(text_); }

void WordList::reserve(std::size_t bytes) {
  const std::size_t needed = bytes + SLACK;
  if (needed <= capacity_) return;
  void* grown = allocate_block(needed);
  if (grown == nullptr) throw std::bad_alloc();
  if (size_ != 0) std::memcpy(grown, text_, size_);
  std::free(text_);
  text_ = static_cast<char*>(grown);
  capacity_ = needed;
}

char* WordList::room(std::size_t count) {
  if (capacity_ < size_ + count + SLACK) reserve(std::max(size_ + count, capacity_ * 2));
  return text_ + size_;
}

void WordList::set_text_size(std::size_t size) {
  size_ = size;
  std::memset(text_ + size_, '\n', SLACK);
}

void WordList::append(Word word) {
  char* const at = room(word.size() + 1);
  std::memcpy(at, word.data(), word.size());
  at[word.size()] = '\n';
  set_text_size(size_ + word.size() + 1);
}

int normalize_entry(char* entry, std::size_t length, std::size_t& word_length) {
  if (text::find_word(entry, length, word_length) != 0) return 1;
  byte_rules::fold_bytes(entry, word_length);
  return 0;
}

namespace {

// The size of a regular file, or 0 when it is not known: a pipe or a FIFO.
// A directory, which some systems let fopen open, has no size that counts.
std::size_t known_size(std::FILE* file) {
#ifndef _WIN32
  struct stat status;
  const int fd = fileno(file);
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return 0;
  return static_cast<std::size_t>(status.st_size);
#else
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::rewind(file);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
#endif
}

// Whether a regular file starts with a UTF-16 byte order mark, which it
// leaves unread.
bool starts_with_utf16_mark(std::FILE* file) {
  unsigned char mark[2] = {0, 0};
#ifndef _WIN32
  if (pread(fileno(file), mark, 2, 0) != 2) return false;
#else
  const bool read = std::fread(mark, 1, 2, file) == 2;
  std::rewind(file);
  if (!read) return false;
#endif
  return (mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF);
}

// Room for what a file of known size decodes to, and a little more for the
// read that finds its end, so that the list is read with no copy: the whole
// of it, or half of it in UTF-16, whose characters of French take one byte
// for two (a list that decodes to more grows its room). A pipe or a FIFO
// grows its room as it comes.
void reserve_for_file(std::FILE* file) {
  std::size_t size = known_size(file);
  if (size != 0 && starts_with_utf16_mark(file)) size /= 2;
  word_list.reserve(word_list.text_size() + (size != 0 ? size + 4096 : 4 * READ_BLOCK_SIZE));
}

// Reads up to `size` bytes of the list: a block of a regular file, or, from a
// pipe or a FIFO, the lines that have come so far, so that each one gets its
// mark as it comes rather than once a whole block is there. Returns the
// number of bytes, 0 at the end of the file, -1 when the read fails.
std::ptrdiff_t read_some(std::FILE* list, char* out, std::size_t size) {
#ifndef _WIN32
  // Straight from the descriptor, which nothing has read from through the
  // stream: stdio's fread would wait for the whole block.
  if (const int fd = fileno(list); fd >= 0) {
    ssize_t got;
    do {
      got = read(fd, out, size);
    } while (got < 0 && errno == EINTR);
    return got;
  }
#endif
  const std::size_t got = std::fread(out, 1, size, list);
  return got == 0 && std::ferror(list) ? -1 : static_cast<std::ptrdiff_t>(got);
}

// Writes the marks that `lines` lines are due, one for the 1st line and
// every PROGRESS_EVERY after, beyond the `written` ones, in one write: on a
// terminal, each write is a system call.
void write_due_marks(long long lines, long long& written, std::FILE* marks) {
  static constexpr char DOTS[] =
      "................................................................"
      "................................................................";
  const long long due = (lines + PROGRESS_EVERY - 1) / PROGRESS_EVERY;
  while (written < due) {
    const auto now = static_cast<std::size_t>(std::min<long long>(due - written, sizeof DOTS - 1));
    std::fwrite(DOTS, 1, now, marks);
    written += static_cast<long long>(now);
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

long long load_word_list() { return load_word_list(LIST_FILE_NAME, stdout); }

long long load_word_list(const char* path, std::FILE* marks) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return -1;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // blocks go straight to ours
  return load_word_list(file.get(), marks);
}

long long load_word_list(std::FILE* list, std::FILE* marks) {
  reserve_for_file(list);
  const text::Implementation& implementation = text::implementation();
  text::Decoder decoder;
  text::LineState state;
  // The text is counted up to `done`: decoded, or taken as it is where it
  // holds no byte 80-BF; the bytes behind are as read. The decoder wrote up
  // to `decoded`, and what it wrote is never decoded again.
  std::size_t done = word_list.text_size();
  std::size_t decoded = done;
  state.line_start = done;
  long long marks_written = 0;
  // Decodes [from, to) and counts its lines; the raw bytes of a character
  // cut by `to` wait behind, uncounted, for the next read.
  const auto decode_and_count = [&](std::size_t from, std::size_t to, bool at_end) {
    decoded = implementation.decode_text(word_list.data(), from, to, at_end, decoder);
    done = decoded;
    word_list.set_text_size(decoded + decoder.pending);
    return implementation.count_lines(word_list.data(), from, decoded, state);
  };
  for (bool at_start = true, at_end = false; !at_end; at_start = false) {
    // The room grows only for a list that outgrows its reserve.
    const std::size_t want = std::min(READ_BLOCK_SIZE, word_list.room_left());
    const std::size_t asked = want != 0 ? want : READ_BLOCK_SIZE;
    const std::ptrdiff_t got = read_some(list, word_list.room(asked), asked);
    // A file that can't be read at all (a directory) counts as missing; a
    // read that fails later ends the list there, like its end.
    if (got < 0 && at_start) return -1;
    at_end = got <= 0;
    if (at_end && decoder.pending == 0) break;
    const std::size_t to = word_list.text_size() + (at_end ? 0 : static_cast<std::size_t>(got));
    text::Counted counted;
    if (decoder.encoding != text::Encoding::BYTES || at_end) {
      // UTF-16, the first read, which tells which the list is, and what a
      // last read left pending are decoded whole.
      counted = decode_and_count(done, to, at_end);
    } else {
      // Any other read is counted as it is up to its first byte 80-BF, which
      // only a UTF-8 sequence may need (none in an ISO 8859-1 list), and
      // decoded from the byte before it on, the lead of a sequence if there
      // is one (the bytes between a lead and its first byte 80-BF are none),
      // in the same line, and not before what the decoder wrote.
      word_list.set_text_size(to);
      state.watch_continuations = true;
      counted = implementation.count_lines(word_list.data(), done, to, state);
      state.watch_continuations = false;
      done = to;
      if (counted.stop == text::Stop::CONTINUATION) {
        const std::size_t lead = counted.at != 0 ? counted.at - 1 : 0;
        counted = decode_and_count(std::max({lead, state.line_start, decoded}), to, false);
      }
    }
    // The marks of what this read brought, which is what has come of a FIFO.
    write_due_marks(state.count, marks_written, marks);
    if (counted.stop == text::Stop::END_OF_TEXT) {
      done = counted.at;
      break;
    }
  }
  word_list.set_text_size(done);
  word_list.set_text_size(text::end_last_line(word_list.data(), done, state));
  write_due_marks(state.count, marks_written, marks);
  return state.count;
}
