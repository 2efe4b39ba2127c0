// Implementation details: the list file is read in binary mode, in blocks, and
// the text-mode rules (CR LF ends a line like LF, a lone CR stays, the first
// 0x1A ends the text) are applied here, so that a list reads alike everywhere.
// The complete lines of each block are folded straight into word_list's tail.
// Runs of small letters a to z, the bulk of any French list, are checked and
// copied eight bytes at a time; other bytes go through the folding table, and
// the rare bytes that end or reject an entry (NUL, CR, blank, apostrophe,
// period, exclamation mark) hand the rest of the line to normalize_entry.
// A line that runs past the block is carried to the front of the buffer, or,
// once it is too long to be stored, skipped to its end and counted once.
//
// store_lines is performance-critical: please benchmark any change to it.
#include "word_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

WordList word_list;

WordList::~WordList() { std::free(bytes_); }

void WordList::reserve(std::size_t bytes, std::size_t count) {
  if (bytes > capacity_) {
    // realloc, unlike a new block and a copy, can move a large block's pages
    // without copying them, and pages never written cost no memory.
    void* grown = std::realloc(bytes_, bytes);
    if (grown == nullptr) throw std::bad_alloc();
    bytes_ = static_cast<char*>(grown);
    capacity_ = bytes;
  }
  lengths_.reserve(count);
}

char* WordList::reserve_tail(std::size_t count) {
  if (capacity_ - used_ < count) reserve(std::max(used_ + count, capacity_ * 2), 0);
  return bytes_ + used_;
}

void WordList::append(Word word) {
  std::memcpy(reserve_tail(word.size()), word.data(), word.size());
  commit(word.size());
}

void WordList::clear() {
  used_ = 0;
  lengths_.clear();
}

namespace {

constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;
// An unfinished line is carried over while it may still be stored: its bytes
// and the CR of a CR LF that the next block completes.
constexpr std::size_t MAX_CARRIED = MAX_WORD_LENGTH + 1;
// Eight-byte loads and stores may run this far past the last line.
constexpr std::size_t SLACK = 8;
constexpr char END_OF_TEXT = 0x1A;

// Each byte's folded form, or 0 for the bytes that end (NUL, CR, LF) or
// reject (blank, apostrophe, period, exclamation mark) an entry.
constexpr std::array<unsigned char, 256> make_folding_table() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<unsigned char>(b + 0x20);
  constexpr std::pair<unsigned char, char> ACCENTED[] = {
      {0xE7, 'c'}, {0xE0, 'a'}, {0xE2, 'a'}, {0xE4, 'a'}, {0xE9, 'e'},
      {0xEB, 'e'}, {0xE8, 'e'}, {0xEA, 'e'}, {0xEE, 'i'}, {0xEF, 'i'},
      {0xF4, 'o'}, {0xF6, 'o'}, {0xF3, 'o'}, {0xFB, 'u'}, {0xFC, 'u'}};
  for (auto [accented, base] : ACCENTED) table[accented] = base;
  for (unsigned char b : {'\0', '\r', '\n', ' ', '\'', '.', '!'}) table[b] = 0;
  return table;
}
constexpr std::array<unsigned char, 256> FOLDED = make_folding_table();

constexpr bool is_rejecting(unsigned char b) {
  return b == ' ' || b == '\'' || b == '.' || b == '!';
}

// Bit 7 of each byte of `x` that is not a small letter a to z.
constexpr std::uint64_t other_than_small_letters(std::uint64_t x) {
  constexpr std::uint64_t ONES = 0x0101010101010101;
  constexpr std::uint64_t HIGH = ONES * 0x80;
  // With bit 7 forced on, no subtraction borrows across bytes.
  const std::uint64_t forced = x | HIGH;
  const std::uint64_t from_a = forced - ONES * 'a';
  const std::uint64_t past_z = forced - ONES * ('z' + 1);
  return ~(from_a & ~past_z & ~x) & HIGH;
}

// Index, in memory order, of the first byte that `mask` marks.
constexpr std::size_t first_marked(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
  }
}

struct Progress {
  std::FILE* marks;
  long long count = 0;
  int until_mark = 0;

  void count_line() {
    if (until_mark-- == 0) {
      std::fputc('.', marks);
      until_mark = PROGRESS_EVERY - 1;
    }
    ++count;
  }
};

