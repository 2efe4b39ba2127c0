// Implementation details: the letters are counted once per search. The text
// of the list is walked a stride at a time by the kernel of src/text, which
// passes over every word that holds a byte not among the letters with no work
// per word; the few words left are tested as they stand in the text, against
// the letter counts packed in one 64-bit word when they fit (can_form and the
// plain counts otherwise, folding as they draw), and only the words found are folded in place, in
// the text, where found_words points. A word longer than the letters is not
// tested, so a search costs about the same whatever the number of letters.
// found_words takes each word found with a hint, the last word found of its
// length, unless it is met again at that word or behind it, and its nodes
// from a NodePool, in the room that word_list's block leaves in memory past
// the text where it has some.
//
// In raw UTF-8 text, a byte from 0x80 on may be part of a sequence, so it
// counts as among the letters for the walk when a character that it may
// stand in, or it alone, reads as letters among them (or as nothing), and a
// word may have up to utf8::RAW_BYTES_PER_LETTER times as many bytes as the
// letters, and the text's excess, more, which the walk hands on: the test
// turns down what reads as more letters, most often within a few bytes.
// The packed counts take such a word two bytes a step, as ISO 8859-1
// text, each pair led by C3 as the byte it stands for; a word stopped by
// another lead or by a byte that would read otherwise is stepped over
// character by character (utf8::step_at), each taken as the byte it reads
// as, and one that holds a character read as anything else is decoded
// apart from the text and tested decoded. In Windows-1252 text, only the
// bytes 80-9F read otherwise (0x9C as two letters): the packed counts
// take them from a field of their own, and a word stopped there is decoded.
// A word found that reads as it stands is folded in place; any other is kept
// decoded and folded apart.
//
// find_words is performance-critical: please benchmark any change to it.
#include "word_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/candidates.h"
#include "text/encoding/utf8.h"
#include "text/implementation.h"
#include "text/rules/byte_rules.h"

FoundWords found_words;

namespace {

// Bytes kept one after another in blocks that stay where they are, a few
// words to a page.
class KeptBytes {
 public:
  // A copy of `word`, kept until clear().
  Word keep(Word word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size()) take_block(word.size());
    char* kept = at_;
    std::memcpy(kept, word.data(), word.size());
    at_ += word.size();
    return {kept, word.size()};
  }
  // Gives back the room of `kept`, the last word kept.
  void give_back(Word kept) { at_ -= kept.size(); }
  void clear() {
    blocks_.clear();
    at_ = end_ = nullptr;
  }

 private:
  static constexpr std::size_t BLOCK_SIZE = 4000;  // with malloc's bytes, within a page
  void take_block(std::size_t at_least) {
    const std::size_t size = std::max(BLOCK_SIZE, at_least);
    // Where it can, from the room that word_list leaves in memory, as the
    // found words' nodes do; else untouched until kept in.
    at_ = static_cast<char*>(word_list.take_spare_room(size));
    if (at_ == nullptr) at_ = blocks_.emplace_back(new char[size]).get();
    end_ = at_ + size;
  }
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// The found words that decode to other bytes than the text's, decoded and
// folded.
KeptBytes decoded_found_words;

}  // namespace

LetterCounts count_letters(const char* letters) {
  LetterCounts pool{};
  for (; *letters != '\0'; ++letters) ++pool[static_cast<unsigned char>(*letters)];
  return pool;
}

int can_form(Word word, LetterCounts& pool) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
  std::size_t drawn = 0;
  while (drawn < word.size() && pool[bytes[drawn]] != 0) --pool[bytes[drawn++]];
  const bool formed = drawn == word.size();
  while (drawn != 0) ++pool[bytes[--drawn]];
  return formed ? 1 : 0;
}

