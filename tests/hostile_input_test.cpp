// The bad-input matrix: the built tool run on hostile list files, letters
// and outputs. Each run must end in time with the status and the whole output
// that the behaviour defines; the expected listing is worked out line by line
// (normalize_entry on each line) and by the straightforward search.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reference_load.h"
#include "reference_search.h"
#include "run_mots.h"
#include "samples.h"
#include "word_search.h"

namespace {

// The whole output of a run on `list` with `letters`.
std::string expected_output(const std::string& list, const std::string& letters) {
  const ReferenceList loaded = reference_load(list);
  return dialogue(loaded.count,
                  reference_listing(reference_search(loaded.words, letters), MAX_LISTED));
}

// Random bytes but 0x1A, which would end the list within its first lines.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(random());
    if (b == '\x1A') b = 'a';
  }
  return bytes;
}

// Each accented letter of the folding, in a word of its own length, so that
// every one of them is listed: "\xE0", "\xE2q", "\xE4qq"...
std::string every_accented_letter() {
  const std::string accented = "\xE0\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF3\xF4\xF6\xFB\xFC";
  std::string list;
  for (std::size_t i = 0; i < accented.size(); ++i)
    list += accented[i] + std::string(i, 'q') + '\n';
  return list;
}

std::string every_byte_on_its_line() {
  std::string list;
  for (int b = 0; b < 256; ++b) list += std::string(1, static_cast<char>(b)) + "\n";
  return list;
}

struct ListCase {
  const char* name;
  std::function<std::string()> list;
  std::string letters;  // typed, with a line end
};

const ListCase LIST_CASES[] = {
    {"RandomBinaryMegabyte", [] { return random_bytes(1 << 20, 1); }, "aeinrstlo\xE9\x01\n"},
    {"OneTwentyMegabyteLineWithoutLineEnd", [] { return std::string(20 << 20, 'a'); }, "aaa\n"},
    {"OnlyCrLineEnds", [] { return "chat\rtache\rache\r"s; }, "achte\n"},
    {"CrCrLf", [] { return "chat\r\r\ntache\r\r\nache\r\r\n"s; }, "achte\n"},
    {"NulInsideAndAtLineStarts", [] { return "ch\0at\n\0tache\nache\0 .\n"s; }, "achte\n"},
    {"EndOfTextInTheMiddle",
     [] {
       return "chat\nta\x1A"
              "che\nache\n"s;
     },
     "achte\n"},
    {"EveryByteValueOnALine", every_byte_on_its_line, "\x01\x02\x19\x7F\x80\xFF\n"},
    {"HundredThousandEmptyLines", [] { return std::string(100000, '\n'); }, "abc\n"},
    {"EveryAccentedLetterFolds", every_accented_letter,
     "aaaceeeeiiooouu" + std::string(14, 'q') + "\n"},
    {"CapitalAccentsMatchTypedBytes", [] { return "\xC9T\xC9\n\xE9t\xE9\n"s; }, "\xC9t\xC9\n"},
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class HostileList : public ::testing::TestWithParam<ListCase> {};

TEST_P(HostileList, EndsWithTheDefinedOutput) {
  const ListCase& c = GetParam();
  const std::string list = c.list();
  TempDir dir;
  write_file(dir / "liste.txt", list);
  const Outcome outcome = run_in(dir, c.letters);
  const std::string letters = c.letters.substr(0, c.letters.size() - 1);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, expected_output(list, letters));
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostileList, ::testing::ValuesIn(LIST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileListFile, ADanglingLinkIsNoList) {
  TempDir dir;
  std::filesystem::create_symlink(dir / "nowhere", dir / "liste.txt");
  const Outcome outcome = run_in(dir, "abc\n");
  EXPECT_EQ(outcome.status, EXIT_NO_LIST);
  EXPECT_EQ(outcome.output, NO_LIST_OUTPUT);
}

struct InputCase {
  const char* name;
  std::string input;
  std::string input_redirect;
  std::string letters;  // what the search must use
};

// The last word takes the whole of a token of high bytes: a reader that took
// any byte of 0x80 and over for white space would cut it off or lose its head.
const std::string LIST = "chat\ntache\nache\n\xE9t\xE9\nab\naaa\n\x80\xFFt\n";

const InputCase INPUT_CASES[] = {
    {"Empty", "", "", ""},
    {"Closed", "achte\n", "<&-", ""},
    {"OnlyBlanksAndLineEnds", " \t\n\n \r\n\v\f\n", "", ""},
    {"OneMegabyteToken", std::string(1 << 20, 'a') + "bchte\n", "", std::string(499, 'a')},
    {"BytesFrom0x80To0xFF", high_bytes() + "t\n", "", high_bytes() + "t"},
    {"NulInsideTheToken", "ach\0te\n"s, "", "ach"},
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class HostileInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(HostileInput, EndsWithTheDefinedOutput) {
  const InputCase& c = GetParam();
  TempDir dir;
  write_file(dir / "liste.txt", LIST);
  const Outcome outcome = run_in(dir, c.input, c.input_redirect);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, expected_output(LIST, c.letters));
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostileInput, ::testing::ValuesIn(INPUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileOutput, AFullDiskIsAFailure) {
  TempDir dir;
  write_file(dir / "liste.txt", LIST);
  EXPECT_EQ(run_in(dir, "achte\n", "", ">/dev/full").status, 1);
}

// Output to a pipe whose reader is gone before the tool writes a byte: the
// tool ends, killed by SIGPIPE as other tools are, and does not hang.
TEST(HostileOutput, APipeClosedBeforeTheFirstWriteEndsTheTool) {
  TempDir dir;
  write_file(dir / "liste.txt", repeat_lines("chat", 200000));
  write_file(dir / "input", "achte\n");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    const int input = open((dir / "input").c_str(), O_RDONLY);
    if (input >= 0 && chdir(dir.path().c_str()) == 0 && dup2(input, 0) == 0 &&
        dup2(ends[1], 1) == 1) {
      execl(MOTS_EXECUTABLE, "mots", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TIME_LIMIT_SECONDS);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the tool still runs with nobody to read its output";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
}

}  // namespace
