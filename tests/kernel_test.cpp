// What each kernel tells of a stride of the text and of a pair of strides,
// checked against the plain definition of each mark, byte by byte: every
// byte value at every position, amid bytes of several kinds. Every kernel
// that this processor runs is tested: the portable one everywhere, the
// SSSE3 and AVX2 ones on x86 builds, where the processor has them.
#include "text/portable/kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "text/candidates.h"
#include "text/encoding/utf8.h"
#include "text/rules/byte_rules.h"
#include "text/stride_bits.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KERNEL_TEST_X86
#include <cpuid.h>

#include "text/avx2/kernel.h"
#include "text/ssse3/kernel.h"
#endif

namespace {

using text::STRIDE;
constexpr std::size_t PAIR = 2 * STRIDE;

// The marks, one byte at a time.
constexpr bool is_lf(unsigned char b) { return b == '\n'; }
constexpr bool is_cr(unsigned char b) { return b == '\r'; }
constexpr bool is_separator(unsigned char b) { return b == '\n' || b == '\r'; }
// NUL and CR end a line's word before its LF, and 0x1A ends the text. A
// rejecting byte is not one of them: its line is dropped as it stands.
constexpr bool of_the_slow_way(unsigned char b) { return b == 0 || b == '\r' || b == 0x1A; }
constexpr bool from_80_to_bf(unsigned char b) { return b >= 0x80 && b <= 0xBF; }
// In raw text, a byte 80-9F, or a byte from E0 on that a byte 80-BF
// follows, may change what its line reads as.
constexpr bool changes_a_line(const unsigned char* p, std::size_t i) {
  return (p[i] >= 0x80 && p[i] <= 0x9F) || (p[i] >= 0xE0 && from_80_to_bf(p[i + 1]));
}

// A pair is taken whole when none of its bytes is up to HIGHEST_SPECIAL but
// an LF (below): that bound must lie above every byte of the slow way.
constexpr bool every_byte_of_the_slow_way_is_up_to_the_bound() {
  for (int b = 0; b < 256; ++b) {
    if (of_the_slow_way(static_cast<unsigned char>(b)) && b > byte_rules::HIGHEST_SPECIAL) {
      return false;
    }
  }
  return true;
}
static_assert(every_byte_of_the_slow_way_is_up_to_the_bound());

// The bits of the stride at p whose bytes `rule` tells, bit i for byte i.
template <typename Rule>
std::uint64_t bits_of(const unsigned char* p, Rule rule) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < STRIDE; ++i) bits |= std::uint64_t{rule(p[i])} << i;
  return bits;
}
// The same for a rule that looks at a byte where it stands: (p, i).
std::uint64_t bits_at(const unsigned char* p, bool (*rule)(const unsigned char*, std::size_t)) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < STRIDE; ++i) bits |= std::uint64_t{rule(p, i)} << i;
  return bits;
}

// A pair is plain when none of its bytes is up to HIGHEST_SPECIAL but an LF,
// each byte that an LF follows (p[128] for the pair's last byte) seen, in a
// CR LF list, with BEFORE_LF_FLIP flipped: that takes the CR over the bound,
// a few bytes that are not special with it (0x0B, 0x0C, 0x0E, 0x0F), and
// brings others under (0x1B to 0x1F); and when none of them is watched
// for: 80-BF, or, in raw text, 80-9F or from E0 on (the exact look then
// tells which of those change a line). Every kernel tells exactly that,
// which is a little more than a pair without a byte of the slow way: a tab
// or a hyphen, under the bound, makes it not plain too, and only sends it to
// the exact look.
bool plain_by_definition(const unsigned char* p, bool cr_lf, text::Watch watch) {
  for (std::size_t i = 0; i < PAIR; ++i) {
    const unsigned char b = p[i];
    const bool flipped = cr_lf && p[i + 1] == '\n';
    const unsigned char seen = flipped ? b ^ byte_rules::BEFORE_LF_FLIP : b;
    if (seen <= byte_rules::HIGHEST_SPECIAL && b != '\n') return false;
    if (watch == text::Watch::CONTINUATIONS && from_80_to_bf(b)) return false;
    if (watch == text::Watch::LINE_CHANGERS && (b >= 0xE0 || (b >= 0x80 && b <= 0x9F))) {
      return false;
    }
  }
  return true;
}

