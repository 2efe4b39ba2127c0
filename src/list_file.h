// The list file as the loader reads it: its size where it has one, whether
// it starts with a UTF-16 mark, and its bytes, read after read. Every
// difference between systems in reading a list is here.
#pragma once

#include <cstddef>
#include <cstdio>

namespace list_file {

// Opens the file at `path` for reading in binary mode, with no buffer of its
// own: its blocks go straight into the caller's. nullptr when it can't.
std::FILE* open(const char* path);

// The size of a regular file, or 0 when it is not known: a pipe or a FIFO.
// A directory, which some systems let fopen open, has no size that counts.
std::size_t known_size(std::FILE* file);

// Whether a regular file starts with a UTF-16 byte order mark; the file is
// left as unread as it was.
bool starts_with_utf16_mark(std::FILE* file);

// Reads up to `size` bytes at `out`: a block of a regular file, or, from a
// pipe or a FIFO, what has come so far, so that the caller sees each line
// as it comes rather than once a whole block is there. Returns the number of
// bytes, 0 at the end of the file, -1 when the read fails.
std::ptrdiff_t read_some(std::FILE* file, char* out, std::size_t size);

}  // namespace list_file
