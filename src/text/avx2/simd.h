// The AVX2 primitives: 32 bytes a register, a stride of 64 bytes in two
// halves. Shared by the AVX2 kernel and decoder; compiled for AVX2 (with
// BMI, BMI2, LZCNT and POPCNT, which the kernel's bit work takes) whatever
// the build's own target.
#pragma once

#include <immintrin.h>

#include <cstdint>

#define MOTS_AVX2_TARGET gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")

namespace text::avx2 {

[[MOTS_AVX2_TARGET]] inline __m256i load(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
[[MOTS_AVX2_TARGET]] inline void store(void* p, __m256i x) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), x);
}
// Sixteen bytes in both lanes, for a lookup by shuffle, which works on each
// lane.
[[MOTS_AVX2_TARGET]] inline __m256i table(const void* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
}
[[MOTS_AVX2_TARGET]] inline __m256i bytes(unsigned char b) {
  return _mm256_set1_epi8(static_cast<char>(b));
}
[[MOTS_AVX2_TARGET]] inline __m256i high_nibbles(__m256i x) {
  return _mm256_and_si256(_mm256_srli_epi16(x, 4), bytes(0x0F));
}

// The high bits of two halves, one bit a byte, the first half's lowest.
[[MOTS_AVX2_TARGET]] inline std::uint64_t mask(__m256i low_half, __m256i high_half) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low_half))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high_half))} << 32;
}

// The bytes 80-BF of x, all ones: as signed bytes, those below C0. Over many
// registers, their signed minimum (_mm256_min_epi8) holds one when any does.
[[MOTS_AVX2_TARGET]] inline __m256i continuations(__m256i x) {
  return _mm256_cmpgt_epi8(bytes(0xC0), x);
}

// The bytes of x from E0 on, all ones; over many registers, their unsigned
// maximum (_mm256_max_epu8) holds one when any does.
[[MOTS_AVX2_TARGET]] inline __m256i from_e0(__m256i x) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(x, bytes(0xE0)), x);
}

// The bytes 80-9F of x, all ones: as signed bytes, those below A0. Over many
// registers, their signed minimum holds one when any does.
[[MOTS_AVX2_TARGET]] inline __m256i from_80_to_9f(__m256i x) {
  return _mm256_cmpgt_epi8(bytes(0xA0), x);
}

// Of the raw text whose bytes are x, and behind each one those of `next`
// (x loaded one byte further on), the bytes 80-9F and each byte from E0 on
// that a byte 80-BF follows.
[[MOTS_AVX2_TARGET]] inline __m256i line_changers(__m256i x, __m256i next) {
  return _mm256_or_si256(from_80_to_9f(x), _mm256_and_si256(from_e0(x), continuations(next)));
}

}  // namespace text::avx2
