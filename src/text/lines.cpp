// The end of a load: the last line, which has no LF of its own.
#include "text/lines.h"

#include <algorithm>

#include "text/rules/entry.h"
#include "text/rules/settle.h"

namespace text {

std::size_t end_last_line(char* text, std::size_t end, LineState& state, TextForm form) {
  if (state.line_start == end) return end;
  const bool decoded = form == TextForm::ISO_8859_1;
  // Once a line of Windows-1252 is seen, the watch passes bytes that read as
  // two (0x9C).
  const bool may_read_longer = form == TextForm::WINDOWS_1252 && state.windows_1252_seen;
  if (state.special || may_read_too_long(end - state.line_start, may_read_longer)) {
    // Text read byte by byte reads alike as Windows-1252 and as raw UTF-8
    // where it holds no sequence.
    const Settled settled =
        decoded ? settle_line<TextForm::ISO_8859_1>(text, state.line_start, end, false)
                : settle_line<TextForm::RAW_UTF8>(text, state.line_start, end, false);
    if (!settled.reads_as_something) return end;  // byte order marks alone: no line
    state.utf8_excess = std::max(state.utf8_excess, settled.excess);
    state.sequence_seen = state.sequence_seen || settled.holds_sequence;
    state.windows_1252_seen = state.windows_1252_seen || settled.holds_1252;
  }
  ++state.count;
  return end + 1;  // the LF that the text has behind its end
}

}  // namespace text
