// Inputs that several suites share, each written once.
#pragma once

#include <string>
#include <vector>

// a, bb, ccc, dddd, e, ff, ... tttt: five words of each length from 1 to 4,
// and the listing of the first fifteen of them, which all the letters of
// the twenty spell.
inline std::vector<std::string> twenty_words() {
  std::vector<std::string> words;
  for (char c = 'a'; c < 'a' + 20; ++c) words.push_back(std::string(1 + (c - 'a') % 4, c));
  return words;
}
inline const std::string TWENTY_WORDS_LISTED =
    "dddd\nhhhh\nllll\npppp\ntttt\nccc\nggg\nkkk\nooo\nsss\nbb\nff\njj\nnn\nrr\n";

inline std::string all_letters_of(const std::vector<std::string>& words) {
  std::string letters;
  for (const std::string& word : words) letters += word;
  return letters;
}

// Each byte of 0x80 to 0xFF once.
inline std::string high_bytes() {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}
