// The word list: loading "liste.txt", folding each entry, and the words kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// One folded entry of the list: never empty, no NUL, no blank, apostrophe,
// period or exclamation mark, at most MAX_WORD_LENGTH bytes.
using Word = std::string_view;

inline constexpr const char* LIST_FILE_NAME = "liste.txt";
inline constexpr std::size_t LINE_BUFFER_SIZE = 5000;
// The longest line that is stored; a longer one is counted and dropped.
inline constexpr std::size_t MAX_WORD_LENGTH = LINE_BUFFER_SIZE - 1;
inline constexpr int PROGRESS_EVERY = 100;
inline constexpr std::size_t WORD_SLACK = 8;
// The loader reads the list this many bytes at a time.
inline constexpr std::size_t READ_BLOCK_SIZE = std::size_t{1} << 16;

// The kept words in file order, packed end to end in one block of bytes, so
// that the search walks memory in order and a word costs two bytes of overhead.
// Words stay valid until clear(); duplicates are kept. At least WORD_SLACK
// bytes can be read behind any word, so that a word's first bytes can be
// loaded at once whatever its length.
class WordList {
 public:
  class Iterator {
   public:
    Iterator(const char* bytes, const std::uint16_t* length) : bytes_(bytes), length_(length) {}
    Word operator*() const { return {bytes_, *length_}; }
    Iterator& operator++() {
      bytes_ += *length_++;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return length_ != other.length_; }

   private:
    const char* bytes_;
    const std::uint16_t* length_;
  };

  WordList() = default;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList();

  Iterator begin() const { return {bytes_, lengths_}; }
  Iterator end() const { return {bytes_ + used_, lengths_ + count_}; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Appends a copy of `word` (1 to MAX_WORD_LENGTH bytes). Throws
  // std::bad_alloc when memory runs out.
  void append(Word word);
  void clear();
  // Makes room for `bytes` bytes of words and `count` words in all, so that
  // loading a list of known size moves nothing. Throws std::bad_alloc.
  void reserve(std::size_t bytes, std::size_t count);

  // For the loader, which folds entries straight into place: returns room for
  // at least `count` bytes behind the stored words, valid until the next call.
  // Throws std::bad_alloc when memory runs out.
  char* reserve_tail(std::size_t count);
  // Room for at least `count` more word lengths, valid until the next call.
  // Throws std::bad_alloc when memory runs out.
  std::uint16_t* reserve_lengths(std::size_t count);
  // The next `count` lengths written at reserve_lengths() become words, made
  // of the next `bytes` bytes written at the tail.
  void commit(std::size_t count, std::size_t bytes) {
    count_ += count;
    used_ += bytes;
  }

 private:
  char* bytes_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::uint16_t* lengths_ = nullptr;
  std::size_t count_ = 0;
  std::size_t count_capacity_ = 0;
};

static_assert(MAX_WORD_LENGTH <= UINT16_MAX);

// Every word kept from the list file, in file order.
extern WordList word_list;

// Folds one entry in place: capital letters A to Z become small, accented small
// letters become their base letter, other bytes stay. The word is the folded
// bytes before the first NUL, CR or LF; a blank, apostrophe, period or
// exclamation mark anywhere before the first NUL rejects the entry.
// Returns 0 to keep the entry, with its word's length (0 when empty) in
// `word_length`, or 1 to reject it.
int normalize_entry(char* entry, std::size_t length, std::size_t& word_length);

// Reads the list file "liste.txt" of the current directory into word_list,
// writing a progress mark "." to standard output on the 1st line and every
// PROGRESS_EVERY lines after it. Returns the number of lines read, kept or
// not, or -1 when the file can't be opened or read.
long long load_word_list();

// The same, from the file at `path`, with the marks written to `marks`.
long long load_word_list(const char* path, std::FILE* marks);

// The same, from `list`, open for reading in binary mode and not yet read
// from, which it reads to the end of its text and leaves open; -1 when not a
// byte can be read.
long long load_word_list(std::FILE* list, std::FILE* marks);
