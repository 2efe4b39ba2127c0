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

// Pieces of text that random lists and texts are drawn from, heavy in what
// decoding and loading may get wrong: pairs led by C2 or C3 at the edges of
// their ranges, the oe ligature, characters of three and four bytes (the
// apostrophe, the byte order mark, the euro sign, an emoji, U+10FFFF),
// sequences cut short, overlong or past the table (a surrogate, past
// U+10FFFF), ISO 8859-1 letters, bytes 80-BF alone, bytes that lead nothing,
// and the bytes that end, cut or reject a line (NUL, blank, apostrophe).
inline const std::string TEXT_PIECES[] = {"\xC3\xA9",
                                          "\xC3\xA8",
                                          "\xC3\x89",
                                          "\xC3\x80",
                                          "\xC3\xBF",
                                          "\xC2\xA0",
                                          "\xC2\x80",
                                          "\xC2\xBF",
                                          "\xC5\x93",
                                          "\xE2\x80\x99",
                                          "\xEF\xBB\xBF",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xF4\x8F\xBF\xBF",
                                          "\xC3",
                                          "\xE2\x80",
                                          "\xF0\x9F",
                                          "\xC0\xAF",
                                          "\xE0\x80\xAF",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          "\xE9",
                                          "\xE0",
                                          "\xEA",
                                          "\xFF",
                                          "\xF5",
                                          "\x80",
                                          "\xA9",
                                          "\xAB",
                                          "\xBF",
                                          "\r",
                                          "\r\n",
                                          "\n",
                                          "\n",
                                          std::string(1, '\0'),
                                          " ",
                                          "'"};

// The units in UTF-16 of either order, with its mark.
inline std::string utf16_of(const std::vector<unsigned>& units, bool big_endian) {
  std::string file = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    file += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return file;
}
