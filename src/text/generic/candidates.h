// The logic of the search, written once over the kernels of every
// instruction set: a kernel tells which bytes of a stride end words and
// which fall outside the letters, and this code turns that into candidate
// words. Included by implementation.cpp only, once per kernel.
//
// find_candidates is performance-critical: the words that hold a byte
// outside the letters cost no work per word. Its loops keep their state in
// locals, written back once. Please benchmark any change.
#pragma once

#include <bit>
#include <cstdint>

#include "text/candidates.h"
#include "text/portable/simd.h"
#include "text/stride_bits.h"

namespace text::generic {

// Where the search stands in the text, from one batch to the next.
struct WordScan {
  std::size_t at = 0;
  bool carry = false;  // the word running into this stride holds a byte outside
  // The separators of the stride before this one; for the first, one just
  // before the text.
  std::uint64_t previous_separators = std::uint64_t{1} << (STRIDE - 1);
};

// A stride that ends words made only of bytes among the letters.
struct StrideEnds {
  std::size_t at;
  std::uint64_t ends;
  std::uint64_t separators;
  std::uint64_t previous_separators;  // of the stride before it, for a word that runs in
};
// Strides walked a batch. The batch's records and a handoff's words live on
// the stack, whose pages a run faults in one by one, at some microseconds
// each: small buffers touch few, and larger ones walk no faster.
inline constexpr std::size_t STRIDES_PER_BATCH = 64;
// How far ahead of the walk the text is fetched: a batch, so that the next
// one comes in while the words of this one are taken and tested, which the
// processor's own fetching ahead, which follows the walk's reads, stops for.
inline constexpr std::size_t FETCH_AHEAD = STRIDES_PER_BATCH * STRIDE;

// Asks for the bytes FETCH_AHEAD past `p` to be fetched, with no read: they
// may lie past the text's end.
inline void fetch_ahead(const char* p) {
  __builtin_prefetch(
      reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + FETCH_AHEAD));
}

// A word ends at each separator; it is a candidate when none of its bytes
// falls outside the letters. With `runs` the bits of word bytes and `outside`
// those of them not among the letters, runs + outside carries out of each
// run that holds such a byte into the separator that ends it: the sum marks
// exactly the words to pass over, with no work per word. The carry out of a
// stride goes into the next, for a word that runs across, as one more byte
// outside at its first bit: there it carries alike, through the rest of the
// word or into the separator that stands there. Each stride's ends are
// written down and kept only when there are some, with no branch.
template <typename Kernel, typename Tables>
[[gnu::always_inline]] inline std::size_t gather_ends(const char* text, std::size_t size,
                                                      const Tables& tables, WordScan& scan,
                                                      StrideEnds* out) {
  std::size_t at = scan.at;
  bool carry = scan.carry;
  std::uint64_t previous_separators = scan.previous_separators;
  std::size_t gathered = 0;
  const std::size_t stop =
      size - at > STRIDES_PER_BATCH * STRIDE ? at + STRIDES_PER_BATCH * STRIDE : size;
  const auto stride = [&](std::size_t at) {
    fetch_ahead(text + at);
    const WordBits bits = Kernel::word_bits(text + at, tables);
    const std::uint64_t runs = ~bits.separators;
    std::uint64_t sum;
    carry = __builtin_add_overflow(runs, bits.outside | std::uint64_t{carry}, &sum);
    // 1 when the byte before the stride, the last of the one before, is a word's.
    const std::uint64_t in_word = ~previous_separators >> (STRIDE - 1);
    const std::uint64_t ends = bits.separators & ((runs << 1) | in_word) & ~sum;
    out[gathered] = {at, ends, bits.separators, previous_separators};
    gathered += ends != 0;
    previous_separators = bits.separators;
  };
  for (; at + STRIDE < stop; at += 2 * STRIDE) {  // two strides a turn
    stride(at);
    stride(at + STRIDE);
  }
  if (at < stop) {
    stride(at);
    at += STRIDE;
  }
  scan = {at, carry, previous_separators};
  return gathered;
}

