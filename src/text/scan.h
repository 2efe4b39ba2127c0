// The logic of the loader and of the search, written once over the kernels
// of every instruction set: a kernel marks a stride's bytes, and this code
// reads the marks. Included by kernels.cpp only, once per kernel.
//
// count_lines and find_candidates are performance-critical: a French list
// has a line end every eleven bytes, so the strides that hold no byte of the
// slow way (NUL, CR, a rejecting byte, 0x1A) cost no work per line in the
// loader, and the words that hold a byte outside the letters cost no work
// per word in the search. Their loops keep their state in locals, written
// back once. Please benchmark any change.
#pragma once

#include <bit>
#include <cstring>

#include "text/byte_rules.h"
#include "text/entry.h"
#include "text/kernels.h"
#include "text/marks.h"

namespace text::generic {

// The bits of a stride that hold bytes of [at, at + left).
inline std::uint64_t bits_within(std::size_t left) {
  return left >= STRIDE ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
}

inline std::size_t lowest_bit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}
// The offset just past the highest bit.
inline std::size_t past_highest_bit(std::uint64_t bits) {
  return STRIDE - static_cast<std::size_t>(std::countl_zero(bits));
}

// The slow way for the line [start, end): `end` is its LF, or, when
// `lf_ends_it` is false, the end of a last line that had none. Leaves its
// word, if it keeps one, followed by LFs up to `end`, or LFs only.
inline void settle_line(char* text, std::size_t start, std::size_t end, bool lf_ends_it) {
  char* const line = text + start;
  const std::size_t length = end - start;
  // CR LF ends a line like LF; a CR at the very end of the file is part of it.
  const bool cr_lf = lf_ends_it && length > 0 && line[length - 1] == '\r';
  std::size_t word_length = 0;
  if (length - (cr_lf ? 1 : 0) > MAX_WORD_LENGTH || fold_entry(line, length, word_length) != 0) {
    word_length = 0;
  }
  std::memset(line + word_length, '\n', length - word_length);
}

// The marks that the lines counted so far are due, in one write: on a
// terminal, each write is a system call.
inline void write_due_marks(LineState& state) {
  static constexpr char DOTS[] =
      "................................................................"
      "................................................................";
  while (state.marks * PROGRESS_EVERY < state.count) {
    const long long due =
        (state.count - state.marks * PROGRESS_EVERY + PROGRESS_EVERY - 1) / PROGRESS_EVERY;
    const auto now = static_cast<std::size_t>(due < 128 ? due : 128);
    std::fwrite(DOTS, 1, now, state.marks_out);
    state.marks += static_cast<long long>(now);
  }
}

// Whether the line that runs into the stride at `at` may end too long in it.
inline bool may_end_too_long(std::size_t at, const LineState& state) {
  return at + STRIDE - state.line_start > MAX_WORD_LENGTH;
}

// Counts the lines of whole strides from `at` on while each holds a line end
// and no byte of the slow way: the loop that a French list spends its time
// in, two strides a turn, with no call inside. A stride without a line end
// stops it, since only there can a line grow too long. Returns where it
// stopped: before the last stride of [at, to), whole or not, or at the first
// one that it could not take.
template <typename Kernel>
[[gnu::always_inline]] inline std::size_t count_plain_strides(char* text, std::size_t at,
                                                              std::size_t to, LineState& state) {
  if (state.special || may_end_too_long(at, state)) return at;
  const std::size_t from = at;
  long long count = state.count;
  for (; to - at > 2 * STRIDE; at += 2 * STRIDE) {
    const LinePair pair = Kernel::mark_pair(text + at);
    if (!pair.plain && (Kernel::special(text + at) | Kernel::special(text + at + STRIDE)) != 0) {
      break;
    }
    if (pair.first_ends == 0 || pair.second_ends == 0) break;
    count += pair.line_ends;
  }
  if (to - at > STRIDE) {
    const std::uint64_t ends = Kernel::line_ends(text + at);
    if (Kernel::special(text + at) == 0 && ends != 0) {
      count += std::popcount(ends);
      at += STRIDE;
    }
  }
  if (at != from) {
    state.line_start = at - STRIDE + past_highest_bit(Kernel::line_ends(text + at - STRIDE));
  }
  state.count = count;
  return at;
}

// The stride at `at`, event by event: its LFs, the bytes that make its lines
// special, and a 0x1A, whose offset it returns.
template <typename Kernel>
[[gnu::always_inline]] inline std::size_t count_stride_slowly(char* text, std::size_t at,
                                                              std::size_t to, LineState& state) {
  const std::uint64_t within = bits_within(to - at);
  for (std::uint64_t events = (Kernel::line_ends(text + at) | Kernel::special(text + at)) & within;
       events != 0; events &= events - 1) {
    const std::size_t where = at + lowest_bit(events);
    const auto byte = static_cast<unsigned char>(text[where]);
    if (byte == '\n') {
      if (state.special || where - state.line_start > MAX_WORD_LENGTH) {
        settle_line(text, state.line_start, where, true);
      }
      ++state.count;
      state.line_start = where + 1;
      state.special = false;
    } else if (byte == byte_rules::END_OF_TEXT) {
      return where;
    } else {
      state.special = true;
    }
  }
  return NO_END_OF_TEXT;
}

