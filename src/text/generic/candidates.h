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

// What the walk writes down of a stride.
struct StrideEnds {
  std::uint64_t separators;
  std::uint64_t ends;  // of words made only of bytes among the letters
};
// Strides walked a batch. The batch's records and a handoff's words live on
// the stack, whose pages a run faults in one by one, at some microseconds
// each: small buffers touch few, and larger ones walk no faster.
inline constexpr std::size_t STRIDES_PER_BATCH = 64;
// How far ahead of the walk the text is fetched: a batch, so that the next
// one comes in while the words of this one are taken and tested, which the
// processor's own fetching ahead, which follows the walk's reads, stops for.
inline constexpr std::size_t FETCH_AHEAD = STRIDES_PER_BATCH * STRIDE;

// The strides of a batch, from `at`: stride k's record is records[k + 1],
// and records[0] holds the separators of the stride before the first. The
// first `gathered` of with_ends are the strides that end some words. Every
// stride is written down in its place, and its number among with_ends,
// kept only when it ends some: no branch, and no more stores than that.
struct Batch {
  std::size_t at;
  std::size_t gathered;
  StrideEnds records[STRIDES_PER_BATCH + 1];
  unsigned char with_ends[STRIDES_PER_BATCH];
};
static_assert(STRIDES_PER_BATCH <= 256, "a stride's number in its batch fits in with_ends");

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
// word or into the separator that stands there.
template <typename Kernel, typename Tables>
[[gnu::always_inline]] inline void gather_ends(const char* text, std::size_t size,
                                               const Tables& tables, WordScan& scan,
                                               Batch& batch) {
  std::size_t at = scan.at;
  bool carry = scan.carry;
  // 1 when the byte before the stride, the last of the one before, is a word's.
  std::uint64_t in_word = ~scan.previous_separators >> (STRIDE - 1);
  batch.at = at;
  batch.records[0].separators = scan.previous_separators;
  StrideEnds* const records = batch.records + 1;
  std::size_t walked = 0;
  std::size_t gathered = 0;
  const std::size_t stop =
      size - at > STRIDES_PER_BATCH * STRIDE ? at + STRIDES_PER_BATCH * STRIDE : size;
  const auto stride = [&](std::size_t at) {
    fetch_ahead(text + at);
    const WordBits bits = Kernel::word_bits(text + at, tables);
    const std::uint64_t runs = ~bits.separators;
    std::uint64_t sum;
    carry = __builtin_add_overflow(runs, bits.outside | std::uint64_t{carry}, &sum);
    const std::uint64_t ends = bits.separators & ((runs << 1) | in_word) & ~sum;
    records[walked] = {bits.separators, ends};
    batch.with_ends[gathered] = static_cast<unsigned char>(walked);
    gathered += ends != 0;
    in_word = runs >> (STRIDE - 1);
    ++walked;
  };
  for (; at + STRIDE < stop; at += 2 * STRIDE) {  // two strides a turn
    stride(at);
    stride(at + STRIDE);
  }
  if (at < stop) {
    stride(at);
    at += STRIDE;
  }
  batch.gathered = gathered;
  scan = {at, carry, batch.records[walked].separators};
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
// the stride at `at`, with `separators` its own and `previous` those of the
// stride before, and returns count with one more when the word has at most
// `max_length` bytes. A word starts behind the separator before it in its
// stride, or in the stride before, or further back for a word longer than
// a stride.
[[gnu::always_inline]] inline std::size_t take_end(char* text, std::size_t at,
                                                   std::uint64_t separators, std::uint64_t previous,
                                                   std::uint64_t ends, std::size_t max_length,
                                                   WordSpan* words, std::size_t count) {
  const std::uint64_t end_bit = ends & -ends;
  const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends));
  const std::uint64_t before = separators & (end_bit - 1);
  // With no separator before it in its stride, the word starts in the one
  // before: chosen by a mask, with no branch, since which it is varies word
  // by word.
  const std::size_t starts_before = -static_cast<std::size_t>(before == 0);
  std::size_t start =
      at + past_highest_bit(before) - (starts_before & (STRIDE - past_highest_bit(previous)));
  if ((before | previous) == 0) [[unlikely]] {
    start = start_far_behind(text, at, end, max_length);
  }
  const std::size_t length = end - start;
  words[count] = {text + start, length};
  return count + (length <= max_length);
}

// Turns the batch's ends into words and hands on those of at most
// `max_length` bytes, as they stand in the text, unfolded, a stride a turn.
// Run out of line from the walk (Kernel::out_of_line), so that a profile
// tells the two apart.
[[gnu::always_inline]] inline void take_words(char* text, const Batch& batch,
                                              std::size_t max_length, TakeCandidates take,
                                              void* context) {
  static_assert(WORDS_PER_HANDOFF > STRIDE, "a stride's words fit in a handoff");
  WordSpan words[WORDS_PER_HANDOFF];
  std::size_t count = 0;
  for (std::size_t i = 0; i < batch.gathered; ++i) {
    const std::size_t k = batch.with_ends[i];
    const std::size_t at = batch.at + k * STRIDE;
    const std::uint64_t separators = batch.records[k + 1].separators;
    const std::uint64_t previous = batch.records[k].separators;
    for (std::uint64_t ends = batch.records[k + 1].ends; ends != 0; ends &= ends - 1) {
      count = take_end(text, at, separators, previous, ends, max_length, words, count);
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
                                                   const LetterSet& letters,
                                                   std::size_t max_length, TakeCandidates take,
                                                   void* context) {
  const auto tables = Kernel::prepare(letters);
  WordScan scan;
  Batch batch;
  while (scan.at < size) {
    gather_ends<Kernel>(text, size, tables, scan, batch);
    if (batch.gathered == 0) continue;
    // By reference: the walk's own state stays in its registers.
    const Batch* walked = &batch;
    Kernel::out_of_line([=] { take_words(text, *walked, max_length, take, context); });
  }
}

}  // namespace text::generic
