// Benchmarks of the load and the search on a real list, and of the
// straightforward search as the baseline. The list is the file that
// MOTS_BENCH_LIST names (bench/run.sh prepares the French one).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference_search.h"
#include "word_list.h"
#include "word_search.h"

namespace {

const char* list_path() {
  const char* path = std::getenv("MOTS_BENCH_LIST");
  return path != nullptr ? path : "liste.txt";
}

// Opened on the first call and kept open for the whole run, so the marks of repeated loads go
// nowhere and no timed load pays for an open.
std::FILE* null_output() {
  static std::FILE* out = std::fopen("/dev/null", "w");
  return out;
}

// A non-empty text counts as loaded, so the search benchmarks share one list, whether BM_Load left
// it or the first of them loads it.
bool load_once() {
  if (word_list.text_size() != 0) return true;
  return load_word_list(list_path(), null_output()) >= 0;
}

const std::string FEW_LETTERS = "aeinrstlo";
// 9 + 490 = 499 letters, the most that the tool's 500-byte buffer holds. The loader keeps no word
// with a period, so the padding lengthens the letters without letting more words match.
const std::string MANY_LETTERS = FEW_LETTERS + std::string(490, '.');

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    // A load appends to what is stored, so without this the list would grow with each iteration.
    word_list.clear();
    if (load_word_list(list_path(), null_output()) < 0) state.SkipWithError("no list file");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(word_list.text_size()));
}

void search(benchmark::State& state, const std::string& letters) {
  // An error set before the loop makes it run no iteration.
  if (!load_once()) state.SkipWithError("no list file");
  for (auto _ : state) {
    found_words.clear();
    find_words(letters.c_str());
    benchmark::DoNotOptimize(found_words.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(word_list.text_size()));
}

void BM_FindWords_9Letters(benchmark::State& state) { search(state, FEW_LETTERS); }
void BM_FindWords_499Letters(benchmark::State& state) { search(state, MANY_LETTERS); }

void straightforward(benchmark::State& state, const std::string& letters) {
  if (!load_once()) state.SkipWithError("no list file");
  std::vector<std::string> words;
  // Folded once, outside the timed loop: the baseline's time covers the search alone.
  for (const Word word : word_list) words.push_back(fold_word(word));
  for (auto _ : state) benchmark::DoNotOptimize(reference_search(words, letters).size());
  // The rate is over the list's text, as in search(), so that the two compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(word_list.text_size()));
}

void BM_Straightforward_9Letters(benchmark::State& state) { straightforward(state, FEW_LETTERS); }
void BM_Straightforward_499Letters(benchmark::State& state) {
  straightforward(state, MANY_LETTERS);
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWords_9Letters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWords_499Letters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Straightforward_9Letters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Straightforward_499Letters)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
