// The logic of the loader and of the search, written once over the kernels
// of every instruction set: a kernel marks a stride's bytes, and this code
// reads the marks. Included by kernels.cpp only, once per kernel.
//
// count_lines is performance-critical: a French list has a line end every
// eleven bytes, so a stride that holds no byte up to LAST_CANDIDATE but LFs
// costs no work per line; the others look at those bytes one by one, and
// only the lines that hold a byte of the slow way (NUL, CR, a rejecting
// byte, 0x1A) or that are too long are settled byte by byte. Please
// benchmark any change.
#pragma once

#include <bit>
#include <cstring>

#include "text/byte_rules.h"
#include "text/kernels.h"
#include "word_list.h"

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
  if (length - (cr_lf ? 1 : 0) > MAX_WORD_LENGTH ||
      normalize_entry(line, length, word_length) != 0) {
    word_length = 0;
  }
  std::memset(line + word_length, '\n', length - word_length);
}

inline void write_due_marks(LineState& state) {
  while (state.marks * PROGRESS_EVERY < state.count) {
    std::fputc('.', state.marks_out);
    ++state.marks;
  }
}

// Counts the lines of whole strides from `at` on while they hold no byte of
// the slow way and no line too long: the loop that a French list spends its time
// in, with no call inside, so that the kernel's constants stay in registers.
// Returns where it stopped: the last stride of [at, to), whole or not, or the
// first one that it could not take.
template <typename Kernel>
[[gnu::always_inline]] inline std::size_t count_plain_strides(char* text, std::size_t at,
                                                              std::size_t to, LineState& state) {
  // A line that may end too long in the first stride goes the slow way.
  if (state.special || at + STRIDE - state.line_start > MAX_WORD_LENGTH) return at;
  std::size_t line_start = state.line_start;
  long long count = state.count;
  for (; to - at > STRIDE; at += STRIDE) {
    const LineMarks marks = Kernel::mark_lines(text + at);
    if (marks.candidates != marks.line_ends) break;
    if (marks.line_ends != 0) {
      count += std::popcount(marks.line_ends);
      line_start = at + past_highest_bit(marks.line_ends);
    } else if (at + 2 * STRIDE - line_start > MAX_WORD_LENGTH) {
      // The line may end too long in the next stride: each of its strides
      // goes the slow way, which measures it.
      break;
    }
  }
  state.line_start = line_start;
  state.count = count;
  return at;
}

// The stride at `at`, byte of the slow way by byte: its LFs, the bytes that
// make its lines special, and a 0x1A, whose offset it returns.
template <typename Kernel>
[[gnu::always_inline]] inline std::size_t count_stride_slowly(char* text, std::size_t at,
                                                              std::size_t to, LineState& state) {
  const std::uint64_t within = bits_within(to - at);
  for (std::uint64_t events = Kernel::mark_lines(text + at).candidates & within; events != 0;
       events &= events - 1) {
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
    } else if (byte_rules::is_special(byte)) {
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

// Where the search stands in the text, from one batch of candidates to the
// next.
struct WordScan {
  std::size_t at = 0;
  bool carry = false;          // the word running into this stride holds a byte outside
  std::uint64_t in_word = 0;   // 1 when the byte before this stride is a word's
  std::size_t word_start = 0;  // where the word running into this stride starts
};

struct Candidate {
  std::size_t start;
  std::size_t length;
};
inline constexpr std::size_t BATCH = 512;

// A word ends at each separator; it is a candidate when none of its bytes
// falls outside the letters. With `runs` the bits of word bytes and `outside`
// those of them not among the letters, runs + outside carries out of each
// run that holds such a byte into the separator that ends it: the sum marks
// exactly the words to pass over, with no work per word. The carry out of a
// stride goes into the next, for words that run across. Gathers candidates
// into `out` until it is nearly full, with no call inside.
template <typename Kernel, typename Tables>
[[gnu::always_inline]] inline std::size_t gather_candidates(const char* text, std::size_t size,
                                                            const Tables& tables,
                                                            std::size_t max_length, WordScan& scan,
                                                            Candidate* out) {
  std::size_t gathered = 0;
  WordScan at = scan;
  for (; at.at < size && gathered <= BATCH - STRIDE; at.at += STRIDE) {
    const WordMarks marks = Kernel::mark_words(text + at.at, tables);
    const std::uint64_t runs = ~marks.separators;
    const std::uint64_t outside = runs & ~marks.among;
    std::uint64_t sum;
    const bool first_carry = __builtin_add_overflow(runs, outside, &sum);
    const bool second_carry = __builtin_add_overflow(sum, std::uint64_t{at.carry}, &sum);
    at.carry = first_carry || second_carry;
    std::uint64_t ends = marks.separators & ((runs << 1) | at.in_word) & ~sum;
    at.in_word = runs >> (STRIDE - 1);
    for (; ends != 0; ends &= ends - 1) {
      const std::size_t end = lowest_bit(ends);
      const std::uint64_t before = marks.separators & ((std::uint64_t{1} << end) - 1);
      const std::size_t start = before != 0 ? at.at + past_highest_bit(before) : at.word_start;
      out[gathered] = {start, at.at + end - start};
      gathered += out[gathered].length <= max_length;
    }
    if (marks.separators != 0) at.word_start = at.at + past_highest_bit(marks.separators);
  }
  scan = at;
  return gathered;
}

template <typename Kernel>
[[gnu::always_inline]] inline void find_candidates(char* text, std::size_t size,
                                                   const LetterSet& letters, std::size_t max_length,
                                                   Take take, void* context) {
  const auto tables = Kernel::prepare(letters);
  WordScan scan;
  Candidate batch[BATCH];
  while (scan.at < size) {
    const std::size_t gathered =
        gather_candidates<Kernel>(text, size, tables, max_length, scan, batch);
    for (std::size_t i = 0; i < gathered; ++i) {
      Kernel::fold_word(text + batch[i].start, batch[i].length);
      take(text + batch[i].start, batch[i].length, context);
    }
  }
}

}  // namespace text::generic