namespace {

// The letters' counts packed in one 64-bit word, when they fit: a field per
// byte value among the letters that a word's byte may fold to, holding its
// count under a guard bit, and one more, empty, for every other byte. A word
// takes one off the field of each of its bytes, by what the byte folds to,
// and is formed when no guard bit has gone. The test looks at the guard
// bits every two bytes and stops at the first gone, so a field needs room
// for its count and two takes more: each guard bit stands for at least two
// (the empty field's too), nothing borrows from the field above, and many
// letters of one kind (a row of periods) take few bits. A separator takes
// nothing, so that a word of odd length may be taken with the separator
// behind it.
struct PackedPool {
  bool fits = false;
  std::uint64_t full = 0;
  std::uint64_t guards = 0;
  std::array<std::uint64_t, 256> take{};  // what each byte of the text takes off
  // For text read byte by byte, the guard of one more field, empty, at the
  // top: the bytes that read otherwise take from it alone.
  std::uint64_t reads_otherwise = 0;
};

// Whether a byte of a stored word, folded, may be `b`: a byte that folding
// keeps, and that ends, rejects or separates no word.
bool may_be_taken(unsigned char b) {
  return byte_rules::FOLDED[b] == b && !byte_rules::is_special(b) && !byte_rules::is_separator(b);
}

PackedPool pack(const LetterCounts& pool) {
  PackedPool packed;
  packed.full = 2;  // the empty field, a guard bit over one bit, at the bottom
  packed.guards = 2;
  std::array<std::uint64_t, 256> field{};
  field.fill(1);
  int at = 2;
  for (int b = 0; b < 256; ++b) {
    if (pool[b] == 0 || !may_be_taken(static_cast<unsigned char>(b))) continue;
    const int width = std::bit_width(unsigned{pool[b]}) + 1;
    if (at + width > 64) return packed;
    const std::uint64_t guard = std::uint64_t{1} << (at + width - 1);
    packed.full |= guard | std::uint64_t{pool[b]} << at;
    packed.guards |= guard;
    field[b] = std::uint64_t{1} << at;
    at += width;
  }
  for (int b = 0; b < 256; ++b) packed.take[b] = field[byte_rules::FOLDED[b]];
  for (const unsigned char separator : {'\n', '\r'}) packed.take[separator] = 0;
  packed.fits = true;
  return packed;
}

// Gives `packed` the field of the bytes that read otherwise; returns what
// such a byte takes, or leaves fits false when there is no room for it.
std::uint64_t add_field_of_its_own(PackedPool& packed) {
  const int at = 64 - std::countl_zero(packed.full);  // above the highest guard bit
  if (!packed.fits || at + 2 > 64) {
    packed = PackedPool{};
    return 0;
  }
  packed.reads_otherwise = std::uint64_t{1} << (at + 1);
  packed.full |= packed.reads_otherwise;
  packed.guards |= packed.reads_otherwise;
  return std::uint64_t{1} << at;
}

// As pack, with the field of the bytes that read otherwise in
// Windows-1252 text; fits is false when it has no room.
PackedPool pack_for_windows_1252(const LetterCounts& pool) {
  PackedPool packed = pack(pool);
  const std::uint64_t reads_otherwise = add_field_of_its_own(packed);
  for (int b = 0x80; b < text::utf8::STRAYS_READ_AS_THEMSELVES_FROM; ++b) {
    packed.take[b] = reads_otherwise;
  }
  return packed;
}

// Whether what `c` reads as is among the letters: each of its bytes,
// folded, or none (the mark).
bool reads_among(char32_t c, const LetterCounts& pool) {
  char read[text::MOST_READ_PER_CHARACTER];
  const std::size_t length = text::put_character(read, c);
  for (std::size_t i = 0; i < length; ++i) {
    if (pool[byte_rules::FOLDED[static_cast<unsigned char>(read[i])]] == 0) return false;
  }
  return true;
}

// As pack, for raw UTF-8 text read as ASCII and the pairs of U+00C0 to
// U+00FF: their lead takes nothing and their second byte what the ISO
// 8859-1 byte it stands for takes. Every other lead, and each byte 80-BF
// that, standing in no sequence, would read as letters among them (0x9C as
// "oe"), take from the field of its own. A word stopped by another field
// is then not formed, whatever its bytes: a byte 80-BF that follows no
// lead, or a lone lead, reads as a letter not among them. fits is false
// when the field has no room, or when a lone lead is among them.
PackedPool pack_for_raw_utf8(const LetterCounts& pool) {
  using text::utf8::LATIN1_PAIR_LEAD;
  PackedPool packed = pack(pool);
  const std::uint64_t reads_otherwise = add_field_of_its_own(packed);
  if (!packed.fits || reads_among(text::character_of_byte(LATIN1_PAIR_LEAD), pool)) {
    return PackedPool{};
  }
  for (int b = 0x80; b < 0xC0; ++b) {
    const bool stray_among =
        reads_among(text::character_of_byte(static_cast<unsigned char>(b)), pool);
    packed.take[b] =
        stray_among ? reads_otherwise : packed.take[b + text::utf8::LATIN1_PAIR_OFFSET];
  }
  for (int b = 0xC0; b < 0x100; ++b) packed.take[b] = reads_otherwise;
  packed.take[LATIN1_PAIR_LEAD] = 0;
  return packed;
}

// What is left of the counts where the test stops: at the end, or at the
// first guard bit gone, two bytes at a time: most words tested fail early,
// and a loop of a few bytes is best left unvectorized. A word of odd length
// is followed by a separator, which takes nothing.
[[gnu::always_inline]] inline std::uint64_t packed_left(const PackedPool& packed, const char* word,
                                                        std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word);
  std::uint64_t left = packed.full;
  for (std::size_t i = 0; i < length; i += 2) {
    left -= packed.take[bytes[i]] + packed.take[bytes[i + 1]];
    if ((left & packed.guards) != packed.guards) break;
  }
  return left;
}
bool packed_form(const PackedPool& packed, const char* word, std::size_t length) {
  return (packed_left(packed, word, length) & packed.guards) == packed.guards;
}

