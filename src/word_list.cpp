// Implementation details: the list file is read in binary mode, in blocks, and
// the text-mode rules (CR LF ends a line like LF, a lone CR stays, the first
// 0x1A ends the text) are applied here, so that a list reads alike everywhere.
// The complete lines of a block are split 64 bytes at a time: one pass (SSE2
// where there is one) marks the bytes of 0x2E and under, that is the LFs and
// the rare bytes that may end or reject an entry (NUL, CR, blank, apostrophe,
// period, exclamation mark), and the marked bytes are visited in order. At
// each LF the line's word is copied to word_list and folded on the way,
// sixteen bytes at a time with SSSE3 where the processor has it, else through
// the table. A line holding one of the rare bytes hands its rest to
// normalize_entry. A line that runs past the block is carried to the front of
// the buffer, or, once it is too long to be stored, skipped to its end and
// counted once. Every branch taken per line costs: a French list has one
// line end every eleven bytes.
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
#include <vector>

// MOTS_PORTABLE builds, for the tests, use none of the processor's vector
// instructions. x86 builds find out when the list loads whether the
// processor has SSSE3.
#if defined(__SSE2__) && !defined(MOTS_PORTABLE)
#define MOTS_SSE2
#include <emmintrin.h>
#endif
#if defined(MOTS_SSE2) && defined(__GNUC__)
#define MOTS_SSSE3
#include <tmmintrin.h>
#endif

#ifdef MOTS_HUGE_PAGES
#include <sys/mman.h>
#endif
#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#endif

WordList word_list;

namespace {

// Blocks of half a megabyte and more are asked for in 2 MiB huge pages where
// the system has them: a list touches every page of its words once, and one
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

// A block of `size` bytes that holds the first `kept` bytes of `block`, which
// it replaces. Throws std::bad_alloc.
template <typename T>
T* regrow(T* block, std::size_t kept, std::size_t size) {
  void* grown = allocate_block(size);
  if (grown == nullptr) throw std::bad_alloc();
  if (kept != 0) std::memcpy(grown, block, kept);
  std::free(block);
  return static_cast<T*>(grown);
}

}  // namespace

WordList::~WordList() {
  std::free(bytes_);
  std::free(lengths_);
}

void WordList::reserve(std::size_t bytes, std::size_t count) {
  if (bytes > capacity_) {
    bytes_ = regrow(bytes_, used_, bytes);
    capacity_ = bytes;
  }
  if (count > count_capacity_) {
    lengths_ = regrow(lengths_, count_ * sizeof *lengths_, count * sizeof *lengths_);
    count_capacity_ = count;
  }
}

char* WordList::reserve_tail(std::size_t count) {
  const std::size_t needed = used_ + count + WORD_SLACK;
  if (needed > capacity_) reserve(std::max(needed, capacity_ * 2), 0);
  return bytes_ + used_;
}

std::uint16_t* WordList::reserve_lengths(std::size_t count) {
  if (count_capacity_ - count_ < count) reserve(0, std::max(count_ + count, count_capacity_ * 2));
  return lengths_ + count_;
}

void WordList::append(Word word) {
  std::memcpy(reserve_tail(word.size()), word.data(), word.size());
  *reserve_lengths(1) = static_cast<std::uint16_t>(word.size());
  commit(1, word.size());
}

void WordList::clear() {
  used_ = 0;
  count_ = 0;
}

