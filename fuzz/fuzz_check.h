// What both fuzz targets share: a broken promise ends the run as a finding,
// and each target first makes sure that it fuzzes the kernel it is built for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/implementation.h"

inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

// A target built for a lower kernel that ran on another would fuzz that one
// twice and this one never.
extern "C" inline int LLVMFuzzerInitialize(int*, char***) {
#ifdef MOTS_FUZZED_KERNEL
  if (std::strcmp(text::implementation().name, MOTS_FUZZED_KERNEL) != 0) {
    std::fprintf(stderr, "built for the %s kernel, runs on %s\n", MOTS_FUZZED_KERNEL,
                 text::implementation().name);
    std::exit(1);
  }
#endif
  return 0;
}