// What the packed counts make of a word of text of `FORM` read byte by
// byte, each character taken as the byte that it reads as: formed or not,
// or, at a character that reads as other than one byte (a ligature, a mark,
// '?'), a word to test decoded. `length` gets what the word reads as. Two
// bytes of ASCII are taken at a time, as packed_form takes them.
enum class Formed : unsigned char { NO, YES, ASK_DECODED };
template <text::TextForm FORM>
Formed packed_form_raw(const PackedPool& packed, text::WordSpan word, std::size_t& length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data);
  const std::size_t size = word.length;
  const std::uint64_t guards = packed.guards;
  std::uint64_t left = packed.full;
  std::size_t saved = 0;  // raw bytes beyond one a character; apart: `length` may alias the pool
  for (std::size_t i = 0; i < size;) {
    const unsigned first = bytes[i];
    const unsigned second = bytes[i + 1];  // past the end, the separator, which takes nothing
    if ((first | second) < 0x80) {         // two bytes of ASCII, as most are
      left -= packed.take[first] + packed.take[second];
      i += 2;
    } else {
      unsigned byte = first;
      std::size_t raw = 1;
      if constexpr (FORM == text::TextForm::WINDOWS_1252) {
        if (byte >= 0x80 && byte < text::utf8::STRAYS_READ_AS_THEMSELVES_FROM) {
          return Formed::ASK_DECODED;
        }
      } else if (byte >= 0x80) {
        const text::utf8::Step step = text::utf8::step_at(bytes + i, size - i);
        if (step.character >= 0x100) return Formed::ASK_DECODED;
        byte = step.character;
        raw = step.raw;
      }
      left -= packed.take[byte];
      i += raw;
      saved += raw - 1;
    }
    if ((left & guards) != guards) return Formed::NO;
  }
  length = size - saved;
  return Formed::YES;
}

// As can_form on the word folded, folding each byte as it is drawn. Each
// kind of letter among them stands `plenty` times at least: a word no
// longer is formed when each of its bytes is among them, told with nothing
// drawn. Letters too many to pack often hold each kind many times.
[[gnu::always_inline]] inline bool can_form_folded(const char* word, std::size_t length,
                                                   LetterCounts& pool, std::size_t plenty) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word);
  if (length <= plenty) {
    for (std::size_t i = 0; i < length; ++i) {
      if (pool[byte_rules::FOLDED[bytes[i]]] == 0) return false;
    }
    return true;
  }
  std::size_t drawn = 0;
  while (drawn < length && pool[byte_rules::FOLDED[bytes[drawn]]] != 0) {
    --pool[byte_rules::FOLDED[bytes[drawn++]]];
  }
  const bool formed = drawn == length;
  while (drawn != 0) ++pool[byte_rules::FOLDED[bytes[--drawn]]];
  return formed;
}

// The last word found of a length (end() before the first), and whether it
// was found before: then the next word found of that length may well be the
// one behind it.
struct FoundRun {
  FoundWords::iterator last;
  bool repeating = false;
};