namespace {

// An unfinished line is carried over while it may still be stored: its bytes
// and the CR of a CR LF that the next block completes.
constexpr std::size_t MAX_CARRIED = MAX_WORD_LENGTH + 1;
// Bytes are classified STRIDE at a time, and short words copied in one go of
// SHORT_WORD bytes, so loads may run this far past the last line.
constexpr std::size_t STRIDE = 64;
constexpr std::size_t SHORT_WORD = 16;
constexpr std::size_t SLACK = STRIDE;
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

// The bytes that end an entry or reject it, all of 0x2E or under.
constexpr bool ends_or_rejects(unsigned char b) {
  return b == '\0' || b == '\r' || is_rejecting(b);
}
constexpr unsigned char LAST_CANDIDATE = '.';

// Marks, one bit per byte (bit i for byte i), the STRIDE bytes at `p` of
// LAST_CANDIDATE or under: the LFs, and those that may stop an entry.
std::uint64_t mark_low_bytes(const char* p) {
  std::uint64_t marks = 0;
#ifdef MOTS_SSE2
  const __m128i last_candidate = _mm_set1_epi8(static_cast<char>(LAST_CANDIDATE));
  for (std::size_t i = 0; i < STRIDE; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, last_candidate), bytes);
    marks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(low))) << i;
  }
#else
  for (std::size_t i = 0; i < STRIDE; ++i) {
    if (static_cast<unsigned char>(p[i]) <= LAST_CANDIDATE) marks |= std::uint64_t{1} << i;
  }
#endif
  return marks;
}

std::size_t lowest_bit(std::uint64_t mask) {
  return static_cast<std::size_t>(std::countr_zero(mask));
}

// Counts lines and writes a mark for the first and every PROGRESS_EVERY-th.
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

// Copies a word folded, byte by byte through the table.
struct TableFolding {
  static void copy(char* out, const char* word, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
      out[i] = static_cast<char>(FOLDED[static_cast<unsigned char>(word[i])]);
    }
  }
};

#ifdef MOTS_SSSE3
using FoldAdditions = std::array<unsigned char, 16>;

// What folding adds to each of the sixteen bytes from `first` on.
constexpr FoldAdditions fold_additions(int first) {
  FoldAdditions add{};
  for (int i = 0; i < 16; ++i) add[i] = static_cast<unsigned char>(FOLDED[first + i] - (first + i));
  return add;
}
alignas(16) constexpr FoldAdditions ADD_FROM_E0 = fold_additions(0xE0);
alignas(16) constexpr FoldAdditions ADD_FROM_F0 = fold_additions(0xF0);

// Copies a word folded, sixteen bytes at a time: capitals by a compare, the
// accented letters 0xE0 to 0xFF by two 16-entry lookups of what to add to
// each. Reads and writes whole groups of sixteen bytes.
struct Ssse3Folding {
  [[gnu::target("ssse3")]] static __m128i fold(__m128i x) {
    const auto bytes = [](char b) { return _mm_set1_epi8(b); };
    const __m128i from_a = _mm_sub_epi8(x, bytes('A'));
    const __m128i capitals = _mm_cmpeq_epi8(_mm_min_epu8(from_a, bytes('Z' - 'A')), from_a);
    // Indexes of 0x80 and over select 0; the saturating add pushes every byte
    // outside a table's sixteen there.
    const __m128i low_index = _mm_adds_epu8(_mm_sub_epi8(x, bytes('\xE0')), bytes(0x70));
    const __m128i high_index = _mm_adds_epu8(_mm_sub_epi8(x, bytes('\xF0')), bytes(0x70));
    const __m128i low_add = _mm_shuffle_epi8(load(ADD_FROM_E0), low_index);
    const __m128i high_add = _mm_shuffle_epi8(load(ADD_FROM_F0), high_index);
    const __m128i small = _mm_add_epi8(x, _mm_and_si128(capitals, bytes(0x20)));
    return _mm_add_epi8(small, _mm_add_epi8(low_add, high_add));
  }

  [[gnu::target("ssse3")]] static void copy(char* out, const char* word, std::size_t length) {
    for (std::size_t i = 0; i < length; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fold(x));
    }
  }

 private:
  static __m128i load(const FoldAdditions& table) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table.data()));
  }
};
#endif

