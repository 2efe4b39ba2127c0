// End-to-end: the built tool, run in a fresh folder with a liste.txt and
// letters on standard input, its whole output compared byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_mots.h"
#include "samples.h"

namespace {

struct DialogueCase {
  const char* name;
  std::optional<std::string> list;
  std::string input;
  std::string expected;
  int status;
};

// The list file of `words`, one a line.
std::string list_of(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) list += word + "\n";
  return list;
}

const DialogueCase DIALOGUE_CASES[] = {
    {"MissingList", std::nullopt, "abc\n", NO_LIST_OUTPUT, EXIT_NO_LIST},
    {"MarksAndCount", repeat_lines("mot", 250), "zzz\n", dialogue(250, "pas de mots...\n"), 0},
    {"EmptyList", "", "abc\n",
     "init.\n\n0 mots recenses.\nentrez les lettres donnees : pas de mots...\n", 0},
    {"Ranking", "chat\ntache\nache\nhache\n", "achte\n", dialogue(4, "tache\nache\nchat\n"), 0},
    {"AtMostFifteen", list_of(twenty_words()), all_letters_of(twenty_words()) + "\n",
     dialogue(20, TWENTY_WORDS_LISTED), 0},
    {"DuplicatesOnce", "or\nro\nor\n", "ro\n", dialogue(3, "or\nro\n"), 0},
    {"FoldedList", "Ch\xE2teau\r\nETE\r\n\xC9T\xC9\r\naujourd'hui\r\n", "chateauet\n",
     dialogue(4, "chateau\nete\n"), 0},
    // Notepad's "UTF-8 with BOM" and "Unicode" (UTF-16 little-endian with
    // its mark), with CR LF: read as the same list in ISO 8859-1.
    {"Utf8ListWithMarkAndCrLf",
     "\xEF\xBB\xBF"
     "Ch\xC3\xA2teau\r\n\xC3\xA9t\xC3\xA9\r\nc\xC5\x93ur\r\naujourd\xE2\x80\x99hui\r\n",
     "chateauetoecur\n", dialogue(4, "chateau\ncoeur\nete\n"), 0},
    {"Utf16ListWithMarkAndCrLf",
     "\xFF\xFE"
     "C\0h\0\xE2\0t\0e\0a\0u\0\r\0\n\0\xE9\0t\0\xE9\0\r\0\n\0"s,
     "chateauet\n", dialogue(2, "chateau\nete\n"), 0},
    {"OneByteEntriesAsTheyAre", "y\n\xE0\n", "ay\n", dialogue(2, "a\ny\n"), 0},
    {"OneByteEntryIsNotAWordOfTwo", "y\n", "y\n", dialogue(1, "y\n"), 0},
    {"LongLineCountedOnceNeverAWord", std::string(6000, 'a') + "\nab\n",
     std::string(499, 'a') + "\n", dialogue(2, "pas de mots...\n"), 0},
    {"LeadingBlanksAndEmptyLines", "abc\ndef\n", "\n\n  \t\n  abc def\n", dialogue(2, "abc\n"), 0},
    {"TokenWithoutLineEnd", "abc\n", "cba", dialogue(1, "abc\n"), 0},
    // 499 letters spell a word of 499 bytes; of 500, the last is dropped.
    {"FiveHundredLettersKeep499", std::string(499, 'a') + "\nab\n", std::string(499, 'a') + "b\n",
     dialogue(2, std::string(499, 'a') + "\n"), 0},
    {"Capitals", "chat\ntache\n", "ACHTE\n", dialogue(2, "pas de mots...\n"), 0},
    {"AccentsTypedMatchNothing", "ete\n", "\xE9t\xE9\n", dialogue(1, "pas de mots...\n"), 0},
};

// Each white-space byte is skipped before the letters and ends them: with
// "abc" and "def" on either side of it, the search uses "abc" alone.
std::vector<DialogueCase> white_space_cases() {
  const std::pair<const char*, char> white_space[] = {
      {"Tab", '\t'},      {"LineFeed", '\n'},       {"VerticalTab", '\v'},
      {"FormFeed", '\f'}, {"CarriageReturn", '\r'}, {"Blank", ' '}};
  std::vector<DialogueCase> cases;
  for (const auto& [name, byte] : white_space) {
    const std::string ws(1, byte);
    cases.push_back(
        {name, "abc\nabcdef\n", ws + ws + "abc" + ws + "def\n", dialogue(2, "abc\n"), 0});
  }
  return cases;
}

void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.name; }

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, WholeOutputAndStatus) {
  const DialogueCase& c = GetParam();
  const Outcome outcome = run_with_list(c.list, c.input);
  expect_output(outcome.output, c.expected, c.status == 0);
  EXPECT_EQ(outcome.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dialogue, ::testing::ValuesIn(DIALOGUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WhiteSpace, Dialogue, ::testing::ValuesIn(white_space_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogueLinux, AFolderNamedListeTxtCountsAsMissing) {
  TempDir dir;
  std::filesystem::create_directory(dir / "liste.txt");
  const Outcome outcome = run_in(dir, "abc\n");
  expect_output(outcome.output, NO_LIST_OUTPUT, false);
  EXPECT_EQ(outcome.status, EXIT_NO_LIST);
}

TEST(DialogueLinux, RunningOutOfMemorySaysSo) {
  if (on_windows()) GTEST_SKIP() << "no ulimit";
  if (under_launcher()) GTEST_SKIP() << "the launcher itself needs more than the limit";
#ifdef MOTS_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  TempDir dir;
  write_file(dir / "liste.txt", repeat_lines(std::string(63, 'a'), 1 << 20));  // 64 MiB
  const Outcome outcome = run_in(dir, "a\n", "", "", "ulimit -v 49152 && ");
  expect_output(outcome.output, "init.\nMemoire insuffisante.\n", false);
  EXPECT_EQ(outcome.status, 1);
}

}  // namespace
