// The floor of the tool's design, for bench/run.sh: what any run pays that
// must print the count of lines before it asks for the letters, and then
// look at every byte of the list once more. It reads liste.txt in 64 KiB
// reads into one fresh block of 2 MiB huge pages sized from the file (as the
// tool does), counts the LFs of each read with AVX2 as it comes, prints the
// count, reads the letters, walks the whole text again testing each byte
// against the set of letters (two nibble lookups, as a vector kernel does),
// and prints how many bytes are in the set. It folds nothing, keeps no word
// and ranks nothing: a design can come near it, not under it.
//   floor < LETTERS         (in the folder of liste.txt; x86-64 with AVX2)
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t READ_SIZE = std::size_t{1} << 16;
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

[[gnu::target("avx2,popcnt")]] long long count_lfs(const char* p, std::size_t size) {
  long long count = 0;
  const __m256i lf = _mm256_set1_epi8('\n');
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    count +=
        __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, lf))));
  }
  for (; i < size; ++i) count += p[i] == '\n';
  return count;
}

// Bit (b >> 4) & 7 of entry b & 15 of the half of b (under 0x80 or not).
struct Set {
  alignas(16) unsigned char low[16];
  alignas(16) unsigned char high[16];
};

Set make_set(const char* letters) {
  Set set{};
  for (; *letters != '\0'; ++letters) {
    const auto b = static_cast<unsigned char>(*letters);
    auto& half = b < 0x80 ? set.low : set.high;
    half[b & 0x0F] = static_cast<unsigned char>(half[b & 0x0F] | (1 << ((b >> 4) & 7)));
  }
  return set;
}

[[gnu::target("avx2,popcnt")]] long long count_in_set(const char* p, std::size_t size,
                                                      const Set& set) {
  alignas(16) static constexpr unsigned char BIT[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                        1, 2, 4, 8, 16, 32, 64, 128};
  const __m256i low =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(set.low)));
  const __m256i high =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(set.high)));
  const __m256i bit_of =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(BIT)));
  long long count = 0;
  for (std::size_t i = 0; i < size; i += 32) {  // the block has room past the end
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i under = _mm256_and_si256(x, _mm256_set1_epi8(static_cast<char>(0x8F)));
    const __m256i over = _mm256_xor_si256(under, _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i entry =
        _mm256_or_si256(_mm256_shuffle_epi8(low, under), _mm256_shuffle_epi8(high, over));
    const __m256i bit = _mm256_shuffle_epi8(
        bit_of, _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F)));
    const __m256i in = _mm256_cmpeq_epi8(_mm256_and_si256(entry, bit), bit);
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(in));
    count += __builtin_popcount(i + 32 <= size ? mask : mask & ((1u << (size - i)) - 1));
  }
  return count;
}

}  // namespace

int main() {
  const int fd = open("liste.txt", O_RDONLY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    std::fputs("Fichier liste.txt non trouve.\n", stdout);
    return 1;
  }
  const std::size_t room = static_cast<std::size_t>(status.st_size) + READ_SIZE + 64;
  const std::size_t rounded = (room + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  auto* text = static_cast<char*>(std::aligned_alloc(HUGE_PAGE, rounded));
  if (text == nullptr) return 1;
  madvise(text, rounded, MADV_HUGEPAGE);
  std::size_t size = 0;
  long long lines = 0;
  for (ssize_t got; (got = read(fd, text + size, READ_SIZE)) > 0;) {
    lines += count_lfs(text + size, static_cast<std::size_t>(got));
    size += static_cast<std::size_t>(got);
  }
  close(fd);
  std::printf("\n%lld mots recenses.\nentrez les lettres donnees : ", lines);
  char letters[500] = "";
  if (std::scanf("%499s", letters) != 1) letters[0] = '\0';
  std::printf("%lld\n", count_in_set(text, size, make_set(letters)));
  std::free(text);
  return 0;
}