// Where a word that ends at `end` starts when no separator stands before it
// in its stride at `at` nor in the one before: behind the last separator
// before those, or at the start of the text, looked for eight bytes at a
// time. Any start further than `max_length` bytes from the end, for a longer
// word.
inline std::size_t start_far_behind(const char* text, std::size_t at, std::size_t end,
                                    std::size_t max_length) {
  static_assert(STRIDE % 8 == 0, "eight bytes at a time from a stride reach the text's start");
  const std::size_t farthest = end > max_length ? end - max_length : 0;
  std::size_t from = at - STRIDE;
  while (from != 0 && from >= farthest) {
    const std::uint64_t word = swar::load(text + from - 8);
    const std::uint64_t separators = swar::equal(word, '\n') | swar::equal(word, '\r');
    if (separators != 0) return from - 8 + past_highest_bit(separators) / 8;
    from -= 8;
  }
  return from;
}

// Gathered words are handed on this many at most at a time.
inline constexpr std::size_t WORDS_PER_HANDOFF = 128;

// Writes down at words[count] the word that the lowest bit of `ends` ends in
// `stride`, and returns count with one more when it has at most `max_length`
// bytes. A word starts behind the separator before it in its stride, or in
// the stride before, or further back for a word longer than a stride. With
// LEADING_ZEROS, the kernel counts leading zeros in one instruction, of a
// zero too.
template <bool LEADING_ZEROS>
[[gnu::always_inline]] inline std::size_t take_end(char* text, const StrideEnds& stride,
                                                   std::uint64_t ends, std::size_t max_length,
                                                   WordSpan* words, std::size_t count) {
  const std::uint64_t end_bit = ends & -ends;
  const std::size_t end = stride.at + static_cast<std::size_t>(std::countr_zero(ends));
  const std::uint64_t before = stride.separators & (end_bit - 1);
  // With no separator before it in its stride, the word starts in the one
  // before: chosen by a mask, with no branch, since which it is varies word
  // by word. Without the instruction, a count of a zero's leading zeros
  // takes a branch of its own, and one branch between the two costs less.
  std::size_t start;
  if constexpr (LEADING_ZEROS) {
    const std::size_t starts_before = -static_cast<std::size_t>(before == 0);
    start = stride.at + past_highest_bit(before) -
            (starts_before & (STRIDE - past_highest_bit(stride.previous_separators)));
  } else {
    start = before != 0 ? stride.at + past_highest_bit(before)
                        : stride.at - STRIDE + past_highest_bit(stride.previous_separators);
  }
  if ((before | stride.previous_separators) == 0) [[unlikely]] {
    start = start_far_behind(text, stride.at, end, max_length);
  }
  const std::size_t length = end - start;
  words[count] = {text + start, length};
  return count + (length <= max_length);
}

// Turns the strides' ends into words and hands on those of at most
// `max_length` bytes, as they stand in the text, unfolded, a stride a turn.
// Run out of line from the walk (Kernel::out_of_line), so that a profile
// tells the two apart.
template <typename Kernel>
[[gnu::always_inline]] inline void take_words(char* text, const StrideEnds* strides,
                                              std::size_t gathered, std::size_t max_length,
                                              TakeCandidates take, void* context) {
  static_assert(WORDS_PER_HANDOFF > STRIDE, "a stride's words fit in a handoff");
  WordSpan words[WORDS_PER_HANDOFF];
  std::size_t count = 0;
  for (std::size_t i = 0; i < gathered; ++i) {
    const StrideEnds& stride = strides[i];
    for (std::uint64_t ends = stride.ends; ends != 0; ends &= ends - 1) {
      count = take_end<Kernel::COUNTS_LEADING_ZEROS>(text, stride, ends, max_length, words, count);
    }
    if (count > WORDS_PER_HANDOFF - STRIDE) {
      take(words, count, context);
      count = 0;
    }
  }
  if (count != 0) take(words, count, context);
}

template <typename Kernel>
[[gnu::always_inline]] inline void find_candidates(char* text, std::size_t size,
                                                   const LetterSet& letters, std::size_t max_length,
                                                   TakeCandidates take, void* context) {
  const auto tables = Kernel::prepare(letters);
  WordScan scan;
  StrideEnds strides[STRIDES_PER_BATCH];
  while (scan.at < size) {
    const std::size_t gathered = gather_ends<Kernel>(text, size, tables, scan, strides);
    if (gathered == 0) continue;
    // Each by value: the walk's own state stays in its registers.
    const StrideEnds* batch = strides;
    Kernel::out_of_line(
        [=] { take_words<Kernel>(text, batch, gathered, max_length, take, context); });
  }
}

}  // namespace text::generic