const char* chars(const unsigned char* p) { return reinterpret_cast<const char*>(p); }

// Each kernel's calls, compiled for its instruction set, with only integers
// crossing into the tests: never a vector type.
#define KERNEL_CALLS(KERNEL, TARGET)                                                            \
  using Kernel = KERNEL;                                                                        \
  TARGET static std::uint64_t line_ends(const char* p) { return Kernel::line_ends(p); }         \
  TARGET static std::uint64_t carriage_returns(const char* p) {                                 \
    return Kernel::carriage_returns(p);                                                         \
  }                                                                                             \
  TARGET static std::uint64_t special_bytes(const char* p) { return Kernel::special_bytes(p); } \
  TARGET static std::uint64_t continuations(const char* p) { return Kernel::continuations(p); } \
  TARGET static std::uint64_t line_changers(const char* p) { return Kernel::line_changers(p); } \
  template <bool CR_LF, text::Watch WATCH>                                                      \
  TARGET static text::PairLineEnds scan_pair(const char* p) {                                   \
    return Kernel::template scan_pair<CR_LF, WATCH>(p);                                         \
  }                                                                                             \
  TARGET static text::WordBits word_bits(const char* p, const text::LetterSet& letters) {       \
    return Kernel::word_bits(p, Kernel::prepare(letters));                                      \
  }

struct Portable {
  KERNEL_CALLS(text::PortableKernel, )
  static constexpr const char* NAME = "portable";
  static bool runs_here() { return true; }
  // It looks each byte up in the set's own table of bytes outside.
  static constexpr bool EXACT_PAST_SEVEN_CLASSES = true;
};

#ifdef KERNEL_TEST_X86
struct Ssse3 {
  KERNEL_CALLS(text::Ssse3Kernel, [[gnu::target("ssse3")]])
  static constexpr const char* NAME = "ssse3";
  static bool runs_here() { return __builtin_cpu_supports("ssse3"); }
  static constexpr bool EXACT_PAST_SEVEN_CLASSES = false;
};

struct Avx2 {
  KERNEL_CALLS(text::Avx2Kernel, [[MOTS_AVX2_TARGET]])
  static constexpr const char* NAME = "avx2";
  static bool runs_here() {
    unsigned eax, ebx, ecx, edx;  // LZCNT, which not every compiler's run time names
    const bool lzcnt = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0 && (ecx >> 5 & 1) != 0;
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") && lzcnt;
  }
  static constexpr bool EXACT_PAST_SEVEN_CLASSES = false;
};

using Kernels = ::testing::Types<Portable, Ssse3, Avx2>;
#else
using Kernels = ::testing::Types<Portable>;
#endif

struct KernelNames {
  template <typename K>
  static std::string GetName(int) {
    return K::NAME;
  }
};

// The bytes around the one that a test sets: a stride pair and the byte
// behind it.
struct Background {
  std::string name;
  std::array<unsigned char, PAIR + 1> bytes;
};

std::array<unsigned char, PAIR + 1> repeated(const std::string& pattern) {
  std::array<unsigned char, PAIR + 1> bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(pattern[i % pattern.size()]);
  }
  return bytes;
}

// Pieces drawn at random, from a fixed seed, up to the size.
std::array<unsigned char, PAIR + 1> drawn_from(const std::vector<std::string>& pieces,
                                               unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string drawn;
  while (drawn.size() < PAIR + 1) drawn += pieces[pick(random)];
  return repeated(drawn.substr(0, PAIR + 1));
}

std::vector<std::string> bytes_from(int first, int last) {
  std::vector<std::string> bytes;
  for (int b = first; b <= last; ++b) bytes.emplace_back(1, static_cast<char>(b));
  return bytes;
}

