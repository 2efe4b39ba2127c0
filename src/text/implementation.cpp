// The implementations, each the logic of the loader and of the search
// instantiated once over one kernel, and the one ordered choice among them,
// made the first time one is needed.
#include "text/implementation.h"

#include <cstring>
#include <iterator>

#include "text/encoding/utf16.h"
#include "text/generic/candidates.h"
#include "text/generic/lines.h"
#include "text/portable/kernel.h"

// x86 builds carry the SSSE3 and AVX2 kernels and UTF-16 decoders and find
// out at run time which ones the processor has; MOTS_PORTABLE builds, for
// the tests, and other processors have the portable kernel and the scalar
// decoder only.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(MOTS_PORTABLE)
#define MOTS_X86_KERNELS
#include "text/avx2/kernel.h"
#include "text/avx2/utf16.h"
#include "text/generic/utf16.h"
#include "text/ssse3/kernel.h"
#include "text/ssse3/utf16.h"
// glibc's header defines its functions with C's _Bool, which g++ takes in
// C++ and clang++ does not.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define MOTS_LIBC_CPU_FEATURES 1
#else
#include <cpuid.h>
#define MOTS_LIBC_CPU_FEATURES 0
#endif
#endif

namespace text {

namespace {

Counted count_lines_portable(char* text, std::size_t from, std::size_t to, LineState& state,
                             Watch watch) {
  return generic::count_lines<PortableKernel>(text, from, to, state, watch);
}
void find_candidates_portable(char* text, std::size_t size, const LetterSet& letters,
                              std::size_t max_length, TakeCandidates take, void* context) {
  generic::find_candidates<PortableKernel>(text, size, letters, max_length, take, context);
}

#ifdef MOTS_X86_KERNELS
// Flattened, so that the kernel and the logic are compiled as one, for the
// kernel's instruction set.
[[MOTS_SSSE3_TARGET, gnu::flatten]] std::size_t decode_utf16_ssse3(char* text, std::size_t from,
                                                                   std::size_t to, bool at_end,
                                                                   utf16::Decoder& decoder) {
  return generic::decode_utf16<Ssse3Utf16Decoder>(text, from, to, at_end, decoder);
}
[[MOTS_SSSE3_TARGET, gnu::flatten]] Counted count_lines_ssse3(char* text, std::size_t from,
                                                              std::size_t to, LineState& state,
                                                              Watch watch) {
  return generic::count_lines<Ssse3Kernel>(text, from, to, state, watch);
}
[[MOTS_SSSE3_TARGET, gnu::flatten]] void find_candidates_ssse3(char* text, std::size_t size,
                                                               const LetterSet& letters,
                                                               std::size_t max_length,
                                                               TakeCandidates take, void* context) {
  generic::find_candidates<Ssse3Kernel>(text, size, letters, max_length, take, context);
}
[[MOTS_AVX2_TARGET, gnu::flatten]] std::size_t decode_utf16_avx2(char* text, std::size_t from,
                                                                 std::size_t to, bool at_end,
                                                                 utf16::Decoder& decoder) {
  return generic::decode_utf16<Avx2Utf16Decoder>(text, from, to, at_end, decoder);
}
[[MOTS_AVX2_TARGET, gnu::flatten]] Counted count_lines_avx2(char* text, std::size_t from,
                                                            std::size_t to, LineState& state,
                                                            Watch watch) {
  return generic::count_lines<Avx2Kernel>(text, from, to, state, watch);
}
[[MOTS_AVX2_TARGET, gnu::flatten]] void find_candidates_avx2(char* text, std::size_t size,
                                                             const LetterSet& letters,
                                                             std::size_t max_length,
                                                             TakeCandidates take, void* context) {
  generic::find_candidates<Avx2Kernel>(text, size, letters, max_length, take, context);
}

// The features as the C library found them when the program started, where
// it tells them (glibc), else as the compiler's run time asks the processor
// at start: a dozen cpuid instructions, which a virtual machine traps, at a
// microsecond or more each, on every run.
#if MOTS_LIBC_CPU_FEATURES
bool has_avx2() {
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
         CPU_FEATURE_ACTIVE(LZCNT) && CPU_FEATURE_ACTIVE(POPCNT);
}
bool has_ssse3() { return CPU_FEATURE_ACTIVE(SSSE3); }
#else
// LZCNT, which not every compiler's run time names: one cpuid more.
bool has_lzcnt() {
  unsigned eax, ebx, ecx, edx;
  return __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0 && (ecx >> 5 & 1) != 0;
}
bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") && has_lzcnt();
}
bool has_ssse3() { return __builtin_cpu_supports("ssse3"); }
#endif
#endif
bool runs_anywhere() { return true; }

struct Choice {
  Implementation implementation;
  bool (*runs_here)();
};

// Best first; the last one runs anywhere.
const Choice CHOICES[] = {
#ifdef MOTS_X86_KERNELS
    {{"avx2", decode_utf16_avx2, count_lines_avx2, find_candidates_avx2}, has_avx2},
    {{"ssse3", decode_utf16_ssse3, count_lines_ssse3, find_candidates_ssse3}, has_ssse3},
#endif
    {{"portable", utf16::decode, count_lines_portable, find_candidates_portable}, runs_anywhere},
};

const Implementation& choose() {
#ifdef MOTS_KERNEL_CAP
  bool under_cap = false;
#else
  bool under_cap = true;
#endif
  for (const Choice& choice : CHOICES) {
#ifdef MOTS_KERNEL_CAP
    under_cap = under_cap || std::strcmp(choice.implementation.name, MOTS_KERNEL_CAP) == 0;
#endif
    if (under_cap && choice.runs_here()) return choice.implementation;
  }
  return CHOICES[std::size(CHOICES) - 1].implementation;
}

}  // namespace

const Implementation& implementation() {
  static const Implementation& chosen = choose();
  return chosen;
}

std::vector<const Implementation*> implementations_here() {
  std::vector<const Implementation*> here;
  for (const Choice& choice : CHOICES) {
    if (choice.runs_here()) here.push_back(&choice.implementation);
  }
  return here;
}

}  // namespace text
