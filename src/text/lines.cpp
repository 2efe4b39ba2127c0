// The end of a load: the last line, which has no LF of its own.
#include "text/lines.h"

#include "text/entry.h"
#include "text/lines_logic.h"

namespace text {

std::size_t end_last_line(char* text, std::size_t end, LineState& state, Watch watch) {
  if (state.line_start == end) return end;
  if (state.special || end - state.line_start > MAX_LINE_LENGTH) {
    if (watch != Watch::LEADS_FROM_E0) {
      generic::settle_line(text, state.line_start, end, false);
    } else if (!generic::settle_utf8_line(text, state.line_start, end, false, state)) {
      return end;  // byte order marks alone, which decode to nothing: no line
    }
  }
  ++state.count;
  return end + 1;  // the LF that the text has behind its end
}

}  // namespace text
