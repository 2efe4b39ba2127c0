// The logic of the loader, written once over the kernels of every
// instruction set: a kernel marks a stride's line ends and the bytes of the
// slow way, and this code reads the marks; the slow way itself is plain
// code, in rules/settle.h. Included by implementation.cpp only, once per
// kernel.
//
// count_lines is performance-critical: a French list has a line end every
// eleven bytes, so the strides that hold no byte of the slow way (NUL, CR,
// 0x1A) cost no work per line; a line that a rejecting byte drops is one of
// them, left as it stands. Its loops keep their state in
// locals, written back once. Please benchmark any change.
#pragma once

#include <algorithm>
#include <bit>

#include "text/encoding/utf8.h"
#include "text/lines.h"
#include "text/rules/byte_rules.h"
#include "text/rules/entry.h"
#include "text/rules/settle.h"
#include "text/stride_bits.h"

namespace text::generic {

// What the text that each watch counts holds.
template <Watch WATCH>
inline constexpr TextForm FORM_WATCHED = WATCH == Watch::NOTHING         ? TextForm::ISO_8859_1
                                         : WATCH == Watch::CONTINUATIONS ? TextForm::WINDOWS_1252
                                                                         : TextForm::RAW_UTF8;

// Whether the watch looks only at the bytes 80-BF that may change a line of
// Windows-1252: once the text, read byte by byte, has shown one of its
// characters. It then passes bytes that read as two (0x9C).
template <Watch WATCH>
inline bool watches_1252_changers(const LineState& state) {
  return WATCH == Watch::CONTINUATIONS && state.windows_1252_seen;
}

// Whether the line that runs into the stride at `at` may end too long in it,
// its bytes measured as if each read as two once `seen_1252`.
inline bool may_end_too_long(std::size_t at, const LineState& state, bool seen_1252) {
  return may_read_too_long(at + STRIDE - state.line_start, seen_1252);
}

// The kernels' watch over raw text: bytes 80-9F, and bytes from E0 on
// followed by one 80-BF.
static_assert(utf8::STRAYS_READ_AS_THEMSELVES_FROM == 0xA0 && utf8::LONG_LEADS_FROM == 0xE0,
              "the kernels' watch for the bytes that may change a line of raw text");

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

// The bytes 80-BF of the stride at `at` that may change their line in text
// of Windows-1252: one behind a byte that leads a sequence (the first byte
// of the text has none before it), and one 80-9F whose character changes
// its line. The scan's exact look and the slow way only, which few strides
// take: each byte 80-BF is looked at on its own.
template <typename Kernel>
inline std::uint64_t changers_of_1252(const char* text, std::size_t at) {
  std::uint64_t changers = 0;
  for (std::uint64_t high = Kernel::continuations(text + at); high != 0; high &= high - 1) {
    const std::size_t where = at + lowest_bit(high);
    const bool behind_a_lead =
        where != 0 && utf8::LEAD_RULES[static_cast<unsigned char>(text[where - 1])].length != 0;
    if (behind_a_lead || CHANGES_ITS_LINE_IN_1252[static_cast<unsigned char>(text[where])]) {
      changers |= high & -high;
    }
  }
  return changers;
}

// The bytes watched for in the stride at `at`, reading one byte past it (and
// one before it): watching for bytes 80-BF, only those that change a line
// of Windows-1252 once `seen_1252`.
template <typename Kernel, Watch WATCH>
[[gnu::always_inline]] inline std::uint64_t watched_bytes(const char* text, std::size_t at,
                                                          bool seen_1252) {
  if constexpr (WATCH == Watch::CONTINUATIONS) {
    return seen_1252 ? changers_of_1252<Kernel>(text, at) : Kernel::continuations(text + at);
  }
  if constexpr (WATCH == Watch::LINE_CHANGERS) return Kernel::line_changers(text + at);
  return 0;
}

// The bytes of the stride at `at` whose LFs are `ends` that the loop below
// can't take: those of the slow way (but the CR of each CR LF, in a list
// whose lines end so) and those watched for.
template <typename Kernel, bool CR_LF, Watch WATCH>
[[gnu::always_inline]] inline std::uint64_t stopping_bytes(const char* text, std::size_t at,
                                                           std::size_t to, std::uint64_t ends,
                                                           bool seen_1252) {
  const std::uint64_t special = CR_LF ? special_bytes_but_cr_lf<Kernel>(text, at, to, ends)
                                      : Kernel::special_bytes(text + at);
  return special | watched_bytes<Kernel, WATCH>(text, at, seen_1252);
}

// Whether the pair of strides at `at`, which the scan found not plain, holds
// a byte that the loop below can't take. Out of line: the scan's registers
// stay its own, and this exact look is rare. The masks come by value, in
// registers: a pair passed by reference would be stored at each scan.
template <typename Kernel, bool CR_LF, Watch WATCH>
[[gnu::noinline, gnu::cold]] bool pair_stops(const char* text, std::size_t at, std::size_t to,
                                             std::uint64_t first_ends, std::uint64_t second_ends,
                                             bool seen_1252) {
  return (stopping_bytes<Kernel, CR_LF, WATCH>(text, at, to, first_ends, seen_1252) |
          stopping_bytes<Kernel, CR_LF, WATCH>(text, at + STRIDE, to, second_ends, seen_1252)) != 0;
}

// Counts the lines of whole strides from `at` on while each holds a line end
// and no byte of the slow way: the loop that a French list spends its time
// in, two strides a turn, with no call inside. A stride without a line end
// stops it, since only there can a line grow too long. Lists whose lines end
// in CR LF take the loop that lets the CR of each CR LF through. Returns
// where it stopped: before the last stride of [at, to), whole or not, or at
// the first one that it could not take.
template <typename Kernel, bool CR_LF, Watch WATCH>
[[gnu::always_inline]] inline std::size_t count_plain_strides(char* text, std::size_t at,
                                                              std::size_t to, LineState& state) {
  const bool seen_1252 = watches_1252_changers<WATCH>(state);
  if (state.special || may_end_too_long(at, state, seen_1252)) return at;
  const std::size_t from = at;
  long long count = state.count;
  // A pair starts below this offset, which leaves more than the pair before
  // `to` (`at` is below `to`): one compare a turn.
  const std::size_t pairs_end = to > 2 * STRIDE ? to - 2 * STRIDE : 0;
  for (; at < pairs_end; at += 2 * STRIDE) {
    const PairLineEnds pair = Kernel::template scan_pair<CR_LF, WATCH>(text + at);
    if (!pair.plain && pair_stops<Kernel, CR_LF, WATCH>(text, at, to, pair.first_ends,
                                                        pair.second_ends, seen_1252)) {
      break;
    }
    if (pair.first_ends == 0 || pair.second_ends == 0) break;
    count += pair.line_ends;
  }
  if (to - at > STRIDE) {
    const std::uint64_t ends = Kernel::line_ends(text + at);
    if (ends != 0 && stopping_bytes<Kernel, CR_LF, WATCH>(text, at, to, ends, seen_1252) == 0) {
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

// The bytes watched for in the stride at `at`, of those before `to`. The
// byte after the last one before `to` is not read yet: a byte from E0 on
// there counts as followed by one 80-BF.
template <typename Kernel, Watch WATCH>
[[gnu::always_inline]] inline std::uint64_t watched_before(const char* text, std::size_t at,
                                                           std::size_t to, bool seen_1252) {
  std::uint64_t watched = watched_bytes<Kernel, WATCH>(text, at, seen_1252) & bits_within(to - at);
  if constexpr (WATCH == Watch::LINE_CHANGERS) {
    if (to - at <= STRIDE && static_cast<unsigned char>(text[to - 1]) >= utf8::LONG_LEADS_FROM) {
      watched |= std::uint64_t{1} << (to - 1 - at);
    }
  }
  return watched;
}

// The stride at `at`, event by event: its LFs, the bytes that make its lines
// special, a 0x1A and the bytes watched for, which make their line special.
// Watching for bytes 80-BF, it stops past a line that holds a UTF-8
// sequence, from where the text is raw UTF-8. Each line end tells whether
// the list's lines end in CR LF.
template <typename Kernel, Watch WATCH>
[[gnu::always_inline]] inline Counted count_stride_slowly(char* text, std::size_t at,
                                                          std::size_t to, LineState& state) {
  const std::uint64_t within = bits_within(to - at);
  const std::uint64_t ends = Kernel::line_ends(text + at) & within;
  const std::uint64_t watched =
      watched_before<Kernel, WATCH>(text, at, to, watches_1252_changers<WATCH>(state));
  for (std::uint64_t events = ends | special_bytes_but_cr_lf<Kernel>(text, at, to, ends) | watched;
       events != 0; events &= events - 1) {
    const std::size_t where = at + lowest_bit(events);
    const auto byte = static_cast<unsigned char>(text[where]);
    if (byte == '\n') {
      bool sequence = false;
      if (state.special ||
          may_read_too_long(where - state.line_start, watches_1252_changers<WATCH>(state))) {
        const Settled settled =
            settle_line<FORM_WATCHED<WATCH>>(text, state.line_start, where, true);
        state.utf8_excess = std::max(state.utf8_excess, settled.excess);
        state.windows_1252_seen = state.windows_1252_seen || settled.holds_1252;
        sequence = settled.holds_sequence;
      }
      ++state.count;
      state.cr_lf = where != state.line_start && text[where - 1] == '\r';
      state.line_start = where + 1;
      state.special = false;
      if (WATCH == Watch::CONTINUATIONS && sequence) {
        state.sequence_seen = true;
        return {Stop::SEQUENCE, where + 1};
      }
    } else if (byte == byte_rules::END_OF_TEXT) {
      return {Stop::END_OF_TEXT, where};
    } else {
      state.special = true;
    }
  }
  return {};
}

template <typename Kernel, Watch WATCH>
[[gnu::always_inline]] inline Counted count_lines(char* text, std::size_t from, std::size_t to,
                                                  LineState& state) {
  std::size_t at = from;
  while (at < to) {
    at = state.cr_lf ? count_plain_strides<Kernel, true, WATCH>(text, at, to, state)
                     : count_plain_strides<Kernel, false, WATCH>(text, at, to, state);
    if (at >= to) break;
    const Counted counted = count_stride_slowly<Kernel, WATCH>(text, at, to, state);
    if (counted.stop != Stop::NOWHERE) return counted;
    at += STRIDE;
  }
  return {};
}

template <typename Kernel>
[[gnu::always_inline]] inline Counted count_lines(char* text, std::size_t from, std::size_t to,
                                                  LineState& state, Watch watch) {
  switch (watch) {
    case Watch::CONTINUATIONS:
      return count_lines<Kernel, Watch::CONTINUATIONS>(text, from, to, state);
    case Watch::LINE_CHANGERS:
      return count_lines<Kernel, Watch::LINE_CHANGERS>(text, from, to, state);
    default:
      return count_lines<Kernel, Watch::NOTHING>(text, from, to, state);
  }
}

}  // namespace text::generic
