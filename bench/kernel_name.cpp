// Prints the name of the kernel that the tool picks on this processor.
#include <cstdio>

#include "text/implementation.h"

int main() { std::puts(text::implementation().name); }
