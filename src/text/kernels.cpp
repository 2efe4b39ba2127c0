// The kernels, each instantiated once over the shared logic of text/scan.h,
// and the one ordered choice among them, made the first time one is needed.
#include "text/kernels.h"

#include <cstring>

#include "text/entry.h"
#include "text/kernel_portable.h"
#include "text/scan.h"

// x86 builds carry the SSSE3 and AVX2 kernels and find out at run time which
// ones the processor has; MOTS_PORTABLE builds, for the tests, and other
// processors have the portable one only.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(MOTS_PORTABLE)
#define MOTS_X86_KERNELS
#include "text/kernel_avx2.h"
#include "text/kernel_ssse3.h"
#endif

namespace text {

std::size_t end_last_line(char* text, std::size_t end, LineState& state) {
  if (state.line_start == end) return end;
  if (state.special || end - state.line_start > MAX_WORD_LENGTH) {
    generic::settle_line(text, state.line_start, end, false);
  }
  ++state.count;
  generic::write_due_marks(state);
  return end + 1;  // the LF that the text has behind its end
}

LetterSet make_letter_set(const std::array<bool, 256>& among) {
  LetterSet set;
  // Each high nibble's pattern: which low nibbles make a byte among the letters.
  std::array<std::uint16_t, 16> patterns{};
  for (int b = 0; b < 256; ++b) {
    set.outside[b] = !among[b] && b != '\n';
    if (among[b])
      patterns[b >> 4] = static_cast<std::uint16_t>(patterns[b >> 4] | 1u << (b & 0x0F));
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
  set.high['\n' >> 4] |= LINE_END_CLASS;
  set.low['\n' & 0x0F] |= LINE_END_CLASS;
  return set;
}

namespace {

std::size_t count_lines_portable(char* text, std::size_t from, std::size_t to, LineState& state) {
  return generic::count_lines<PortableKernel>(text, from, to, state);
}
void find_candidates_portable(const char* text, std::size_t size, const LetterSet& letters,
                              std::size_t max_length, Take take, void* context) {
  generic::find_candidates<PortableKernel>(text, size, letters, max_length, take, context);
}

#ifdef MOTS_X86_KERNELS
// Flattened, so that the kernel and the logic are compiled as one, for the
// kernel's instruction set.
[[gnu::target("ssse3"), gnu::flatten]] std::size_t count_lines_ssse3(char* text, std::size_t from,
                                                                     std::size_t to,
                                                                     LineState& state) {
  return generic::count_lines<Ssse3Kernel>(text, from, to, state);
}
[[gnu::target("ssse3"), gnu::flatten]] void find_candidates_ssse3(const char* text,
                                                                  std::size_t size,
                                                                  const LetterSet& letters,
                                                                  std::size_t max_length, Take take,
                                                                  void* context) {
  generic::find_candidates<Ssse3Kernel>(text, size, letters, max_length, take, context);
}
[[MOTS_AVX2_TARGET, gnu::flatten]] std::size_t count_lines_avx2(char* text, std::size_t from,
                                                                std::size_t to, LineState& state) {
  return generic::count_lines<Avx2Kernel>(text, from, to, state);
}
[[MOTS_AVX2_TARGET, gnu::flatten]] void find_candidates_avx2(const char* text, std::size_t size,
                                                             const LetterSet& letters,
                                                             std::size_t max_length, Take take,
                                                             void* context) {
  generic::find_candidates<Avx2Kernel>(text, size, letters, max_length, take, context);
}

bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
bool has_ssse3() { return __builtin_cpu_supports("ssse3"); }
#endif
bool runs_anywhere() { return true; }

struct Choice {
  Kernel kernel;
  bool (*runs_here)();
};

// Best first; the last one runs anywhere.
const Choice CHOICES[] = {
#ifdef MOTS_X86_KERNELS
    {{"avx2", count_lines_avx2, find_candidates_avx2}, has_avx2},
    {{"ssse3", count_lines_ssse3, find_candidates_ssse3}, has_ssse3},
#endif
    {{"portable", count_lines_portable, find_candidates_portable}, runs_anywhere},
};

const Kernel& choose() {
#ifdef MOTS_KERNEL_CAP
  bool under_cap = false;
#else
  bool under_cap = true;
#endif
  for (const Choice& choice : CHOICES) {
#ifdef MOTS_KERNEL_CAP
    under_cap = under_cap || std::strcmp(choice.kernel.name, MOTS_KERNEL_CAP) == 0;
#endif
    if (under_cap && choice.runs_here()) return choice.kernel;
  }
  return CHOICES[std::size(CHOICES) - 1].kernel;
}

}  // namespace

const Kernel& kernel() {
  static const Kernel& chosen = choose();
  return chosen;
}

}  // namespace text
