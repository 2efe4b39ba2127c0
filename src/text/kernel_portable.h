// The portable kernel: a byte at a time through the tables of the rules, on
// any processor. It is the reference of the vector kernels.
#pragma once

#include "text/byte_rules.h"
#include "text/kernels.h"

namespace text {

struct PortableKernel {
  static LineMarks fold_and_mark(char* p) {
    std::uint64_t ends = 0;
    std::uint64_t candidates = 0;
    for (std::size_t i = 0; i < STRIDE; ++i) {
      const auto byte = static_cast<unsigned char>(p[i]);
      p[i] = static_cast<char>(byte_rules::FOLDED[byte]);
      ends |= std::uint64_t{byte == '\n'} << i;
      candidates |= std::uint64_t{byte <= byte_rules::LAST_CANDIDATE} << i;
    }
    return {ends, candidates};
  }

  using Tables = const LetterSet*;
  static Tables prepare(const LetterSet& letters) { return &letters; }

  static WordMarks mark_words(const char* p, Tables letters) {
    std::uint64_t separators = 0;
    std::uint64_t among = 0;
    for (std::size_t i = 0; i < STRIDE; ++i) {
      const auto byte = static_cast<unsigned char>(p[i]);
      separators |= std::uint64_t{byte_rules::is_separator(byte)} << i;
      among |= std::uint64_t{letters->among[byte]} << i;
    }
    return {separators, among};
  }
};

}  // namespace text
