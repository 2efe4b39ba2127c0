// Implementation details: the list is read in binary mode straight into the
// block that keeps the words, READ_BLOCK_SIZE bytes at a time (or, from a
// pipe or a FIFO, what has come), right behind what is already taken. Each
// read is handed to the load routine of src/text/load.h, which decodes a
// UTF-16 list in place into ISO 8859-1 (a character cut by the read's end
// waits for the next read), so that the decoded text never takes more room
// than the file, and keeps any other list as it stands, UTF-8 sequences
// and all; it counts the lines and settles the rare lines that need it
// (those that a UTF-8 sequence changes among them); the marks that the
// read's lines are due then go out in one write. Nothing is folded here:
// the search folds the words it finds. The text-mode rules (CR LF ends a
// line like LF, a lone CR ends its word but not its line, the first 0x1A
// ends the text) are applied there, so that a list reads alike everywhere.
// Nothing is copied out and no table is kept beside the text.
//
// This file holds the storage and the load's loop; reading the file is in
// list_file.cpp, the byte rules and the entry rules in src/text/rules/.
#include "word_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "list_file.h"
#include "text/encoding/utf8.h"
#include "text/implementation.h"
#include "text/load.h"
#include "text/rules/byte_rules.h"

#ifdef MOTS_HUGE_PAGES
#include <sys/mman.h>
#endif

// Under AddressSanitizer the room behind the promised slack is poisoned, so
// that a read past what a routine says it reads fails the test that makes it.
#if defined(__SANITIZE_ADDRESS__)
#define MOTS_POISON_ROOM
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOTS_POISON_ROOM
#endif
#endif
#ifdef MOTS_POISON_ROOM
#include <sanitizer/asan_interface.h>
#endif

// Built before, and so destroyed after, every other process-wide object of
// the program: found_words' nodes may lie in its block (take_spare_room),
// which its destruction frees.
WordList word_list __attribute__((init_priority(101)));

namespace {

// Blocks of half a megabyte and more are asked for in 2 MiB huge pages where
// the system has them: a list touches every page of its block once, and one
// fault per huge page instead of 512 saves a good part of a whole run's time
// (a third at one copy of the French list, whose last huge page is nearly
// full). A last huge page less than half used would cost more memory than
// its faults save time: that part stays in small pages, brought in at once.
struct Block {
  char* data;
  // The bytes up to the end of its last page: past the size asked for, the
  // rest of a last huge page, which the first write there brings in whole.
  std::size_t spanned;
};
// `filled`: the text is to fill the block, whose small pages are then
// brought in at once.
Block allocate_block(std::size_t size, bool filled) {
#ifdef MOTS_HUGE_PAGES
  constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
  if (size >= HUGE_PAGE / 4) {
    const std::size_t rounded = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    auto* block = static_cast<char*>(std::aligned_alloc(HUGE_PAGE, rounded));
    if (block == nullptr) return {nullptr, 0};
    const std::size_t tail = size % HUGE_PAGE;
    const std::size_t huge = tail != 0 && tail < HUGE_PAGE / 2 ? rounded - HUGE_PAGE : rounded;
    if (huge != 0) madvise(block, huge, MADV_HUGEPAGE);
    if (huge != rounded) {
      madvise(block + huge, HUGE_PAGE, MADV_NOHUGEPAGE);
#ifdef MADV_POPULATE_WRITE
      // Brought in with one call, where each would fault on its first write
      // (a system before Linux 5.14 says no, and they fault as before).
      if (filled) madvise(block + huge, size - huge, MADV_POPULATE_WRITE);
#endif
    }
    return {block, huge == rounded ? rounded : size};
  }
#endif
  (void)filled;
  return {static_cast<char*>(std::malloc(size)), size};
}

// Marks the bytes of the block at [from, to) as ones the program may read
// or not, under AddressSanitizer.
void poison(const char* block, std::size_t from, std::size_t to, bool readable) {
#ifdef MOTS_POISON_ROOM
  if (block == nullptr || to <= from) return;
  if (readable) {
    ASAN_UNPOISON_MEMORY_REGION(block + from, to - from);
  } else {
    ASAN_POISON_MEMORY_REGION(block + from, to - from);
  }
#else
  (void)block, (void)from, (void)to, (void)readable;
#endif
}

}  // namespace

Word WordList::Iterator::operator*() const {
  if (form_ == text::TextForm::ISO_8859_1) return {at_, length_};
  decoded_.resize(text::utf8::LETTERS_PER_RAW_BYTE * length_);
  decoded_.resize(text::utf8::decode_word(at_, length_, decoded_.data()));
  return decoded_;
}