const std::vector<Background>& backgrounds() {
  static const std::vector<Background> all = [] {
    // Bytes that need no look, and whole CR LFs.
    std::vector<std::string> quiet = bytes_from('0', 0x7F);
    for (const std::string& b : bytes_from(0xC0, 0xFF)) quiet.push_back(b);
    for (int i = 0; i < 10; ++i) quiet.insert(quiet.end(), {"\n", "\r\n"});
    return std::vector<Background>{
        {"letters", repeated("abcdefghijklmnopqrstuvwxyz")},
        {"LFs", repeated("\n")},
        {"CRs", repeated("\r")},
        {"CR LF lines", repeated("ab\r\n")},
        {"CR LF lines, a CR LF across each end of a stride", repeated("\nabcdef\r")},
        {"bytes that need no look", drawn_from(quiet, 1)},
        {"random bytes", drawn_from(bytes_from(0, 0xFF), 2)},
        {"bytes 80-BF", drawn_from(bytes_from(0x80, 0xBF), 3)},
        {"bytes of the slow way",
         drawn_from({std::string(1, '\0'), "\r", " ", "'", ".", "!", "\x1A"}, 4)},
        {"bytes at the edges of the ranges", repeated("\x2E\x2F\x7F\x80\xBF\xC0\xFF\n\r\x09")},
        {"leads and the bytes that follow them",
         repeated("\xE2\x80\x99"
                  "a\xE9\xA0"
                  "b\xC3\x93\xEF\xBB\xBF\xE0z\xFF\xC0\xDF\x9F\x7F\xA0")},
    };
  }();
  return all;
}

// Where a byte was set, for the message of a mismatch.
struct Where {
  const std::string& background;
  std::size_t at;
  int value;
};
std::ostream& operator<<(std::ostream& out, const Where& where) {
  return out << "byte 0x" << std::hex << where.value << std::dec << " at " << where.at << " amid "
             << where.background;
}

// Calls check(bytes, where) with each byte value at each of the first
// `positions` of `size` bytes, each background giving the others; the
// bytes stand alone in memory, so that the sanitizers see a kernel read past
// them. Stops at the first fatal failure.
template <typename Check>
void each_byte_at_each_position(std::size_t size, std::size_t positions, Check check) {
  for (const Background& background : backgrounds()) {
    std::vector<unsigned char> bytes(background.bytes.begin(), background.bytes.begin() + size);
    for (std::size_t at = 0; at < positions; ++at) {
      for (int value = 0; value < 256; ++value) {
        bytes[at] = static_cast<unsigned char>(value);
        check(bytes.data(), Where{background.name, at, value});
        if (::testing::Test::HasFatalFailure()) return;
      }
      bytes[at] = background.bytes[at];
    }
  }
}

template <typename K>
class KernelStride : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!K::runs_here()) GTEST_SKIP() << "this processor lacks the " << K::NAME << " kernel's";
  }

  // Checks the mask that `told` gives of a stride against `rule`.
  static void expect_bits_by_definition(std::uint64_t (*told)(const char*),
                                        bool (*rule)(unsigned char)) {
    each_byte_at_each_position(STRIDE, STRIDE, [&](const unsigned char* p, const Where& where) {
      ASSERT_EQ(told(chars(p)), bits_of(p, rule)) << where;
    });
  }
  // The same for a mask that reads the byte past the stride too.
  static void expect_bits_by_definition(std::uint64_t (*told)(const char*),
                                        bool (*rule)(const unsigned char*, std::size_t)) {
    each_byte_at_each_position(STRIDE + 1, STRIDE + 1,
                               [&](const unsigned char* p, const Where& where) {
                                 ASSERT_EQ(told(chars(p)), bits_at(p, rule)) << where;
                               });
  }
};
TYPED_TEST_SUITE(KernelStride, Kernels, KernelNames);

TYPED_TEST(KernelStride, EachKernelTellsTheLineEndsOfAStrideByteByByte) {
  this->expect_bits_by_definition(TypeParam::line_ends, is_lf);
}

TYPED_TEST(KernelStride, EachKernelTellsTheCrsOfAStrideByteByByte) {
  this->expect_bits_by_definition(TypeParam::carriage_returns, is_cr);
}

TYPED_TEST(KernelStride, EachKernelTellsTheBytesOfTheSlowWayOfAStrideByteByByte) {
  this->expect_bits_by_definition(TypeParam::special_bytes, of_the_slow_way);
}

TYPED_TEST(KernelStride, EachKernelTellsTheBytes80ToBFOfAStrideByteByByte) {
  this->expect_bits_by_definition(TypeParam::continuations, from_80_to_bf);
}

