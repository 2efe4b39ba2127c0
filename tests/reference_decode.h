// What decoding must make of a whole file, worked out a code point at a
// time from the rule and without the tool's code: UTF-16 when the file
// starts with its mark, else each well-formed UTF-8 sequence (shortest
// form, no surrogate, at most U+10FFFF) read as its character and every
// other byte as its character in Windows-1252: bytes 80-9F as that code
// page has them (its five undefined ones as themselves), every other byte
// as itself.
#pragma once

#include <cstddef>
#include <string>

// What a character becomes in ISO 8859-1.
inline std::string latin1_of(char32_t c) {
  if (c <= 0xFF) return std::string(1, static_cast<char>(c));
  if (c == 0x152) return "OE";
  if (c == 0x153) return "oe";
  if (c == 0x2018 || c == 0x2019) return "'";
  if (c == 0xFEFF) return "";
  return "?";
}

// The length of the well-formed UTF-8 sequence of a character beyond ASCII
// at file[at], with its code point in c; 0 when there is none.
inline std::size_t reference_sequence(const std::string& file, std::size_t at, char32_t& c) {
  const auto byte = [&file](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  std::size_t length;
  char32_t least;  // the shortest form's least code point
  if (byte(at) >> 5 == 0b110) {
    length = 2, c = byte(at) & 0x1F, least = 0x80;
  } else if (byte(at) >> 4 == 0b1110) {
    length = 3, c = byte(at) & 0x0F, least = 0x800;
  } else if (byte(at) >> 3 == 0b11110) {
    length = 4, c = byte(at) & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (file.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (byte(at + k) >> 6 != 0b10) return 0;
    c = c << 6 | (byte(at + k) & 0x3F);
  }
  if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

// Windows-1252's character of a byte, as Microsoft's table gives it.
inline char32_t windows_1252_of(unsigned char b) {
  switch (b) {
    case 0x80:
      return 0x20AC;  // euro sign
    case 0x82:
      return 0x201A;  // single low-9 quotation mark
    case 0x83:
      return 0x0192;  // f with hook
    case 0x84:
      return 0x201E;  // double low-9 quotation mark
    case 0x85:
      return 0x2026;  // horizontal ellipsis
    case 0x86:
      return 0x2020;  // dagger
    case 0x87:
      return 0x2021;  // double dagger
    case 0x88:
      return 0x02C6;  // modifier circumflex
    case 0x89:
      return 0x2030;  // per mille sign
    case 0x8A:
      return 0x0160;  // S caron
    case 0x8B:
      return 0x2039;  // single left-pointing angle quotation mark
    case 0x8C:
      return 0x0152;  // OE ligature
    case 0x8E:
      return 0x017D;  // Z caron
    case 0x91:
      return 0x2018;  // left single quotation mark
    case 0x92:
      return 0x2019;  // right single quotation mark
    case 0x93:
      return 0x201C;  // left double quotation mark
    case 0x94:
      return 0x201D;  // right double quotation mark
    case 0x95:
      return 0x2022;  // bullet
    case 0x96:
      return 0x2013;  // en dash
    case 0x97:
      return 0x2014;  // em dash
    case 0x98:
      return 0x02DC;  // small tilde
    case 0x99:
      return 0x2122;  // trade mark sign
    case 0x9A:
      return 0x0161;  // s caron
    case 0x9B:
      return 0x203A;  // single right-pointing angle quotation mark
    case 0x9C:
      return 0x0153;  // oe ligature
    case 0x9E:
      return 0x017E;  // z caron
    case 0x9F:
      return 0x0178;  // Y diaeresis
    default:
      return b;  // 81, 8D, 8F, 90 and 9D are undefined
  }
}

inline std::string reference_decode_utf16(const std::string& file, bool big_endian) {
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(file[i]);
    const auto second = static_cast<unsigned char>(file[i + 1]);
    return big_endian ? first * 256u + second : second * 256u + first;
  };
  std::string decoded;
  std::size_t at = 2;  // past the mark
  while (at < file.size()) {
    if (at + 1 == file.size()) {  // an odd last byte
      decoded += '?';
      break;
    }
    const char32_t u = unit(at);
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && at + 3 < file.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF) {
      decoded += latin1_of(0x10000 + (u - 0xD800) * 0x400 + (unit(at + 2) - 0xDC00));
      at += 4;
    } else {
      decoded += high || low ? "?" : latin1_of(u);
      at += 2;
    }
  }
  return decoded;
}

// Whether `file` is UTF-16: whether it starts with the mark FF FE (little-
// endian) or FE FF (big-endian).
inline bool reference_is_utf16(const std::string& file) {
  return file.rfind("\xFF\xFE", 0) == 0 || file.rfind("\xFE\xFF", 0) == 0;
}

// What bytes read byte by byte decode to, with no UTF-16 mark looked for: a
// file that has none, or a word of one.
inline std::string reference_decode_bytes(const std::string& file) {
  std::string decoded;
  decoded.reserve(file.size());
  for (std::size_t at = 0; at < file.size();) {
    char32_t c = 0;
    if (const std::size_t length = reference_sequence(file, at, c); length != 0) {
      decoded += latin1_of(c);
      at += length;
    } else {
      decoded += latin1_of(windows_1252_of(static_cast<unsigned char>(file[at++])));
    }
  }
  return decoded;
}

inline std::string reference_decode(const std::string& file) {
  if (!reference_is_utf16(file)) return reference_decode_bytes(file);
  return reference_decode_utf16(file, file[0] == '\xFE');
}
