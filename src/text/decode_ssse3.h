// The SSSE3 decoder: a block of 64 bytes (or 32 UTF-16 units) in four
// registers of sixteen bytes. Its compaction of sixteen bytes is the AVX2
// decoder's too.
#pragma once

#include <tmmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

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
[[gnu::target("ssse3")]] inline std::size_t compact_lane(char* out, __m128i values, unsigned keep) {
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

  [[gnu::target("ssse3")]] static __m128i bytes(unsigned char b) {
    return _mm_set1_epi8(static_cast<char>(b));
  }
  [[gnu::target("ssse3")]] static std::uint64_t lane_mask(__m128i x, int lane) {
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(x))} << (16 * lane);
  }

  [[gnu::target("ssse3")]] static Block load(const char* p) {
    Block block;
    for (int i = 0; i < 4; ++i) {
      block.lanes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    }
    return block;
  }
  [[gnu::target("ssse3")]] static void store(char* p, const Block& block) {
    for (int i = 0; i < 4; ++i) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * i), block.lanes[i]);
    }
  }

  // Whether the 2 * BLOCK bytes at p hold a byte 80-BF: plus 0x40, those
  // from C0 on, and SSSE3 has an unsigned maximum.
  [[gnu::target("ssse3")]] static bool holds_continuation(const char* p) {
    __m128i most = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      most = _mm_max_epu8(most, _mm_add_epi8(x, bytes(0x40)));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(most, bytes(0xC0)), most)) != 0;
  }

  [[gnu::target("ssse3")]] static Classes classify(const Block& block) {
    Classes classes{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const __m128i x = block.lanes[i];
      classes.high |= lane_mask(x, i);
      // As signed bytes, 80-BF are those below C0.
      classes.continuation |= lane_mask(_mm_cmplt_epi8(x, bytes(0xC0)), i);
      classes.lead |= lane_mask(_mm_cmpeq_epi8(_mm_and_si128(x, bytes(0xFE)), bytes(0xC2)), i);
    }
    return classes;
  }

  // Decodes a block whose bytes from 0x80 on are all pairs that start with
  // C2 or C3, writing from `out` and dropping the bytes of `dropped`, the
  // leads; returns how many bytes it wrote. It stores nothing past out + 64.
  [[gnu::target("ssse3")]] static std::size_t decode_pairs(char* out, const Block& block,
                                                           std::uint64_t dropped) {
    std::size_t written = 0;
    __m128i before = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      const __m128i x = block.lanes[i];
      // A continuation byte behind C3 stands for itself + 0x40, behind C2
      // for itself.
      const __m128i previous = _mm_alignr_epi8(x, before, 15);
      const __m128i raise = _mm_and_si128(_mm_cmpeq_epi8(previous, bytes(0xC3)), bytes(0x40));
      const auto keep = static_cast<unsigned>(~dropped >> (16 * i)) & 0xFFFF;
      written += compact_lane(out + written, _mm_add_epi8(x, raise), keep);
      before = x;
    }
    return written;
  }

  // When the 32 units at `in` are all below 0x100, writes them as bytes at
  // `out` and returns true.
  [[gnu::target("ssse3")]] static bool pack_units(const char* in, char* out, bool big_endian) {
    Block block = load(in);
    const __m128i either = _mm_or_si128(_mm_or_si128(block.lanes[0], block.lanes[1]),
                                        _mm_or_si128(block.lanes[2], block.lanes[3]));
    const __m128i high_bytes = _mm_set1_epi16(big_endian ? 0x00FF : static_cast<short>(0xFF00));
    const __m128i zero = _mm_cmpeq_epi8(_mm_and_si128(either, high_bytes), _mm_setzero_si128());
    if (_mm_movemask_epi8(zero) != 0xFFFF) return false;
    if (big_endian) {
      for (__m128i& lane : block.lanes) lane = _mm_srli_epi16(lane, 8);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(block.lanes[0], block.lanes[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_packus_epi16(block.lanes[2], block.lanes[3]));
    return true;
  }
};

}  // namespace text