TYPED_TEST(KernelStride, EachKernelTellsTheBytesThatMayChangeALineOfRawTextByteByByte) {
  this->expect_bits_by_definition(TypeParam::line_changers, changes_a_line);
}

template <typename K>
class KernelPair : public KernelStride<K> {
 protected:
  // Checks what scan_pair<CR_LF, WATCH> tells of each pair.
  template <bool CR_LF, text::Watch WATCH>
  static void expect_pair_by_definition() {
    const std::string mode = std::string(CR_LF ? "CR LF" : "LF") +
                             (WATCH == text::Watch::CONTINUATIONS   ? ", watching for 80-BF"
                              : WATCH == text::Watch::LINE_CHANGERS ? ", watching raw text"
                                                                    : "");
    each_byte_at_each_position(PAIR + 1, PAIR + 1, [&](const unsigned char* p, const Where& where) {
      const text::PairLineEnds pair = K::template scan_pair<CR_LF, WATCH>(chars(p));
      const std::uint64_t first_ends = bits_of(p, is_lf);
      const std::uint64_t second_ends = bits_of(p + STRIDE, is_lf);
      ASSERT_EQ(pair.first_ends, first_ends) << mode << ", " << where;
      ASSERT_EQ(pair.second_ends, second_ends) << mode << ", " << where;
      ASSERT_EQ(pair.line_ends, std::popcount(first_ends) + std::popcount(second_ends))
          << mode << ", " << where;
      ASSERT_EQ(pair.plain, plain_by_definition(p, CR_LF, WATCH)) << mode << ", " << where;
    });
  }
};
TYPED_TEST_SUITE(KernelPair, Kernels, KernelNames);

TYPED_TEST(KernelPair, EachKernelTellsTheLineEndsOfAPairAndWhetherItIsPlainByteByByte) {
  using text::Watch;
  this->template expect_pair_by_definition<false, Watch::NOTHING>();
  this->template expect_pair_by_definition<false, Watch::CONTINUATIONS>();
  this->template expect_pair_by_definition<false, Watch::LINE_CHANGERS>();
  this->template expect_pair_by_definition<true, Watch::NOTHING>();
  this->template expect_pair_by_definition<true, Watch::CONTINUATIONS>();
  this->template expect_pair_by_definition<true, Watch::LINE_CHANGERS>();
}

// A set of letters as the search makes it, from the bytes among them.
struct Letters {
  const char* name;
  std::array<bool, 256> among;
};

// The bytes that fold to the letters "aeinrstlo": themselves, their
// capitals and the accented small letters of French that lose their accent
// to one of them.
std::array<bool, 256> as_the_search_takes_aeinrstlo() {
  std::array<bool, 256> among{};
  for (const char c : std::string("aeinrstlo")) among[static_cast<unsigned char>(c)] = true;
  for (const char c : std::string("AEINRSTLO")) among[static_cast<unsigned char>(c)] = true;
  for (const int accented :
       {0xE0, 0xE2, 0xE4, 0xE9, 0xEB, 0xE8, 0xEA, 0xEE, 0xEF, 0xF4, 0xF6, 0xF3}) {
    among[accented] = true;
  }
  return among;
}

// A byte for each of the high nibbles 0 to `last`, each with a pattern of
// low nibbles of its own: one class each.
std::array<bool, 256> one_class_for_each_high_nibble_up_to(int last) {
  std::array<bool, 256> among{};
  for (int high = 0; high <= last; ++high) {
    among[high * 16 + high] = true;
    among[high * 16 + 15] = true;
  }
  return among;
}

std::array<bool, 256> every_byte_but_the_separators() {
  std::array<bool, 256> among;
  for (int b = 0; b < 256; ++b) among[b] = !is_separator(static_cast<unsigned char>(b));
  return among;
}

std::array<bool, 256> drawn_at_random(unsigned seed) {
  std::mt19937 random(seed);
  std::array<bool, 256> among;
  for (int b = 0; b < 256; ++b)
    among[b] = !is_separator(static_cast<unsigned char>(b)) && random() % 2 == 0;
  return among;
}

