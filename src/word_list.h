// The word list: loading "liste.txt", the rules of each entry, and the words
// kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "text/encoding/encoding.h"
#include "text/lines.h"
#include "text/rules/entry.h"

// A word of the list as it reads: the ISO 8859-1 bytes of one entry's word
// (decoded where the text holds raw UTF-8, see WordList), never empty, with
// no NUL, CR, LF, blank, apostrophe, period or exclamation mark, at most
// MAX_LINE_LENGTH bytes. The raw bytes of the text are another type
// (text::WordSpan), which the search decodes before it takes them for one.
using Word = std::string_view;

inline constexpr const char* LIST_FILE_NAME = "liste.txt";
// The longest line whose word is stored; a longer one is counted and stores
// nothing.
inline constexpr std::size_t MAX_LINE_LENGTH = text::MAX_LINE_LENGTH;
// A progress mark is written for the 1st line and every PROGRESS_EVERY after.
inline constexpr int PROGRESS_EVERY = 100;
// The loader reads the list this many bytes at a time.
inline constexpr std::size_t READ_BLOCK_SIZE = std::size_t{1} << 16;

// The kept words in file order, in the text of the list itself: the list is
// read into one block, and each word ends at an LF written there or at the
// CR of its CR LF (see src/text/lines.h). The text holds each word as it
// stands in the list file, or decoded where the list is in UTF-16: the
// words of a list read byte by byte keep their UTF-8 sequences, which every
// use decodes (a walk gives each word decoded, and the search decodes the
// words that it tests), so that a list reads as its conversion to ISO
// 8859-1 does; form() says which the text holds. Folding
// follows one rule: the loader folds nothing, the search folds in place the
// words that it finds (or a decoded copy of them), and fold_word folds a
// copy. Duplicates are kept.
//
// A Word of the list points into its text, which append, room and reserve
// may move to a new block (a load calls them as it reads): each Word taken
// before, those of found_words too, is then left dangling, and so it is
// once clear() has emptied the text. Take words again after any of them.
class WordList {
 public:
  class Iterator {
   public:
    Iterator(const char* at, const char* end, text::TextForm form)
        : at_(at), end_(end), form_(form) {
      to_next_word();
    }
    // The word, decoded: valid until the iterator steps or goes.
    Word operator*() const;
    Iterator& operator++() {
      to_next_word();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    // Passes over the word at at_, the separators behind it and the dropped
    // lines, and takes the word behind them.
    void to_next_word();
    const char* at_;
    const char* end_;
    std::size_t length_ = 0;
    text::TextForm form_;
    mutable std::string decoded_;
  };

  WordList() = default;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList();

  // The words in file order, each as its ISO 8859-1 conversion reads.
  Iterator begin() const { return {text_, text_ + size_, form_}; }
  Iterator end() const { return {text_ + size_, text_ + size_, form_}; }

  // Appends a copy of `word` (1 to MAX_LINE_LENGTH bytes, no NUL, CR or LF).
  // Throws std::bad_alloc when memory runs out.
  void append(Word word);
  // Empties the text, keeping its block.
  void clear();

  // What the text holds: ISO 8859-1, each byte as it reads; Windows-1252,
  // whose bytes 80-9F each use of a word decodes; or raw UTF-8, whose
  // sequences each use decodes too. In raw UTF-8 a word's bytes are at most
  // text::utf8::RAW_BYTES_PER_LETTER times what it reads as, and
  // utf8_excess() more.
  text::TextForm form() const { return form_; }
  std::size_t utf8_excess() const { return utf8_excess_; }
  // Set by the loader.
  void set_form(text::TextForm form, std::size_t excess) {
    form_ = form;
    utf8_excess_ = excess;
  }

  // The text: `text_size()` bytes at data(), the last an LF if there are
  // any, with at least SLACK more LFs behind them (but while the loader
  // reads into its room); before the first append, reserve or load, data()
  // is null and the size 0.
  std::size_t text_size() const { return size_; }

  // For the loader, which reads the list straight into place, over the LFs
  // behind the text, until it sets the text's size: room for at least
  // `count` bytes behind the text and SLACK more, valid until the next call.
  // Throws std::bad_alloc when memory runs out.
  char* room(std::size_t count);
  // Bytes left in the room without growing it.
  std::size_t room_left() const {
    return capacity_ > size_ + SLACK ? capacity_ - size_ - SLACK : 0;
  }
  // Makes room for a text of `bytes` bytes in all, which it is to fill.
  // Throws std::bad_alloc.
  void reserve(std::size_t bytes);
  // The text now ends `size` bytes in, with the LFs written behind; the room
  // must hold them (a caller that went past its room ends the program).
  void set_text_size(std::size_t size);
  char* data() { return text_; }

  // Room past the text's room that the text's block spans, the rest of its
  // last huge page, which the text that fills that page has brought in: it
  // costs no page fault. Hands out `bytes` of it, aligned to 64 bytes, or
  // null when the block has not so many (in small pages it has none). A
  // block that has handed out room is kept when the text moves to another:
  // what it holds lives as long as the list.
  void* take_spare_room(std::size_t bytes);

  static constexpr std::size_t SLACK = text::TEXT_SLACK;

 private:
  void reserve(std::size_t bytes, bool filled);
  void release_block();

  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t spare_from_ = 0;  // the spare room, in the block
  std::size_t spare_end_ = 0;
  bool lent_ = false;  // some of it handed out
  text::TextForm form_ = text::TextForm::ISO_8859_1;
  std::size_t utf8_excess_ = 0;
};

// Every word kept from the list file, in file order.
extern WordList word_list;

// What `word` is once folded: capital letters A to Z small, accented small
// letters their base letter, other bytes as they are.
std::string fold_word(Word word);

// The rule that makes a line its entry, applied to one entry of `length`
// bytes of ISO 8859-1 in place: capital letters A to Z become small,
// accented small letters become their base letter, other bytes stay. The
// word is the folded bytes before the first NUL, CR or LF; a blank,
// apostrophe, period or exclamation mark anywhere before the first NUL
// rejects the entry. Returns 0 to keep the entry, with its word's length (0
// when empty) in `word_length`, or 1 to reject it. The loader applies the
// same rule (text::read_entry) without folding, to what each line reads
// as, and the search folds the words it finds.
int normalize_entry(char* entry, std::size_t length, std::size_t& word_length);

// Reads the list file "liste.txt" of the current directory into word_list,
// as its conversion to ISO 8859-1 would read (UTF-16 with its byte order
// mark; else each UTF-8 sequence as its character, any other byte as
// itself; see src/text/encoding/), writing a progress mark "." to standard
// output on the 1st line and every PROGRESS_EVERY lines after it. Returns
// the number of lines read, kept or not, or -1 when the file can't be
// opened or read.
long long load_word_list();

// The same, from the file at `path`, with the marks written to `marks`.
long long load_word_list(const char* path, std::FILE* marks);

// The same, from `list`, open for reading in binary mode and not yet read
// from, which it reads to the end of its text and leaves open; -1 when not a
// byte can be read.
long long load_word_list(std::FILE* list, std::FILE* marks);

// Reads up to `size` bytes of a list at `out`: returns how many, 0 at its
// end, -1 when the read fails.
using ReadList = std::function<std::ptrdiff_t(char* out, std::size_t size)>;

// The same, from the reads that `read` makes, for a list that decodes to
// about `expected_size` bytes, or 0 when that is not known: its room is
// reserved for that much, and grows beyond it as it comes.
long long load_word_list(const ReadList& read, std::size_t expected_size, std::FILE* marks);
