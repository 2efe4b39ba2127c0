// The logic of the loader, written once over the kernels of every
// instruction set: a kernel marks a stride's line ends and the bytes of the
// slow way, and this code reads the marks. Included by implementation.cpp
// only, once per kernel.
//
// count_lines is performance-critical: a French list has a line end every
// eleven bytes, so the strides that hold no byte of the slow way (NUL, CR, a
// rejecting byte, 0x1A) cost no work per line. Its loops keep their state in
// locals, written back once. Please benchmark any change.
#pragma once

#include <bit>
#include <cstring>

#include "text/byte_rules.h"
#include "text/entry.h"
#include "text/lines.h"
#include "text/stride_bits.h"

namespace text::generic {

// The slow way for the line [start, end): `end` is its LF, or, when
// `lf_ends_it` is false, the end of a last line that had none. Leaves its
// word, if it keeps one, followed by LFs up to `end`, or LFs only.
inline void settle_line(char* text, std::size_t start, std::size_t end, bool lf_ends_it) {
  char* const line = text + start;
  const std::size_t length = end - start;
  // CR LF ends a line like LF; a CR at the very end of the file is part of it.
  const bool cr_lf = lf_ends_it && length > 0 && line[length - 1] == '\r';
  std::size_t word_length = 0;
  if (length - (cr_lf ? 1 : 0) > MAX_LINE_LENGTH || find_word(line, length, word_length) != 0) {
    word_length = 0;
  }
  std::memset(line + word_length, '\n', length - word_length);
}

// Whether the line that runs into the stride at `at` may end too long in it.
inline bool may_end_too_long(std::size_t at, const LineState& state) {
  return at + STRIDE - state.line_start > MAX_LINE_LENGTH;
}

// The bytes of the slow way in the stride at `at` whose LFs are `ends`, but
// for the CR of each CR LF, which ends its line as the LF does. Only the
// bytes before `to` are told, and only they are looked at for the LF behind
// a CR.
template <typename Kernel>
[[gnu::always_inline]] inline std::uint64_t special_bytes_but_cr_lf(const char* text,
                                                                    std::size_t at, std::size_t to,
                                                                    std::uint64_t ends) {
  const std::uint64_t within = bits_within(to - at);
  const bool lf_behind = to - at > STRIDE && text[at + STRIDE] == '\n';
  const std::uint64_t before_lf = ((ends & within) >> 1) | std::uint64_t{lf_behind} << 63;
  return Kernel::special_bytes(text + at) & ~(Kernel::carriage_returns(text + at) & before_lf) &
         within;
}

// The bytes of the stride at `at` whose LFs are `ends` that the loop below
// can't take: those of the slow way (but the CR of each CR LF, in a list
// whose lines end so) and, watching, the bytes 80-BF.
template <typename Kernel, bool CR_LF, bool WATCH>
[[gnu::always_inline]] inline std::uint64_t stopping_bytes(const char* text, std::size_t at,
                                                           std::size_t to, std::uint64_t ends) {
  const std::uint64_t special = CR_LF ? special_bytes_but_cr_lf<Kernel>(text, at, to, ends)
                                      : Kernel::special_bytes(text + at);
  return WATCH ? special | Kernel::continuations(text + at) : special;
}

// Counts the lines of whole strides from `at` on while each holds a line end
// and no byte of the slow way: the loop that a French list spends its time
// in, two strides a turn, with no call inside. A stride without a line end
// stops it, since only there can a line grow too long. Lists whose lines end
// in CR LF take the loop that lets the CR of each CR LF through. Returns
// where it stopped: before the last stride of [at, to), whole or not, or at
// the first one that it could not take.
template <typename Kernel, bool CR_LF, bool WATCH>
[[gnu::always_inline]] inline std::size_t count_plain_strides(char* text, std::size_t at,
                                                              std::size_t to, LineState& state) {
  if (state.special || may_end_too_long(at, state)) return at;
  const std::size_t from = at;
  long long count = state.count;
  for (; to - at > 2 * STRIDE; at += 2 * STRIDE) {
    const PairLineEnds pair = Kernel::template scan_pair<CR_LF, WATCH>(text + at);
    if (!pair.plain &&
        (stopping_bytes<Kernel, CR_LF, WATCH>(text, at, to, pair.first_ends) |
         stopping_bytes<Kernel, CR_LF, WATCH>(text, at + STRIDE, to, pair.second_ends)) != 0) {
      break;
    }
    if (pair.first_ends == 0 || pair.second_ends == 0) break;
    count += pair.line_ends;
  }
  if (to - at > STRIDE) {
    const std::uint64_t ends = Kernel::line_ends(text + at);
    if (ends != 0 && stopping_bytes<Kernel, CR_LF, WATCH>(text, at, to, ends) == 0) {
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
// special, a 0x1A and, watching, a byte 80-BF, where it stops. Each line end
// tells whether the list's lines end in CR LF.
template <typename Kernel, bool WATCH>
[[gnu::always_inline]] inline Counted count_stride_slowly(char* text, std::size_t at,
                                                          std::size_t to, LineState& state) {
  const std::uint64_t within = bits_within(to - at);
  const std::uint64_t ends = Kernel::line_ends(text + at) & within;
  const std::uint64_t watched = WATCH ? Kernel::continuations(text + at) & within : 0;
  for (std::uint64_t events = ends | special_bytes_but_cr_lf<Kernel>(text, at, to, ends) | watched;
       events != 0; events &= events - 1) {
    const std::size_t where = at + lowest_bit(events);
    const auto byte = static_cast<unsigned char>(text[where]);
    if (byte == '\n') {
      if (state.special || where - state.line_start > MAX_LINE_LENGTH) {
        settle_line(text, state.line_start, where, true);
      }
      ++state.count;
      state.cr_lf = where != state.line_start && text[where - 1] == '\r';
      state.line_start = where + 1;
      state.special = false;
    } else if (byte == byte_rules::END_OF_TEXT) {
      return {Stop::END_OF_TEXT, where};
    } else if (byte >= 0x80) {  // no byte of the slow way is (no_special_byte_from_0x80)
      return {Stop::CONTINUATION, where};
    } else {
      state.special = true;
    }
  }
  return {};
}

template <typename Kernel, bool WATCH>
[[gnu::always_inline]] inline Counted count_lines(char* text, std::size_t from, std::size_t to,
                                                  LineState& state) {
  for (std::size_t at = from; at < to; at += STRIDE) {
    at = state.cr_lf ? count_plain_strides<Kernel, true, WATCH>(text, at, to, state)
                     : count_plain_strides<Kernel, false, WATCH>(text, at, to, state);
    if (at >= to) break;
    const Counted counted = count_stride_slowly<Kernel, WATCH>(text, at, to, state);
    if (counted.stop != Stop::NOWHERE) return counted;
  }
  return {};
}

template <typename Kernel>
[[gnu::always_inline]] inline Counted count_lines(char* text, std::size_t from, std::size_t to,
                                                  LineState& state, Watch watch) {
  return watch == Watch::CONTINUATIONS ? count_lines<Kernel, true>(text, from, to, state)
                                       : count_lines<Kernel, false>(text, from, to, state);
}

}  // namespace text::generic