void WordList::Iterator::to_next_word() {
  // A line that holds a rejecting byte is a dropped one, left as it stood.
  bool dropped = true;
  while (dropped) {
    at_ += length_;
    while (at_ != end_ && byte_rules::is_separator(static_cast<unsigned char>(*at_))) ++at_;
    length_ = 0;
    dropped = false;
    while (at_ + length_ != end_ &&
           !byte_rules::is_separator(static_cast<unsigned char>(at_[length_]))) {
      dropped = dropped || byte_rules::is_rejecting(static_cast<unsigned char>(at_[length_]));
      ++length_;
    }
  }
}

std::string fold_word(Word word) {
  std::string folded(word);
  byte_rules::fold_bytes(folded.data(), folded.size());
  return folded;
}

WordList::~WordList() {
  poison(text_, 0, capacity_, true);
  std::free(text_);
}

void WordList::release_block() {
  poison(text_, 0, capacity_, true);
  if (!lent_) std::free(text_);  // else what it lent lives on in it
}

void WordList::reserve(std::size_t bytes) { reserve(bytes, true); }

void WordList::reserve(std::size_t bytes, bool filled) {
  const std::size_t needed = bytes + SLACK;
  if (needed <= capacity_) return;
  const Block grown = allocate_block(needed, filled);
  if (grown.data == nullptr) throw std::bad_alloc();
  if (size_ != 0) std::memcpy(grown.data, text_, size_);
  release_block();
  text_ = grown.data;
  capacity_ = needed;
  spare_from_ = needed;
  spare_end_ = grown.spanned;
  lent_ = false;
  set_text_size(size_);
}

void* WordList::take_spare_room(std::size_t bytes) {
  constexpr std::size_t ALIGNMENT = 64;
  const std::size_t from = (spare_from_ + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
  if (from > spare_end_ || spare_end_ - from < bytes) return nullptr;  // none before a block
  spare_from_ = from + bytes;
  lent_ = true;
  return text_ + from;
}

char* WordList::room(std::size_t count) {
  // Grown for a list of unknown size, which may fill half of it.
  if (capacity_ < size_ + count + SLACK) reserve(std::max(size_ + count, capacity_ * 2), false);
  poison(text_, size_, size_ + count + SLACK, true);
  return text_ + size_;
}

void WordList::set_text_size(std::size_t size) {
  if (capacity_ < SLACK || size > capacity_ - SLACK) std::abort();
  poison(text_, size, size + SLACK, true);
  poison(text_, size + SLACK, capacity_, false);
  size_ = size;
  std::memset(text_ + size_, '\n', SLACK);
}

void WordList::clear() {
  set_form(text::TextForm::ISO_8859_1, 0);
  if (text_ == nullptr) return;
  set_text_size(0);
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
  const std::unique_ptr<std::FILE, FileCloser> file(list_file::open(path));
  if (!file) return -1;
  return load_word_list(file.get(), marks);
}

long long load_word_list(std::FILE* list, std::FILE* marks) {
  // A list in UTF-16, whose characters of French take one byte for two,
  // decodes to half its size.
  std::size_t expected_size = list_file::known_size(list);
  if (expected_size != 0 && list_file::starts_with_utf16_mark(list)) expected_size /= 2;
  return load_word_list(
      [list](char* out, std::size_t size) { return list_file::read_some(list, out, size); },
      expected_size, marks);
}

long long load_word_list(const ReadList& read, std::size_t expected_size, std::FILE* marks) {
  // Room for what the list decodes to, and a little more for the read that
  // finds its end, so that the list is read with no copy; a list that
  // decodes to more, a pipe or a FIFO grows its room as it comes.
  word_list.reserve(word_list.text_size() +
                    (expected_size != 0 ? expected_size + 4096 : 4 * READ_BLOCK_SIZE));
  const text::Implementation& implementation = text::implementation();
  text::Load load = text::start_load(word_list.text_size());
  long long marks_written = 0;
  for (bool first = true;; first = false) {
    // The room grows only for a list that outgrows its reserve.
    const std::size_t want = std::min(READ_BLOCK_SIZE, word_list.room_left());
    const std::size_t asked = want != 0 ? want : READ_BLOCK_SIZE;
    const std::ptrdiff_t got = read(word_list.room(asked), asked);
    // A file that can't be read at all (a directory) counts as missing; a
    // read that fails later ends the list there, like its end.
    if (got < 0 && first) return -1;
    if (got <= 0) break;
    const std::size_t end = word_list.text_size() + static_cast<std::size_t>(got);
    word_list.set_text_size(text::take_read(word_list.data(), end, load, implementation));
    // The marks of what this read brought, which is what has come of a FIFO.
    write_due_marks(load.lines.count, marks_written, marks);
    if (load.ended) break;
  }
  word_list.room(1);  // for the LF of a last line that has none
  word_list.set_text_size(text::end_load(word_list.data(), load, implementation));
  word_list.set_form(load.form, load.lines.utf8_excess);
  write_due_marks(load.lines.count, marks_written, marks);
  return load.lines.count;
}
