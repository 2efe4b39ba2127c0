// The one place that picks, at run time, how the text is read: the routines
// of the loader (decoding UTF-16 and counting lines) and of the search,
// compiled once for each instruction set (an implementation), best first.
#pragma once

#include <vector>

#include "text/candidates.h"
#include "text/encoding/utf16.h"
#include "text/lines.h"

namespace text {

struct Implementation {
  const char* name;  // the kernel's: "avx2", "ssse3" or "portable"
  utf16::Decode decode_utf16;
  CountLines count_lines;
  FindCandidates find_candidates;
};

// The best implementation that this processor runs (MOTS_KERNEL_CAP, at
// build time, can hold the choice down to "ssse3" or "portable", for the
// tests).
const Implementation& implementation();

// Every implementation that this build holds and this processor runs, best
// first, whatever the cap: for the tests of each against the others.
std::vector<const Implementation*> implementations_here();

}  // namespace text
