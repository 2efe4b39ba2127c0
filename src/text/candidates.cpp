// The letter classes of a search, as the kernels look them up.
#include "text/candidates.h"

#include <cstdint>

#include "text/rules/byte_rules.h"

namespace text {

LetterSet make_letter_set(const std::array<bool, 256>& among) {
  LetterSet set;
  // Each high nibble's pattern: which low nibbles make a byte among the letters.
  std::array<std::uint16_t, 16> patterns{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // A rejecting byte is never among: the lines that hold one are dropped
    // ones, which the loader may leave in the text as they stand.
    const bool in = among[b] && !byte_rules::is_rejecting(byte);
    set.outside[b] = !in && !byte_rules::is_separator(byte);
    if (in) patterns[b >> 4] = static_cast<std::uint16_t>(patterns[b >> 4] | 1u << (b & 0x0F));
  }
  constexpr int CLASSES = 7;
  std::array<std::uint16_t, CLASSES> class_patterns{};
  int classes = 0;
  for (int high = 0; high < 16; ++high) {
    if (patterns[high] == 0) continue;
    int c = 0;
    while (c < classes && class_patterns[c] != patterns[high]) ++c;
    if (c == classes && classes < CLASSES) ++classes;
    c = c < classes ? c : CLASSES - 1;  // past seven, the last class takes in the rest
    class_patterns[c] = static_cast<std::uint16_t>(class_patterns[c] | patterns[high]);
    set.high[high] = static_cast<unsigned char>(1u << c);
  }
  for (int c = 0; c < classes; ++c) {
    for (int low = 0; low < 16; ++low) {
      if ((class_patterns[c] >> low & 1u) != 0) set.low[low] |= static_cast<unsigned char>(1u << c);
    }
  }
  for (const unsigned char separator : {'\n', '\r'}) {
    static_assert('\n' >> 4 == '\r' >> 4, "the separators share their high nibble's entry");
    set.high[separator >> 4] |= LINE_END_CLASS;
    set.low[separator & 0x0F] |= LINE_END_CLASS;
  }
  return set;
}

}  // namespace text
