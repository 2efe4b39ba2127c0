// What the loader must make of a list file, worked out line by line from the
// rules and without the loader's code: the decoding into ISO 8859-1, the
// text-mode rules, then the folding and the rejecting bytes of each line
// that is short enough to be stored.
#pragma once

#include <string>
#include <vector>

#include "reference_decode.h"
#include "word_list.h"

// The bytes that no stored word holds: those that end a line's word (LF, CR,
// NUL), reject it (blank, apostrophe, period, exclamation mark) or end the
// text (0x1A).
inline const std::string ENDS_OR_REJECTS_A_WORD("\n\r\0\x1A '.!", 8);

// What folding makes of a byte: A to Z become small, the accented small
// letters of French lose their accent, every other byte stays as it is.
inline char folded_by_hand(char b) {
  static const std::string accented =
      "\xE0\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF3\xF4\xF6\xFB\xFC";
  static const std::string base = "aaaceeeeiiooouu";
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b - 'A' + 'a');
  const std::size_t at = accented.find(b);
  return at == std::string::npos ? b : base[at];
}

// The word of one line (without its LF), or "" when the line stores none: a
// blank, apostrophe, period or exclamation mark before the first NUL rejects
// it; the word is what comes before the first CR or NUL, folded.
inline std::string word_of_line(const std::string& line) {
  const std::string scanned = line.substr(0, line.find('\0'));
  if (scanned.find_first_of(" '.!") != std::string::npos) return "";
  std::string word = scanned.substr(0, scanned.find('\r'));
  for (char& c : word) c = folded_by_hand(c);
  return word;
}

struct ReferenceList {
  long long count = 0;
  std::vector<std::string> words;
};

// What the loader must make of a list file once decoded: `decoded`, the
// file's reference_decode.
inline ReferenceList reference_lines(const std::string& decoded) {
  const std::string file = decoded.substr(0, decoded.find('\x1A'));
  ReferenceList list;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find('\n', start);
    std::string line =
        file.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    ++list.count;
    if (line.size() <= MAX_LINE_LENGTH) {
      std::string word = word_of_line(line);
      if (!word.empty()) list.words.push_back(std::move(word));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return list;
}

inline ReferenceList reference_load(const std::string& file) {
  return reference_lines(reference_decode(file));
}

// The form that the loader's text of `file` takes, which the search reads
// its words by: a list in UTF-16 is decoded; one read byte by byte is raw
// UTF-8 when its text, up to a 0x1A, holds a well-formed sequence, else
// Windows-1252 when it holds a byte of that code's own, 80-9F, else ISO
// 8859-1. A last line of byte order marks alone, with no LF, is no line.
inline text::TextForm reference_form(const std::string& file) {
  if (reference_is_utf16(file)) return text::TextForm::ISO_8859_1;
  std::string text = file.substr(0, file.find('\x1A'));
  const std::size_t last_line = text.rfind('\n') + 1;  // 0 when there is no LF
  bool marks_alone = last_line < text.size();
  for (std::size_t at = last_line; at < text.size(); at += 3) {
    marks_alone = marks_alone && text.compare(at, 3, "\xEF\xBB\xBF") == 0;
  }
  if (marks_alone) text.resize(last_line);
  bool holds_1252 = false;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    if (reference_sequence(text, at, c) != 0) return text::TextForm::RAW_UTF8;
    const auto b = static_cast<unsigned char>(text[at++]);
    holds_1252 = holds_1252 || (b >= 0x80 && b <= 0x9F);
  }
  return holds_1252 ? text::TextForm::WINDOWS_1252 : text::TextForm::ISO_8859_1;
}