struct Search {
  LetterCounts pool;
  PackedPool packed;
  PackedPool packed_raw;  // pack_for_windows_1252's or pack_for_raw_utf8's, by the form
  // For each length, the last word found of that length: the next one most
  // likely goes right behind it, since lists run in alphabetical order. A
  // word found again is then mostly met at the last, as a word that folds
  // as the one before it does ("abaisse", "abaissé"), or, in a list that
  // holds it many times, behind it.
  std::unique_ptr<FoundRun[]> run_of_length;
  std::size_t letter_count = 0;
  text::TextForm form;     // word_list's
  std::string decoded;     // a word of UTF-8 text, decoded apart from it
  std::size_t plenty = 0;  // the fewest times that a kind of letter stands, for the plain counts
};

// Whether the letters spell the folded or unfolded `word`, of at most
// letter_count bytes (as it stands in the text or decoded), followed by a
// separator.
[[gnu::always_inline]] inline bool spells(Search& search, const char* bytes, std::size_t length) {
  if (search.packed.fits) return packed_form(search.packed, bytes, length);
  return can_form_folded(bytes, length, search.pool, search.plenty);
}

// Whether `found` is the `length` bytes at `bytes` folded. From the last
// byte: words met side by side in a list in order share their first bytes.
bool is_folded_of(Word found, const char* bytes, std::size_t length) {
  if (found.size() != length) return false;
  for (std::size_t i = length; i-- != 0;) {
    if (found[i] != static_cast<char>(byte_rules::FOLDED[static_cast<unsigned char>(bytes[i])])) {
      return false;
    }
  }
  return true;
}

// Whether `run` meets the word found that `is_found` tells: at its last word,
// or, when that one was found before, at the one behind it, which it then
// steps to. A new word costs no step: the set's insert takes it.
template <typename IsFound>
bool met_again(FoundRun& run, IsFound is_found) {
  if (run.last == found_words.end()) return false;
  if (is_found(*run.last)) return true;
  if (!run.repeating) return false;
  const auto next = std::next(run.last);
  if (next == found_words.end() || !is_found(*next)) return false;
  run.last = next;
  return true;
}

// Adds the word found, folded, behind `run`'s last, as its new last; returns
// whether it was not found before.
bool add_to_run(FoundRun& run, Word folded) {
  const std::size_t found = found_words.size();
  run.last = found_words.insert(run.last, folded);
  run.repeating = found_words.size() == found;
  return !run.repeating;
}

// A word found whose raw bytes read as they stand (all of them in ISO
// 8859-1 text): folded in place, in the text, and kept there, unless met
// again. Out of line, as few words are found: the loops of the test stay
// small.
[[gnu::noinline]] void add_folded_in_place(Search& search, const text::WordSpan& raw) {
  FoundRun& run = search.run_of_length[raw.length];
  if (met_again(run, [&](Word found) { return is_folded_of(found, raw.data, raw.length); })) return;
  byte_rules::fold_bytes(raw.data, raw.length);
  add_to_run(run, Word(raw.data, raw.length));
}

// A word found in UTF-8 text whose bytes decode to others, given decoded:
// folded, and kept apart from the text unless found before.
[[gnu::noinline]] void add_decoded(Search& search, char* decoded, std::size_t length) {
  byte_rules::fold_bytes(decoded, length);
  const Word folded(decoded, length);
  FoundRun& run = search.run_of_length[length];
  if (met_again(run, [&](Word found) { return found == folded; })) return;
  const Word kept = decoded_found_words.keep(folded);
  if (!add_to_run(run, kept)) decoded_found_words.give_back(kept);  // found elsewhere
}

// Decodes a word of text read byte by byte into search.decoded, followed by
// an LF as a word of the text is by its separator; returns what it reads as.
Word decode_apart(Search& search, const text::WordSpan& raw) {
  const std::size_t room = text::utf8::LETTERS_PER_RAW_BYTE * raw.length + 1;
  if (search.decoded.size() < room) search.decoded.resize(room);
  const std::size_t length = text::utf8::decode_word(raw.data, raw.length, search.decoded.data());
  search.decoded[length] = '\n';
  return {search.decoded.data(), length};
}

