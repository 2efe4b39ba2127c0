// How a fuzz input's list arrives at the loader, chosen by the input's last
// bytes, so that the fuzzers read a list as the tool reads a real file or a
// pipe: read by read, characters cut between reads, the block growing as
// the list comes. The last ARRIVAL_BYTES bytes of the input, read from its
// end (the last byte first) with FuzzedDataProvider, are
//   copies      0 to 247: the list is the rest of the input, once; 248 to
//               255: that rest repeated to 64 KiB + (copies - 248) * 16 KiB,
//               so that it runs over two or three 64 KiB blocks, but only
//               for one input in REPEAT_ODDS (see repetition_drawn)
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
// keeps a repeated list read a byte at a time quick to fuzz.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "reference_decode.h"
#include "word_list.h"

inline constexpr std::size_t ARRIVAL_BYTES = 13;
inline constexpr std::size_t PLAN_SIZE = 8;
inline constexpr std::size_t MANY_READS = 4000;
inline constexpr std::size_t REPEAT_FROM = 64 * 1024;
inline constexpr std::size_t REPEAT_STEP = 16 * 1024;
inline constexpr std::uint32_t REPEAT_ODDS = 64;

enum class Hint : std::uint8_t { UNKNOWN, TRUE_SIZE, SMALL, FILE_SIZE };

struct Arrival {
  std::size_t copies_to = 0;  // the size that the list is repeated to, 0 for once
  Hint hint = Hint::UNKNOWN;
  std::size_t small_hint = 1;
  bool word_before = false;
  std::size_t plan_size = 0;
  std::size_t plan[PLAN_SIZE] = {};
};

// Whether the input at `data`, whose copies byte asks for a repeated list,
// gets one. A repeated list costs the loads some forty times what the input
// alone does, and the fuzzer keeps many of them, each bigger text reaching
// new counts of the loops: with the copies byte alone they made some 40% of
// the corpus (8 values in 256 would make 3%), and the mutations of one
// mostly keep its last byte. A hash of the whole input, which nearly every
// mutation draws again, makes them one input in REPEAT_ODDS of those that
// ask, wherever they come from: in a run of fuzz/run.sh, where about half
// of the inputs run ask, one input run in a hundred (over ten thousand in
// 600 s), a fifth of the corpus, and a quarter of the time. A seed that
// repeats has a byte that it does not use (a plan byte past its plan size)
// set so that it is drawn.
inline bool repetition_drawn(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;  // FNV-1a, whose high bits depend on every bit of every byte
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash >> 26 == 0;
}
static_assert(std::uint32_t{1} << (32 - 26) == REPEAT_ODDS);

// Takes the arrival from the end of the input at `data`, whose remaining
// bytes are then the list's (or, for the search, the letters' and the
// list's).
inline Arrival take_arrival(const std::uint8_t* data, std::size_t size,
                            FuzzedDataProvider& provider) {
  Arrival arrival;
  const auto copies = provider.ConsumeIntegral<std::uint8_t>();
  if (copies >= 248 && repetition_drawn(data, size)) {
    arrival.copies_to = REPEAT_FROM + (copies - 248u) * REPEAT_STEP;
  }
  arrival.hint = static_cast<Hint>(provider.ConsumeIntegralInRange<std::uint8_t>(0, 3));
  arrival.small_hint = 1 + provider.ConsumeIntegralInRange<std::size_t>(0, 254);
  arrival.word_before = provider.ConsumeBool();
  arrival.plan_size = provider.ConsumeIntegralInRange<std::size_t>(0, PLAN_SIZE);
  for (std::size_t& read : arrival.plan) {
    read = provider.ConsumeIntegralInRange<std::size_t>(0, 100);
  }
  return arrival;
}

// A list as the loader reads it: `copies` times `body`. A body that is
// repeated ends in a line end and holds no 0x1A (as decoded), so that each
// copy decodes and reads as the body alone: the reference of the whole list
// is the body's, `copies` times, and its checks need no reference of the
// whole.
struct FuzzedList {
  std::string body;
  std::string decoded;  // reference_decode(body)
  std::size_t copies = 1;
  std::string whole;  // what the loader reads

  // What the whole list decodes to.
  std::size_t decoded_size() const { return copies * decoded.size(); }
  // The bytes that each copy takes in the text that the loader leaves: a
  // list read byte by byte stands there as it is, a UTF-16 one decoded.
  std::size_t text_size_of_body() const {
    return reference_is_utf16(body) ? decoded.size() : body.size();
  }
};

// `body` ended by a line end in its encoding, whole UTF-16 units and all:
// no character or line of one copy then runs on into the next, and the
// mark that starts each later copy of a UTF-16 body is U+FEFF, which
// decodes to nothing.
inline std::string closed_body(std::string body) {
  if (!reference_is_utf16(body)) {
    if (body.back() != '\n') body += '\n';
    return body;
  }
  if (body.size() % 2 != 0) body.pop_back();
  const std::string lf = body[0] == '\xFF' ? std::string("\n\0", 2) : std::string("\0\n", 2);
  if (body.compare(body.size() - 2, 2, lf) != 0) body += lf;
  return body;
}

// The list of `copies` copies of `body`, whose decoding is `decoded`.
inline FuzzedList repeated_list(std::string body, std::string decoded, std::size_t copies) {
  FuzzedList list{std::move(body), std::move(decoded), copies, {}};
  list.whole.reserve(copies * list.body.size());
  for (std::size_t copy = 0; copy < copies; ++copy) list.whole += list.body;
  return list;
}

// The list that the arrival makes of `input`.
inline FuzzedList list_of(std::string input, const Arrival& arrival) {
  if (arrival.copies_to == 0 || input.empty()) {
    std::string decoded = reference_decode(input);
    return repeated_list(std::move(input), std::move(decoded), 1);
  }
  std::string body = closed_body(std::move(input));
  std::string decoded = reference_decode(body);
  // Past a 0x1A nothing is read: the list is its first copy.
  const std::size_t copies =
      decoded.find('\x1A') != std::string::npos ? 1 : (arrival.copies_to - 1) / body.size() + 1;
  return repeated_list(std::move(body), std::move(decoded), copies);
}

// The size hint that load_word_list gets for `list`.
inline std::size_t hint_for(const FuzzedList& list, const Arrival& arrival) {
  switch (arrival.hint) {
    case Hint::UNKNOWN:
      return 0;
    case Hint::TRUE_SIZE:
      return list.decoded_size();
    case Hint::SMALL:
      return arrival.small_hint;
    case Hint::FILE_SIZE:
      break;
  }
  return reference_is_utf16(list.whole) ? list.whole.size() / 2 : list.whole.size();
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
inline long long load_as_planned(const FuzzedList& list, const Arrival& arrival) {
  static std::FILE* marks = std::fopen("/dev/null", "w");
  // A fresh block, as the tool's one load has: a block kept from an earlier
  // input would have room for this list, which would then never grow it.
  word_list.~WordList();
  new (&word_list) WordList();
  if (arrival.word_before) word_list.append(WORD_BEFORE);
  PlannedReads reads(list.whole, arrival);
  return load_word_list(std::ref(reads), hint_for(list, arrival), marks);
}