// Folds the lines of [p, end), the last of which ends in an LF, into
// word_list, and counts them. Needs SLACK readable bytes behind `end`; its
// rare bytes may be folded in place.
template <typename Folding>
[[gnu::always_inline]] inline void store_lines_with(char* p, char* end, Progress& progress) {
  const auto size = static_cast<std::size_t>(end - p);
  char* const first_out = word_list.reserve_tail(size + SHORT_WORD);
  std::uint16_t* const first_length = word_list.reserve_lengths(size);
  // Locals rather than members, so that they stay in registers.
  char* out = first_out;
  std::uint16_t* length_out = first_length;
  Progress lines = progress;
  char* line = p;
  char* stop = nullptr;  // the line's first byte that ends or rejects its entry
  for (char* stride = p; stride < end; stride += STRIDE) {
    const auto left = static_cast<std::size_t>(end - stride);
    const std::uint64_t in_lines =
        left >= STRIDE ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    for (std::uint64_t low = mark_low_bytes(stride) & in_lines; low != 0; low &= low - 1) {
      char* const at = stride + lowest_bit(low);
      if (*at != '\n') {
        if (stop == nullptr && ends_or_rejects(static_cast<unsigned char>(*at))) stop = at;
        continue;
      }
      auto length = static_cast<std::size_t>(at - line);
      bool keep = length - 1 < MAX_WORD_LENGTH;  // 1 to MAX_WORD_LENGTH bytes
      if (stop != nullptr) {
        std::size_t rest_length;
        const bool rejected =
            normalize_entry(stop, static_cast<std::size_t>(at - stop), rest_length) != 0;
        const std::size_t line_length = length - (at[-1] == '\r' ? 1 : 0);  // CR LF is a line end
        length = static_cast<std::size_t>(stop - line);
        keep = !rejected && length != 0 && line_length <= MAX_WORD_LENGTH;
        stop = nullptr;
      }
      if (keep) {
        Folding::copy(out, line, length);
        out += length;
        *length_out++ = static_cast<std::uint16_t>(length);
      }
      lines.count_line();
      line = at + 1;
    }
  }
  word_list.commit(static_cast<std::size_t>(length_out - first_length),
                   static_cast<std::size_t>(out - first_out));
  progress = lines;
}

void store_lines_by_table(char* p, char* end, Progress& progress) {
  store_lines_with<TableFolding>(p, end, progress);
}

#ifdef MOTS_SSSE3
[[gnu::target("ssse3"), gnu::flatten]] void store_lines_by_ssse3(char* p, char* end,
                                                                 Progress& progress) {
  store_lines_with<Ssse3Folding>(p, end, progress);
}
#endif

void store_lines(char* p, char* end, Progress& progress) {
#ifdef MOTS_SSSE3
  static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  if (has_ssse3) {
    store_lines_by_ssse3(p, end, progress);
    return;
  }
#endif
  store_lines_by_table(p, end, progress);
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
  word_list.reserve(bytes + SLACK + WORD_SLACK, bytes / 8);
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
  return load_word_list(file.get(), marks);
}

long long load_word_list(std::FILE* list, std::FILE* marks) {
  reserve_for_file(list);

  // Room for a carried line, a block, the LF that ends a last line without
  // one, and the SLACK that loads of whole strides run past the data. Zeroed,
  // so that those loads read defined bytes.
  std::vector<char> buffer(MAX_CARRIED + READ_BLOCK_SIZE + 1 + SLACK);
  char* const data = buffer.data();
  Progress progress{marks};
  std::size_t carried = 0;
  bool skipping = false;  // inside a line too long to store, up to its LF
  bool at_start = true;
  bool at_end_of_text = false;
  while (!at_end_of_text) {
    char* const fresh = data + carried;
    const std::ptrdiff_t result = read_some(list, fresh, READ_BLOCK_SIZE);
    // A file that can't be read at all (a directory) counts as missing.
    if (result < 0 && at_start) return -1;
    if (result <= 0) break;
    auto got = static_cast<std::size_t>(result);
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