// A word of text of `FORM` read byte by byte, whose characters may read as
// other bytes: found as it reads.
template <text::TextForm FORM>
void test_raw(Search& search, const text::WordSpan& raw) {
  std::size_t length = raw.length;
  Formed formed = Formed::ASK_DECODED;
  if (search.packed.fits) formed = packed_form_raw<FORM>(search.packed, raw, length);
  // A word that the packed counts took whole holds a sequence unless it
  // reads as long as it stands.
  bool as_it_stands = length == raw.length;
  bool decoded = false;  // search.decoded holds it
  if (formed == Formed::ASK_DECODED) {
    length = decode_apart(search, raw).size();
    decoded = true;
    formed = length != 0 && length <= search.letter_count &&
                     spells(search, search.decoded.data(), length)
                 ? Formed::YES
                 : Formed::NO;
    as_it_stands =
        length == raw.length && std::memcmp(search.decoded.data(), raw.data, length) == 0;
  }
  if (formed == Formed::NO || length > search.letter_count) return;
  if (as_it_stands) {
    add_folded_in_place(search, raw);
    return;
  }
  if (!decoded) length = decode_apart(search, raw).size();
  add_decoded(search, search.decoded.data(), length);
}

// A word of raw UTF-8 that pack_for_raw_utf8's counts take whole: formed
// when its bytes from 0x80 on are pairs led by C3, as those counts read
// them; any other such byte stands in no sequence and reads as a letter
// not among them. Folded in place when it holds no pair, kept decoded
// otherwise.
[[gnu::noinline]] void add_if_pairs_only(Search& search, const text::WordSpan& raw) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data);
  bool holds_pairs = false;
  for (std::size_t i = 0; i < raw.length; ++i) {
    if (bytes[i] < 0x80) continue;
    // The byte behind the last is its separator.
    if (bytes[i] != text::utf8::LATIN1_PAIR_LEAD || (bytes[i + 1] & 0xC0) != 0x80) return;
    holds_pairs = true;
    ++i;
  }
  if (!holds_pairs) {
    add_folded_in_place(search, raw);
    return;
  }
  // Decoded first: decode_apart may move search.decoded's bytes.
  const std::size_t length = decode_apart(search, raw).size();
  add_decoded(search, search.decoded.data(), length);
}

// Words of text of `FORM` read byte by byte, as test_words takes them:
// tested by search.packed_raw's counts as ISO 8859-1 words are; a word
// that they take whole goes to `add_formed`, and one stopped by a byte that
// reads otherwise is tested as it reads. Out of line, which leaves the loops
// of the other forms as they were.
template <text::TextForm FORM, void (*add_formed)(Search&, const text::WordSpan&)>
[[gnu::noinline]] void test_words_raw(Search& search, const text::WordSpan* words,
                                      std::size_t count) {
  if (!search.packed_raw.fits) {
    for (std::size_t i = 0; i < count; ++i) test_raw<FORM>(search, words[i]);
    return;
  }
  const PackedPool& packed = search.packed_raw;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t left = packed_left(packed, words[i].data, words[i].length);
    if ((left & packed.guards) == packed.guards) {
      add_formed(search, words[i]);
    } else if ((left & packed.reads_otherwise) == 0) {
      test_raw<FORM>(search, words[i]);
    }
  }
}

// Words no longer than the letters, whose bytes all fold to letters: found
// when the counts hold, and then, and only then, folded in place.
void test_words(const text::WordSpan* words, std::size_t count, void* context) {
  auto& search = *static_cast<Search*>(context);
  // words[i] are word_list's own text.
  switch (search.form) {
    case text::TextForm::ISO_8859_1:
      if (!search.packed.fits) {
        for (std::size_t i = 0; i < count; ++i) {
          if (can_form_folded(words[i].data, words[i].length, search.pool, search.plenty)) {
            add_folded_in_place(search, words[i]);
          }
        }
        break;
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (packed_form(search.packed, words[i].data, words[i].length)) {
          add_folded_in_place(search, words[i]);
        }
      }
      break;
    case text::TextForm::WINDOWS_1252:
      // A word formed reads as it stands.
      test_words_raw<text::TextForm::WINDOWS_1252, add_folded_in_place>(search, words, count);
      break;
    case text::TextForm::RAW_UTF8:
      test_words_raw<text::TextForm::RAW_UTF8, add_if_pairs_only>(search, words, count);
      break;
  }
}

