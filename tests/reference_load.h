// What the loader must make of a list file, worked out line by line and
// without its speed: the text-mode rules, then normalize_entry on each line
// that is short enough to be stored.
#pragma once

#include <string>
#include <vector>

#include "word_list.h"

struct ReferenceList {
  long long count = 0;
  std::vector<std::string> words;
};

inline ReferenceList reference_load(std::string file) {
  file = file.substr(0, file.find('\x1A'));
  ReferenceList list;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find('\n', start);
    std::string line =
        file.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    ++list.count;
    std::size_t length;
    if (line.size() <= MAX_WORD_LENGTH && normalize_entry(line.data(), line.size(), length) == 0 &&
        length > 0) {
      list.words.push_back(line.substr(0, length));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return list;
}
