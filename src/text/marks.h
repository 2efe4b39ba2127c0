// What a kernel tells of a stride of 64 bytes, one bit per byte, bit i for
// byte i: the common language of the kernels and of the logic above them.
#pragma once

#include <cstdint>

namespace text {

// Two strides of the list as it is read.
struct LinePair {
  std::uint64_t first_ends;   // the LFs of the first stride
  std::uint64_t second_ends;  // and of the second
  int line_ends;              // how many LFs the two hold
  // No byte up to byte_rules::LAST_CANDIDATE but LFs: none of the slow way.
  // When false, there may be some.
  bool plain;
};

// A stride of the text as the search walks it.
struct WordMarks {
  std::uint64_t separators;  // LF
  std::uint64_t outside;     // neither among the letters nor an LF
};

}  // namespace text