// The fewest times that a kind of letter stands among them (0 for none).
std::size_t fewest_of_a_kind(const LetterCounts& pool) {
  std::size_t fewest = 0;
  for (const std::uint16_t count : pool) {
    if (count != 0 && (fewest == 0 || count < fewest)) fewest = count;
  }
  return fewest;
}

// The raw bytes of `c` in UTF-8 become among the letters.
void take_in_sequence(char32_t c, std::array<bool, 256>& among) {
  const std::size_t raw = text::utf8::raw_length(c);
  static constexpr unsigned char LEADS[] = {0, 0, 0xC0, 0xE0, 0xF0};
  among[LEADS[raw] | c >> 6 * (raw - 1)] = true;
  for (std::size_t k = raw - 1; k > 0; --k) among[0x80 | (c >> 6 * (k - 1) & 0x3F)] = true;
}

// The bytes that the walk lets through, as they stand in text of `form`:
// those of every character that reads as letters among the letters (each
// of its bytes, folded) or as nothing. A byte reads as what it folds to in
// ISO 8859-1 text; in other text a byte that stands in no sequence reads as
// its character (Windows-1252's for 80-9F). In raw UTF-8 text, a byte may
// also be part of a sequence: of the characters up to U+00FF, those of
// reads_as.h's table, and, when '?' is among the letters, any other.
std::array<bool, 256> among_for_the_walk(text::TextForm form, const LetterCounts& pool) {
  std::array<bool, 256> among{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    among[b] = form == text::TextForm::ISO_8859_1
                   ? pool[byte_rules::FOLDED[b]] != 0
                   : reads_among(text::character_of_byte(byte), pool);
  }
  if (form != text::TextForm::RAW_UTF8) return among;
  for (char32_t c = 0x80; c < 0x100; ++c) {
    if (reads_among(c, pool)) take_in_sequence(c, among);
  }
  for (const text::Reading& reading : text::READINGS_BEYOND_U00FF) {
    if (reads_among(reading.character, pool)) take_in_sequence(reading.character, among);
  }
  if (pool['?'] != 0) std::fill(among.begin() + 0x80, among.end(), true);
  return among;
}

}  // namespace

void find_words(const char* letters) {
  const std::size_t letter_count = std::strlen(letters);
  if (found_words.empty()) decoded_found_words.clear();
  const text::TextForm form = word_list.form();
  Search search{count_letters(letters), {}, {}, {}, letter_count, form, {}};
  search.run_of_length = std::make_unique<FoundRun[]>(letter_count + 1);
  for (std::size_t i = 0; i <= letter_count; ++i) search.run_of_length[i].last = found_words.end();
  search.packed = pack(search.pool);
  if (form == text::TextForm::WINDOWS_1252) search.packed_raw = pack_for_windows_1252(search.pool);
  if (form == text::TextForm::RAW_UTF8) search.packed_raw = pack_for_raw_utf8(search.pool);
  if (!search.packed.fits) search.plenty = fewest_of_a_kind(search.pool);
  const std::array<bool, 256> among = among_for_the_walk(form, search.pool);
  const text::LetterSet set = text::make_letter_set(among);
  // Every byte of Windows-1252 reads as one letter at least; a letter of
  // raw UTF-8 takes two bytes at most, but for the text's excess. The test
  // turns down what reads as more letters.
  const std::size_t max_length =
      form == text::TextForm::RAW_UTF8
          ? text::utf8::RAW_BYTES_PER_LETTER * letter_count + word_list.utf8_excess()
          : letter_count;
  text::implementation().find_candidates(word_list.data(), word_list.text_size(), set, max_length,
                                         test_words, &search);
}

void print_results(int max_count) { print_results(max_count, stdout); }

void print_results(int max_count, std::FILE* out) {
  if (found_words.empty()) {
    std::fputs("pas de mots...\n", out);
    return;
  }
  int listed = 0;
  for (const Word word : found_words) {
    if (listed++ >= max_count) break;
    // One write a line on a terminal. A word holds no NUL, and at most
    // MAX_LINE_LENGTH bytes, as its line did.
    std::fprintf(out, "%.*s\n", static_cast<int>(word.size()), word.data());
  }
}
