// The SSSE3 primitives: sixteen bytes a register, a stride of 64 bytes in
// four groups. Shared by the SSSE3 kernel and decoder; compiled for SSSE3
// whatever the build's own target.
#pragma once

#include <tmmintrin.h>

#include <cstdint>

#define MOTS_SSSE3_TARGET gnu::target("ssse3")

namespace text::ssse3 {

[[MOTS_SSSE3_TARGET]] inline __m128i load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
[[MOTS_SSSE3_TARGET]] inline void store(void* p, __m128i x) {
  _mm_storeu_si128(static_cast<__m128i*>(p), x);
}
[[MOTS_SSSE3_TARGET]] inline __m128i bytes(unsigned char b) {
  return _mm_set1_epi8(static_cast<char>(b));
}
[[MOTS_SSSE3_TARGET]] inline __m128i high_nibbles(__m128i x) {
  return _mm_and_si128(_mm_srli_epi16(x, 4), bytes(0x0F));
}

// The high bits of four groups, one bit a byte, the first group's lowest.
[[MOTS_SSSE3_TARGET]] inline std::uint64_t mask(const __m128i (&groups)[4]) {
  std::uint64_t bits = 0;
  for (int group = 0; group < 4; ++group) {
    bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(groups[group]))} << (16 * group);
  }
  return bits;
}

// The bytes 80-BF of x, all ones: as signed bytes, those below C0.
[[MOTS_SSSE3_TARGET]] inline __m128i continuations(__m128i x) {
  return _mm_cmplt_epi8(x, bytes(0xC0));
}

// The bytes of x from E0 on, all ones; over many registers, their unsigned
// maximum (_mm_max_epu8) holds one when any does.
[[MOTS_SSSE3_TARGET]] inline __m128i from_e0(__m128i x) {
  return _mm_cmpeq_epi8(_mm_max_epu8(x, bytes(0xE0)), x);
}

// The bytes 80-9F of x, all ones: as signed bytes, those below A0.
[[MOTS_SSSE3_TARGET]] inline __m128i from_80_to_9f(__m128i x) {
  return _mm_cmplt_epi8(x, bytes(0xA0));
}

// Of the raw text whose bytes are x, and behind each one those of `next`
// (x loaded one byte further on), the bytes 80-9F and each byte from E0 on
// that a byte 80-BF follows.
[[MOTS_SSSE3_TARGET]] inline __m128i line_changers(__m128i x, __m128i next) {
  return _mm_or_si128(from_80_to_9f(x), _mm_and_si128(from_e0(x), continuations(next)));
}

// A watch for bytes 80-BF over many registers with one maximum, since SSSE3
// has no signed minimum of bytes: plus 0x40, they are the only bytes from C0
// on. Starts from zero; `watched` is all ones in some byte when one was seen.
[[MOTS_SSSE3_TARGET]] inline __m128i watch_continuations(__m128i most_raised, __m128i x) {
  return _mm_max_epu8(most_raised, _mm_add_epi8(x, bytes(0x40)));
}
[[MOTS_SSSE3_TARGET]] inline __m128i watched(__m128i most_raised) {
  return _mm_cmpeq_epi8(_mm_max_epu8(most_raised, bytes(0xC0)), most_raised);
}

}  // namespace text::ssse3
