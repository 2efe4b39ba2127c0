// Prints the name of the kernel that the tool picks on this processor.
#include <cstdio>

#include "text/kernels.h"

int main() { std::puts(text::kernel().name); }
