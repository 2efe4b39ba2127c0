// The SSSE3 decoder: a block of 64 bytes (or 32 UTF-16 units) in four
// registers of sixteen bytes. Its compaction of sixteen bytes is the AVX2
// decoder's too.
#pragma once

#include <tmmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/simd_ssse3.h"

namespace text {

// The shuffles that drop bytes from eight: entry `keep` (one bit a byte, the
// first byte lowest) of `low` takes the kept bytes to the front, in order,
// and fills the rest with the last byte; `high` does the same for bytes 8
// to 15 of a register. So a store of all eight writes that last byte back
// where it stood when nothing before it was dropped: a lead byte kept for
// the next block is never overwritten before that block reads it.
struct DropShuffles {
  std::array<std::uint64_t, 256> low{};
  std::array<std::uint64_t, 256> high{};
  std::array<unsigned char, 256> kept{};
};
constexpr DropShuffles make_drop_shuffles() {
  DropShuffles tables;
  for (unsigned keep = 0; keep < 256; ++keep) {
    unsigned kept = 0;
    std::uint64_t shuffle = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((keep >> i & 1) != 0) shuffle |= std::uint64_t{i} << (8 * kept++);
    }
    tables.kept[keep] = static_cast<unsigned char>(kept);
    for (unsigned k = kept; k < 8; ++k) shuffle |= std::uint64_t{7} << (8 * k);
    tables.low[keep] = shuffle;
    tables.high[keep] = shuffle + 0x0808080808080808;
  }
  return tables;
}
inline constexpr DropShuffles DROP_SHUFFLES = make_drop_shuffles();
static_assert(DROP_SHUFFLES.low[0xFF] == 0x0706050403020100);
static_assert(DROP_SHUFFLES.low[0x82] == 0x0707070707070701 && DROP_SHUFFLES.kept[0x82] == 2);
static_assert(DROP_SHUFFLES.high[0x82] == 0x0F0F0F0F0F0F0F09);

// Writes at `out` the bytes of `values` that `keep` (sixteen bits) keeps, in
// order, and returns how many. It stores sixteen bytes from `out` at most.
[[MOTS_SSSE3_TARGET]] inline std::size_t compact_lane(char* out, __m128i values, unsigned keep) {
  const unsigned low = keep & 0xFF;
  const unsigned high = keep >> 8 & 0xFF;
  const __m128i shuffle = _mm_set_epi64x(static_cast<long long>(DROP_SHUFFLES.high[high]),
                                         static_cast<long long>(DROP_SHUFFLES.low[low]));
  const __m128i packed = _mm_shuffle_epi8(values, shuffle);
  const std::size_t first = DROP_SHUFFLES.kept[low];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  // movhps, through a builtin: any alignment is fine for it, unlike a double's.
  _mm_storeh_pi(reinterpret_cast<__m64*>(out + first), _mm_castsi128_ps(packed));
  return first + DROP_SHUFFLES.kept[high];
}

struct Ssse3Decoder {
  static constexpr std::size_t BLOCK = 64;

  struct Block {
    __m128i lanes[4];
  };
  // One bit a byte, the first byte lowest.
  struct Classes {
    std::uint64_t high;          // 80-FF
    std::uint64_t continuation;  // 80-BF
    std::uint64_t lead;          // C2 or C3
  };

  [[MOTS_SSSE3_TARGET]] static Block load(const char* p) {
    Block block;
    for (int i = 0; i < 4; ++i) block.lanes[i] = ssse3::load(p + 16 * i);
    return block;
  }
  [[MOTS_SSSE3_TARGET]] static void store(char* p, const Block& block) {
    for (int i = 0; i < 4; ++i) ssse3::store(p + 16 * i, block.lanes[i]);
  }

  // Whether the 2 * BLOCK bytes at p hold a byte 80-BF.
  [[MOTS_SSSE3_TARGET]] static bool holds_continuation(const char* p) {
    __m128i most_raised = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i)
      most_raised = ssse3::watch_continuations(most_raised, ssse3::load(p + 16 * i));
    return _mm_movemask_epi8(ssse3::watched(most_raised)) != 0;
  }

  [[MOTS_SSSE3_TARGET]] static Classes classify(const Block& block) {
    __m128i continuations[4];
    __m128i leads[4];
    for (int i = 0; i < 4; ++i) {
      const __m128i x = block.lanes[i];
      continuations[i] = ssse3::continuations(x);
      leads[i] = _mm_cmpeq_epi8(_mm_and_si128(x, ssse3::bytes(0xFE)), ssse3::bytes(0xC2));
    }
    return {ssse3::mask(block.lanes), ssse3::mask(continuations), ssse3::mask(leads)};
  }

  // Decodes a block whose bytes from 0x80 on are all pairs that start with
  // C2 or C3, writing from `out` and dropping the bytes of `dropped`, the
  // leads; returns how many bytes it wrote. It stores nothing past out + 64.
  [[MOTS_SSSE3_TARGET]] static std::size_t decode_pairs(char* out, const Block& block,
                                                        std::uint64_t dropped) {
    std::size_t written = 0;
    __m128i before = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      const __m128i x = block.lanes[i];
      // A continuation byte behind C3 stands for itself + 0x40, behind C2
      // for itself.
      const __m128i previous = _mm_alignr_epi8(x, before, 15);
      const __m128i raise =
          _mm_and_si128(_mm_cmpeq_epi8(previous, ssse3::bytes(0xC3)), ssse3::bytes(0x40));
      const auto keep = static_cast<unsigned>(~dropped >> (16 * i)) & 0xFFFF;
      written += compact_lane(out + written, _mm_add_epi8(x, raise), keep);
      before = x;
    }
    return written;
  }

  // When the 32 units at `in` are all below 0x100, writes them as bytes at
  // `out` and returns true.
  [[MOTS_SSSE3_TARGET]] static bool pack_units(const char* in, char* out, bool big_endian) {
    Block block = load(in);
    const __m128i either = _mm_or_si128(_mm_or_si128(block.lanes[0], block.lanes[1]),
                                        _mm_or_si128(block.lanes[2], block.lanes[3]));
    const __m128i high_bytes = _mm_set1_epi16(big_endian ? 0x00FF : static_cast<short>(0xFF00));
    const __m128i zero = _mm_cmpeq_epi8(_mm_and_si128(either, high_bytes), _mm_setzero_si128());
    if (_mm_movemask_epi8(zero) != 0xFFFF) return false;
    if (big_endian) {
      for (__m128i& lane : block.lanes) lane = _mm_srli_epi16(lane, 8);
    }
    ssse3::store(out, _mm_packus_epi16(block.lanes[0], block.lanes[1]));
    ssse3::store(out + 16, _mm_packus_epi16(block.lanes[2], block.lanes[3]));
    return true;
  }
};

}  // namespace text
