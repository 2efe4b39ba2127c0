// On POSIX systems the file is read through its descriptor, which nothing
// has read from through the stream: stdio's fread would wait for a whole
// block from a pipe. Elsewhere the stream is all there is.
#include "list_file.h"

#include "text/encoding/encoding.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace list_file {

std::FILE* open(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::size_t known_size(std::FILE* file) {
#ifndef _WIN32
  struct stat status;
  const int fd = fileno(file);
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return 0;
  return static_cast<std::size_t>(status.st_size);
#else
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::rewind(file);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
#endif
}

bool starts_with_utf16_mark(std::FILE* file) {
  unsigned char start[text::MARK_SIZE] = {};
#ifndef _WIN32
  const ssize_t read = pread(fileno(file), start, sizeof start, 0);
  if (read < 0) return false;
  const auto got = static_cast<std::size_t>(read);
#else
  const std::size_t got = std::fread(start, 1, sizeof start, file);
  std::rewind(file);
#endif
  const text::Encoding encoding = text::encoding_of(start, got, true);
  return encoding == text::Encoding::UTF16_LE || encoding == text::Encoding::UTF16_BE;
}

std::ptrdiff_t read_some(std::FILE* file, char* out, std::size_t size) {
#ifndef _WIN32
  if (const int fd = fileno(file); fd >= 0) {
    ssize_t got;
    do {
      got = read(fd, out, size);
    } while (got < 0 && errno == EINTR);
    return got;
  }
#endif
  const std::size_t got = std::fread(out, 1, size, file);
  return got == 0 && std::ferror(file) ? -1 : static_cast<std::ptrdiff_t>(got);
}

}  // namespace list_file