const Letters LETTER_SETS[] = {
    {"aeinrstlo as the search takes them", as_the_search_takes_aeinrstlo()},
    {"no letters", {}},
    {"every byte but LF and CR", every_byte_but_the_separators()},
    {"seven classes", one_class_for_each_high_nibble_up_to(6)},
    {"eight classes", one_class_for_each_high_nibble_up_to(7)},
    {"bytes drawn at random", drawn_at_random(5)},
};

// A rejecting byte is never among the letters for the walk: the lines that
// hold one are dropped ones, which the loader may leave as they stand.
constexpr bool is_rejecting(unsigned char b) {
  return b == ' ' || b == '\'' || b == '.' || b == '!';
}
std::array<bool, 256> as_the_walk_takes(std::array<bool, 256> among) {
  for (int b = 0; b < 256; ++b) among[b] = among[b] && !is_rejecting(static_cast<unsigned char>(b));
  return among;
}

// How many letter classes the vector kernels' lookup by nibbles needs: one
// for each pattern of low nibbles that some high nibble has among the
// letters.
std::size_t classes_of(const std::array<bool, 256>& among) {
  std::set<unsigned> patterns;
  for (int high = 0; high < 16; ++high) {
    unsigned pattern = 0;
    for (int low = 0; low < 16; ++low) pattern |= unsigned{among[high * 16 + low]} << low;
    if (pattern != 0) patterns.insert(pattern);
  }
  return patterns.size();
}

template <typename K>
class KernelWords : public KernelStride<K> {
 protected:
  // Calls check(letters, exact, p, where) for each set of letters, each byte
  // value at each position amid each background; `exact` tells whether the
  // kernel tells the set's bytes outside exactly.
  template <typename Check>
  static void for_each_set(Check check) {
    for (const Letters& letters : LETTER_SETS) {
      const text::LetterSet set = text::make_letter_set(letters.among);
      const bool exact =
          K::EXACT_PAST_SEVEN_CLASSES || classes_of(as_the_walk_takes(letters.among)) <= 7;
      each_byte_at_each_position(STRIDE, STRIDE, [&](const unsigned char* p, const Where& where) {
        check(letters, set, exact, p, where);
      });
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
};
TYPED_TEST_SUITE(KernelWords, Kernels, KernelNames);

TYPED_TEST(KernelWords, EachKernelTellsTheLfsAndCrsOfAStrideAsItsSeparators) {
  this->for_each_set([](const Letters& letters, const text::LetterSet& set, bool,
                        const unsigned char* p, const Where& where) {
    ASSERT_EQ(TypeParam::word_bits(chars(p), set).separators, bits_of(p, is_separator))
        << letters.name << ", " << where;
  });
}

// Outside are the bytes neither among the letters nor a separator. The
// vector kernels tell them exactly for up to seven classes; past that the
// last class takes in the rest, and some bytes outside are not told, which
// only sends more words to the exact test of the counts: a byte among the
// letters or a separator is never told outside all the same.
TYPED_TEST(KernelWords, EachKernelTellsTheBytesOutsideTheLettersOfAStride) {
  this->for_each_set([](const Letters& letters, const text::LetterSet& set, bool exact,
                        const unsigned char* p, const Where& where) {
    const std::uint64_t outside = bits_of(p, [&](unsigned char b) {
      return !(letters.among[b] && !is_rejecting(b)) && !is_separator(b);
    });
    const std::uint64_t told = TypeParam::word_bits(chars(p), set).outside;
    if (exact) {
      ASSERT_EQ(told, outside) << letters.name << ", " << where;
    } else {
      ASSERT_EQ(told & ~outside, 0u) << letters.name << ", " << where;
    }
  });
}

// The sets above that the vector kernels take past seven classes are so
// indeed, and those they take exactly are not: the test above checks each
// as it should.
TEST(LetterSets, TheSetsOfTheTestsFallOnBothSidesOfSevenClasses) {
  EXPECT_LE(classes_of(LETTER_SETS[0].among), 7u);
  EXPECT_EQ(classes_of(one_class_for_each_high_nibble_up_to(6)), 7u);
  EXPECT_EQ(classes_of(one_class_for_each_high_nibble_up_to(7)), 8u);
  EXPECT_GT(classes_of(drawn_at_random(5)), 7u);
}

}  // namespace
