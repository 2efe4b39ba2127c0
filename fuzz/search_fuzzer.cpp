// Fuzzes the search: the input's last bytes choose how the list arrives
// (fuzz_reads.h; the search takes each list once, with no word before it),
// the first byte of the rest says how many of the next bytes are the
// letters, and what follows them is a list file. The words found must be
// exactly those that the straightforward letter-pool test accepts, each
// once, longer first and then by bytes, and the listing must be their first
// fifteen. What must be found is worked out from the list's bytes by the
// tests' own reference, not from word_list, which the search changes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reads.h"
#include "reference_load.h"
#include "reference_search.h"
#include "word_list.h"
#include "word_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  Arrival arrival = take_arrival(data, size, provider);
  arrival.copies_to = 0;
  arrival.word_before = false;
  const std::string input = provider.ConsumeRemainingBytesAsString();
  if (input.empty()) return 0;
  const std::size_t letters_size =
      std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
  // The letters are a C string, as read at the prompt: up to a NUL.
  const std::string letters(input.substr(1, letters_size).c_str());
  const FuzzedList file = list_of(input.substr(1 + letters_size), arrival);

  found_words.clear();
  load_as_planned(file, arrival);
  find_words(letters.c_str());

  const std::vector<std::string> expected =
      reference_search(reference_lines(file.decoded).words, letters);
  check(found_words.size() == expected.size(), "as many words found as the plain test accepts");
  std::size_t i = 0;
  for (const Word word : found_words) {
    check(word == expected[i++], "the same words, in the same order");
  }

  char* written = nullptr;
  std::size_t written_size = 0;
  std::FILE* out = open_memstream(&written, &written_size);
  print_results(MAX_LISTED, out);
  std::fclose(out);
  check(std::string(written, written_size) == reference_listing(expected, MAX_LISTED),
        "the listing is the first fifteen");
  std::free(written);
  return 0;
}
