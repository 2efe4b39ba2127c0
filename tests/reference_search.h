// The straightforward search, kept as the yardstick of the fast one: for every
// word, a fresh copy of the letters, and for every byte of the word a scan of
// the copy for a free letter, which is then marked used with a period.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

inline bool reference_can_form(std::string_view word, std::string letters) {
  for (const char c : word) {
    const std::size_t at = letters.find(c);
    if (at == std::string::npos) return false;
    letters[at] = '.';
  }
  return true;
}

// The distinct words among `words`, taken as they are, that `letters` spell,
// longer first, then by bytes.
inline std::vector<std::string> reference_search(const std::vector<std::string>& words,
                                                 const std::string& letters) {
  const auto longer_first = [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  };
  std::set<std::string, decltype(longer_first)> found(longer_first);
  for (const auto& word : words) {
    if (reference_can_form(word, letters)) found.emplace(word);
  }
  return {found.begin(), found.end()};
}

// What the listing of `found`, in rank order, must be: its first
// `max_count` words, one a line, or the none-found message.
inline std::string reference_listing(const std::vector<std::string>& found, std::size_t max_count) {
  if (found.empty()) return "pas de mots...\n";
  std::string listing;
  for (std::size_t i = 0; i < found.size() && i < max_count; ++i) listing += found[i] + '\n';
  return listing;
}
