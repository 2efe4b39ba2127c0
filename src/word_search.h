// The search: which words of word_list the letters spell, ranked and listed.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>

#include "word_list.h"

inline constexpr int MAX_LISTED = 15;

// How many times each byte value stands among the letters: the pool that a
// word draws from, each letter used at most once.
using LetterCounts = std::array<std::uint16_t, 256>;

// Longer words first; words of one length in ascending byte order.
struct LongerFirst {
  bool operator()(Word a, Word b) const {
    if (a.size() != b.size()) return a.size() > b.size();
    // As a < b would, inline, eight bytes at a time: the words that the set
    // compares, neighbours in a list in order, share their first bytes.
    // The last eight overlap the ones before when the length is no multiple:
    // where the first ones are equal, the first byte that differs is among
    // the last ones, behind bytes that are equal too.
    const std::size_t size = a.size();
    if (size < 8) return short_key(a) < short_key(b);
    for (std::size_t i = 0;; i += 8) {
      if (i + 8 > size) i = size - 8;
      const std::uint64_t x = in_byte_order(a.data() + i);
      const std::uint64_t y = in_byte_order(b.data() + i);
      if (x != y) return x < y;
      if (i + 8 == size) return false;
    }
  }

 private:
  // The sizeof(Bytes) bytes at `p` (eight, four or two) as a number that
  // orders as they do.
  template <typename Bytes = std::uint64_t>
  static std::uint64_t in_byte_order(const char* p) {
    Bytes bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    std::uint64_t number = bytes;
    if constexpr (std::endian::native == std::endian::little) {
      number = __builtin_bswap64(number) >> (64 - 8 * sizeof bytes);
    }
    return number;
  }
  // A word of under eight bytes as a number that orders as the words of its
  // length do: its first and last four bytes (or two, or its one), which
  // overlap as the blocks of eight do, with no loop, no branch on the bytes.
  static std::uint64_t short_key(Word word) {
    const char* p = word.data();
    const std::size_t size = word.size();
    if (size >= 4) {
      return in_byte_order<std::uint32_t>(p) << 32 | in_byte_order<std::uint32_t>(p + size - 4);
    }
    if (size >= 2) {
      return in_byte_order<std::uint16_t>(p) << 16 | in_byte_order<std::uint16_t>(p + size - 2);
    }
    return size != 0 ? static_cast<unsigned char>(p[0]) : 0;
  }
};

// Where found_words' nodes come from: blocks of nodes, kept to the end, and
// the nodes freed, which the next ones take again; a block comes from
// word_list's spare room while it has some. A node found costs no
// call to malloc, nor one to free when the program ends, and no bytes of
// malloc's beside it.
template <std::size_t SIZE, std::size_t ALIGNMENT>
class NodePool {
 public:
  static void* take() {
    if (freed_ != nullptr) {
      Slot* slot = freed_;
      freed_ = slot->next;
      return slot;
    }
    if (unused_ == block_end_) {
      // Where it can, from the room that the list's text leaves in its last
      // huge page, already in memory: each page of a new block costs a fault
      // of some microseconds, as much as a hundred nodes' inserts.
      void* room = word_list.take_spare_room(SLOTS_PER_BLOCK * sizeof(Slot));
      if (room == nullptr) room = ::operator new(SLOTS_PER_BLOCK * sizeof(Slot));
      auto* block = static_cast<Slot*>(room);
      block->next = last_block_;  // the first slot holds the chain of blocks
      last_block_ = block;
      unused_ = block + 1;
      block_end_ = block + SLOTS_PER_BLOCK;
    }
    return unused_++;
  }
  static void give_back(void* node) {
    auto* slot = static_cast<Slot*>(node);
    slot->next = freed_;
    freed_ = slot;
  }

 private:
  union Slot {
    Slot* next;
    alignas(ALIGNMENT) unsigned char node[SIZE];
  };
  static_assert(ALIGNMENT <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "as operator new aligns a block");
  static constexpr std::size_t SLOTS_PER_BLOCK = 1024;
  static inline Slot* freed_ = nullptr;
  static inline Slot* unused_ = nullptr;
  static inline Slot* block_end_ = nullptr;
  static inline Slot* last_block_ = nullptr;
};

// Allocates one node at a time from its NodePool, anything else as usual.
template <typename T>
struct NodeAllocator {
  using value_type = T;
  NodeAllocator() = default;
  template <typename U>
  NodeAllocator(const NodeAllocator<U>&) {}
  T* allocate(std::size_t count) {
    if (count != 1) return std::allocator<T>().allocate(count);
    return static_cast<T*>(NodePool<sizeof(T), alignof(T)>::take());
  }
  void deallocate(T* at, std::size_t count) {
    if (count != 1) return std::allocator<T>().deallocate(at, count);
    NodePool<sizeof(T), alignof(T)>::give_back(at);
  }
  friend bool operator==(const NodeAllocator&, const NodeAllocator&) { return true; }
};

using FoundWords = std::set<Word, LongerFirst, NodeAllocator<Word>>;

// The words found by find_words, each once, decoded and folded. They point
// into word_list, where the search folded them in place, or, for a word that
// decodes to other bytes (UTF-8 text), to a decoded copy that the search
// keeps until a search starts with found_words empty.
extern FoundWords found_words;

// The pool of the NUL-terminated `letters`, used byte for byte.
LetterCounts count_letters(const char* letters);

// Returns 1 when every byte of `word` can take its own letter of `pool`, else
// 0. `pool` is drawn on during the test and is as it was when it returns.
int can_form(Word word, LetterCounts& pool);

// Adds to found_words every word of word_list that `letters` (NUL-terminated,
// compared byte for byte) spell. Throws std::bad_alloc when memory runs out.
void find_words(const char* letters);

// Writes the first `max_count` found words, one a line, or "pas de mots...\n"
// when there are none.
void print_results(int max_count);
void print_results(int max_count, std::FILE* out);