// Folds the lines of [p, end), the last of which ends in an LF, into
// word_list, and counts them. Needs SLACK readable bytes behind `end`.
void store_lines(char* p, char* end, Progress& progress) {
  char* out = word_list.reserve_tail(static_cast<std::size_t>(end - p) + SLACK);
  char* word = out;      // where the current line's word starts
  const char* line = p;  // where the current line starts
  const auto end_line = [&](bool keep, std::size_t line_length, char* line_end) {
    const auto length = static_cast<std::size_t>(out - word);
    if (keep && length != 0 && line_length <= MAX_WORD_LENGTH) {
      word_list.commit(length);
      word = out;
    } else {
      out = word;
    }
    progress.count_line();
    p = line_end + 1;
    line = p;
  };
  while (p < end) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    std::memcpy(out, &chunk, sizeof chunk);
    const std::uint64_t others = other_than_small_letters(chunk);
    if (others == 0) {
      p += sizeof chunk;
      out += sizeof chunk;
      continue;
    }
    const std::size_t run = first_marked(others);
    p += run;
    out += run;
    if (*p == '\n') {
      end_line(true, static_cast<std::size_t>(out - word), p);
      continue;
    }
    const unsigned char folded = FOLDED[static_cast<unsigned char>(*p)];
    if (folded != 0) {
      *out++ = static_cast<char>(folded);
      ++p;
      continue;
    }
    // The word is over: a CR LF ends the line; a NUL, a lone CR or a
    // rejecting byte hands the rest of the line to normalize_entry.
    if (*p == '\r' && p[1] == '\n') {
      end_line(true, static_cast<std::size_t>(out - word), p + 1);
      continue;
    }
    char* const line_end =
        static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::size_t rest_length;
    const bool keep = normalize_entry(p, static_cast<std::size_t>(line_end - p), rest_length) == 0;
    const bool cr_lf = line_end[-1] == '\r';
    end_line(keep, static_cast<std::size_t>(line_end - line) - (cr_lf ? 1 : 0), line_end);
  }
}

// The last LF of [begin, end), or nullptr.
char* last_line_end(char* begin, char* end) {
  while (end != begin) {
    if (*--end == '\n') return end;
  }
  return nullptr;
}

// Words never hold more bytes than the file; lines of French words run to
// about eleven bytes. Both guesses are capped, since a huge file may hold
// mostly lines that are dropped, and the list grows past them if need be.
void reserve_for_file(std::FILE* file) {
  constexpr long CAP = long{1} << 28;
  if (std::fseek(file, 0, SEEK_END) != 0) return;
  const long size = std::ftell(file);
  std::rewind(file);
  if (size <= 0) return;
  const auto bytes = static_cast<std::size_t>(std::min(size, CAP));
  word_list.reserve(bytes + SLACK, bytes / 8);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int normalize_entry(char* entry, std::size_t length, std::size_t& word_length) {
  auto* bytes = reinterpret_cast<unsigned char*>(entry);
  std::size_t i = 0;
  for (; i < length; ++i) {
    const unsigned char folded = FOLDED[bytes[i]];
    if (folded == 0) break;
    bytes[i] = folded;
  }
  word_length = i;
  // The word is over, but a rejecting byte up to the first NUL still counts,
  // also behind a CR.
  for (; i < length && bytes[i] != 0; ++i) {
    if (is_rejecting(bytes[i])) return 1;
  }
  return 0;
}

long long load_word_list() { return load_word_list(LIST_FILE_NAME, stdout); }

long long load_word_list(const char* path, std::FILE* marks) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return -1;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // blocks go straight to ours
  reserve_for_file(file.get());

  // Room for a carried line, a block, the LF that ends a last line without
  // one, and the slack of eight-byte loads. Zeroed, so loads past the data
  // read defined bytes.
  std::vector<char> buffer(MAX_CARRIED + BLOCK_SIZE + 1 + SLACK);
  char* const data = buffer.data();
  Progress progress{marks};
  std::size_t carried = 0;
  bool skipping = false;  // inside a line too long to store, up to its LF
  bool at_start = true;
  bool at_end_of_text = false;
  while (!at_end_of_text) {
    char* const fresh = data + carried;
    std::size_t got = std::fread(fresh, 1, BLOCK_SIZE, file.get());
    if (got == 0) {
      // A file that can't be read at all (a directory) counts as missing.
      if (at_start && std::ferror(file.get())) return -1;
      break;
    }
    at_start = false;
    if (const void* mark = std::memchr(fresh, END_OF_TEXT, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(mark) - fresh);
      at_end_of_text = true;
    }
    char* p = data;
    char* const data_end = fresh + got;
    if (skipping) {
      char* const line_end = static_cast<char*>(std::memchr(p, '\n', got));
      if (line_end == nullptr) continue;
      progress.count_line();
      skipping = false;
      p = line_end + 1;
    }
    if (char* const last = last_line_end(p, data_end)) {
      store_lines(p, last + 1, progress);
      p = last + 1;
    }
    carried = static_cast<std::size_t>(data_end - p);
    if (carried > MAX_CARRIED) {
      skipping = true;
      carried = 0;
    } else {
      std::memmove(data, p, carried);
    }
  }

  // A last line without an LF. A CR at its very end is part of it.
  if (skipping || (carried > MAX_WORD_LENGTH && data[carried - 1] == '\r')) {
    progress.count_line();
  } else if (carried > 0) {
    data[carried] = '\n';
    store_lines(data, data + carried + 1, progress);
  }
  return progress.count;
}
