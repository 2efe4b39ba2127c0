// Which kernel the tool runs on: the run-time choice against what the
// processor says it has, and the list of kernels that the tests of every
// path go through. Built into each list of unit tests, so that each checks
// the kernel it is held down to; the runs under older processor models
// pick these tests by the name KernelChoice.
#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <vector>

#include "text/implementation.h"

namespace {

#if defined(__x86_64__) && !defined(MOTS_TESTED_KERNEL)
// What the processor says it has, asked with CPUID itself: the AVX2 kernel
// needs AVX2 with the system's saving of its registers, BMI, BMI2, LZCNT
// and POPCNT; the SSSE3 kernel SSSE3 alone.
bool ymm_registers_saved() {
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (low & 6) == 6;
}

const char* best_kernel_by_cpuid() {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return "portable";
  const bool ssse3 = (ecx >> 9 & 1) != 0;
  const bool popcnt = (ecx >> 23 & 1) != 0;
  // AVX (bit 28), and XGETBV only where OSXSAVE (bit 27) says it may be used.
  const bool ymm_saved = (ecx >> 28 & 1) != 0 && (ecx >> 27 & 1) != 0 && ymm_registers_saved();
  unsigned leaf7_ebx = 0;
  if (__get_cpuid_count(7, 0, &eax, &leaf7_ebx, &ecx, &edx) == 0) leaf7_ebx = 0;
  const bool avx2 = (leaf7_ebx >> 5 & 1) != 0;
  const bool bmi = (leaf7_ebx >> 3 & 1) != 0;
  const bool bmi2 = (leaf7_ebx >> 8 & 1) != 0;
  unsigned extended_ecx = 0;
  if (__get_cpuid(0x80000001, &eax, &ebx, &extended_ecx, &edx) == 0) extended_ecx = 0;
  const bool lzcnt = (extended_ecx >> 5 & 1) != 0;
  if (avx2 && ymm_saved && bmi && bmi2 && lzcnt && popcnt) return "avx2";
  return ssse3 ? "ssse3" : "portable";
}
#endif

// Each build of these tests runs on the kernel it is named for: the portable
// one, the SSSE3 one, or the best that the processor has (also under
// qemu-user's models of older processors).
TEST(KernelChoice, TheTestsRunOnTheKernelTheyAreBuiltFor) {
#ifdef MOTS_TESTED_KERNEL
  EXPECT_STREQ(text::implementation().name, MOTS_TESTED_KERNEL);
#elif defined(__x86_64__)
  EXPECT_STREQ(text::implementation().name, best_kernel_by_cpuid());
#else
  EXPECT_STREQ(text::implementation().name, "portable");
#endif
}

// The tests of every path run each implementation that implementations_here
// gives: were it to leave one out, or all, they would pass all the same. It
// holds the portable one, last, since it runs anywhere, and the one that the
// tool runs on.
TEST(KernelChoice, TheKernelsHereHoldThePortableOneAndTheChosenOne) {
  const std::vector<const text::Implementation*> here = text::implementations_here();
  ASSERT_FALSE(here.empty());
  EXPECT_STREQ(here.back()->name, "portable");
  EXPECT_NE(std::find(here.begin(), here.end(), &text::implementation()), here.end())
      << text::implementation().name << " is not among the kernels here";
}

}  // namespace
