// How a fuzz input's list arrives at the loader, chosen by the input's last
// bytes, so that the fuzzers read a list as the tool reads a real file or a
// pipe: read by read, characters cut between reads, the block growing as
// the list comes. The last ARRIVAL_BYTES bytes of the input, read from its
// end (the last byte first) with FuzzedDataProvider, are
//   copies      0 to 247: the list is the rest of the input, once; 248 to
//               255: that rest repeated to (copies - 247) * 32 KiB, up to
//               256 KiB, so that lists run over several 64 KiB blocks (and
//               only now and then: a long list takes a hundred times longer
//               to check)
//   hint        0 to 3: the size that load_word_list is told the list
//               decodes to: 0 unknown (a pipe), 1 its true size, 2 a small
//               wrong one (below), 3 a regular file's (its size, halved
//               behind a UTF-16 mark)
//   small hint  1 + (this % 255) bytes, for hint 2
//   before      0 or 1: a word is stored before the load, which then
//               appends behind it
//   plan size   0 to 8 reads in the plan; 0: whole blocks only
//   plan        8 bytes, the first `plan size` of which are taken: each, 0
//               to 100 (mod 101), is how much the reader gives on that read,
//               0 being all that was asked (a whole block of 64 KiB, or the
//               room left), never more than was asked; the plan is taken
//               again and again to the list's end.
// Past MANY_READS reads, the rest of the list comes in whole blocks, which
// keeps a list of hundreds of KiB read a byte at a time quick to fuzz.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "reference_decode.h"
#include "text/encoding/encoding.h"
#include "word_list.h"

inline constexpr std::size_t ARRIVAL_BYTES = 13;
inline constexpr std::size_t PLAN_SIZE = 8;
inline constexpr std::size_t MANY_READS = 4000;
inline constexpr std::size_t REPEAT_STEP = 32 * 1024;

enum class Hint : std::uint8_t { UNKNOWN, TRUE_SIZE, SMALL, FILE_SIZE };

struct Arrival {
  std::size_t copies_to = 0;  // the size that the list is repeated to, 0 for once
  Hint hint = Hint::UNKNOWN;
  std::size_t small_hint = 1;
  bool word_before = false;
  std::size_t plan_size = 0;
  std::size_t plan[PLAN_SIZE] = {};
};

// Takes the arrival from the end of `data`, whose remaining bytes are then
// the list's (or, for the search, the letters' and the list's).
inline Arrival take_arrival(FuzzedDataProvider& data) {
  Arrival arrival;
  const auto copies = data.ConsumeIntegral<std::uint8_t>();
  arrival.copies_to = copies < 248 ? 0 : (copies - 247u) * REPEAT_STEP;
  arrival.hint = static_cast<Hint>(data.ConsumeIntegralInRange<std::uint8_t>(0, 3));
  arrival.small_hint = 1 + data.ConsumeIntegralInRange<std::size_t>(0, 254);
  arrival.word_before = data.ConsumeBool();
  arrival.plan_size = data.ConsumeIntegralInRange<std::size_t>(0, PLAN_SIZE);
  for (std::size_t& read : arrival.plan) read = data.ConsumeIntegralInRange<std::size_t>(0, 100);
  return arrival;
}

// The list that the arrival makes of `body`.
inline std::string list_of(const std::string& body, const Arrival& arrival) {
  if (arrival.copies_to == 0 || body.empty()) return body;
  std::string list;
  list.reserve(arrival.copies_to + body.size());
  while (list.size() < arrival.copies_to) list += body;
  return list;
}

// The size hint that load_word_list gets for `list`.
inline std::size_t hint_for(const std::string& list, const Arrival& arrival) {
  switch (arrival.hint) {
    case Hint::UNKNOWN:
      return 0;
    case Hint::TRUE_SIZE:
      return reference_decode(list).size();
    case Hint::SMALL:
      return arrival.small_hint;
    case Hint::FILE_SIZE:
      break;
  }
  const text::Encoding encoding =
      text::encoding_of(reinterpret_cast<const unsigned char*>(list.data()), list.size(), true);
  const bool utf16 = encoding != text::Encoding::BYTES;
  return utf16 ? list.size() / 2 : list.size();
}

// Hands out `list` read by read as the arrival's plan says.
class PlannedReads {
 public:
  PlannedReads(const std::string& list, const Arrival& arrival) : list_(list), arrival_(arrival) {}

  std::ptrdiff_t operator()(char* out, std::size_t asked) {
    std::size_t size = asked;
    if (arrival_.plan_size != 0 && reads_ < MANY_READS) {
      const std::size_t planned = arrival_.plan[reads_ % arrival_.plan_size];
      if (planned != 0) size = std::min(size, planned);
    }
    size = std::min(size, list_.size() - at_);
    std::memcpy(out, list_.data() + at_, size);
    at_ += size;
    ++reads_;
    return static_cast<std::ptrdiff_t>(size);
  }

 private:
  const std::string& list_;
  const Arrival& arrival_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
};

// The word stored before the list when the arrival says so: capitals and
// bytes that lead UTF-8 sequences, which the load behind it must leave as
// they are.
inline constexpr Word WORD_BEFORE = "D\xC9j\xE0";

// Loads `list` into word_list, a new one (with a word before it if the
// arrival says so), read as the arrival says. Returns what the load returns.
inline long long load_as_planned(const std::string& list, const Arrival& arrival) {
  static std::FILE* marks = std::fopen("/dev/null", "w");
  // A fresh block, as the tool's one load has: a block kept from an earlier
  // input would have room for this list, which would then never grow it.
  word_list.~WordList();
  new (&word_list) WordList();
  if (arrival.word_before) word_list.append(WORD_BEFORE);
  PlannedReads reads(list, arrival);
  return load_word_list(std::ref(reads), hint_for(list, arrival), marks);
}