template <typename Kernel>
[[gnu::always_inline]] inline std::size_t count_lines(char* text, std::size_t from, std::size_t to,
                                                      LineState& state) {
  std::size_t end_of_text = NO_END_OF_TEXT;
  for (std::size_t at = from; at < to; at += STRIDE) {
    at = count_plain_strides<Kernel>(text, at, to, state);
    if (at >= to) break;
    end_of_text = count_stride_slowly<Kernel>(text, at, to, state);
    if (end_of_text != NO_END_OF_TEXT) break;
  }
  // The marks of what this read brought, which is what has come of a FIFO.
  write_due_marks(state);
  return end_of_text;
}

// Where the search stands in the text, from one batch to the next.
struct WordScan {
  std::size_t at = 0;
  bool carry = false;          // the word running into this stride holds a byte outside
  std::uint64_t in_word = 0;   // 1 when the byte before this stride is a word's
  std::size_t word_start = 0;  // where the word running into this stride starts
};

// A stride that ends words made only of bytes among the letters.
struct StrideEnds {
  std::size_t at;
  std::uint64_t ends;
  std::uint64_t separators;
  std::size_t word_start;  // of the word running into the stride
};
// Strides walked a batch.
inline constexpr std::size_t BATCH = 256;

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
  std::uint64_t in_word = scan.in_word;
  std::size_t word_start = scan.word_start;
  std::size_t gathered = 0;
  const std::size_t stop = size - at > BATCH * STRIDE ? at + BATCH * STRIDE : size;
  const auto stride = [&](std::size_t at) {
    const WordMarks marks = Kernel::mark_words(text + at, tables);
    const std::uint64_t runs = ~marks.separators;
    std::uint64_t sum;
    carry = __builtin_add_overflow(runs, marks.outside | std::uint64_t{carry}, &sum);
    const std::uint64_t ends = marks.separators & ((runs << 1) | in_word) & ~sum;
    in_word = runs >> (STRIDE - 1);
    out[gathered] = {at, ends, marks.separators, word_start};
    gathered += ends != 0;
    word_start = marks.separators != 0 ? at + past_highest_bit(marks.separators) : word_start;
  };
  for (; at + STRIDE < stop; at += 2 * STRIDE) {  // two strides a turn
    stride(at);
    stride(at + STRIDE);
  }
  if (at < stop) {
    stride(at);
    at += STRIDE;
  }
  scan = {at, carry, in_word, word_start};
  return gathered;
}

// Gathered words are handed on this many at most at a time.
inline constexpr std::size_t WORDS = 512;

// Turns the strides' ends into words, one end a turn and with no branch, and
// hands on those of at most `max_length` bytes, as they stand in the text,
// unfolded. A word starts behind the separator before it in its stride, or
// where the word running into the stride starts.
// Not inlined into the walk, so that a profile tells the two apart.
[[gnu::noinline]] inline void take_words(const char* text, StrideEnds* strides,
                                         std::size_t gathered, std::size_t max_length, Take take,
                                         void* context) {
  WordSpan words[WORDS];
  std::size_t count = 0;
  strides[gathered] = {0, 0, 0, 0};  // read, never used
  const StrideEnds* stride = strides;
  std::uint64_t ends = stride->ends;
  for (std::size_t i = 0; i < gathered;) {
    const std::uint64_t end_bit = ends & -ends;
    ends ^= end_bit;
    const std::size_t end = stride->at + lowest_bit(end_bit);
    const std::uint64_t before = stride->separators & (end_bit - 1);
    const std::size_t start =
        before != 0 ? stride->at + past_highest_bit(before) : stride->word_start;
    words[count] = {text + start, end - start};
    count += end - start <= max_length;
    const bool next = ends == 0;
    i += next;
    stride += next;
    ends = next ? stride->ends : ends;
    if (count == WORDS) {
      take(words, count, context);
      count = 0;
    }
  }
  if (count != 0) take(words, count, context);
}

template <typename Kernel>
[[gnu::always_inline]] inline void find_candidates(const char* text, std::size_t size,
                                                   const LetterSet& letters, std::size_t max_length,
                                                   Take take, void* context) {
  const auto tables = Kernel::prepare(letters);
  WordScan scan;
  StrideEnds strides[BATCH + 1];
  while (scan.at < size) {
    const std::size_t gathered = gather_ends<Kernel>(text, size, tables, scan, strides);
    if (gathered != 0) take_words(text, strides, gathered, max_length, take, context);
  }
}

}  // namespace text::generic
