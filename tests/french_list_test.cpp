// End-to-end on the default French list, prepared as `./run.sh` prepares it
// (CTest does it first): the whole output for the letters of the README's
// example, and the order of the listing checked on its own; and the same
// list in each form that users' lists come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reference_search.h"
#include "run_mots.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(FrenchList, TheBestFifteenWordsOfAeinrstlo) {
  const std::string list = MOTS_FRENCH_LIST;
  ASSERT_TRUE(std::filesystem::exists(list))
      << list << " is missing: the French word list could not be prepared (it comes from the"
      << " Debian package wfrench; see the output of the test prepare_french_list)";
  const std::string bytes = read_file(list);
  ASSERT_GT(bytes.size(), 1000000u);
  long long lines = std::count(bytes.begin(), bytes.end(), '\n');
  if (bytes.back() != '\n') ++lines;
  // The README's example, from the same file.
  const std::string listing = read_file(MOTS_EXPECTED_LISTING);
  ASSERT_FALSE(listing.empty());

  TempDir dir;
  std::filesystem::copy_file(list, dir / "liste.txt");
  const Outcome outcome = run_in(dir, "aeinrstlo\n");
  EXPECT_EQ(outcome.status, 0);
  expect_output(outcome.output, dialogue(lines, listing), true);

  // Independent of the file above: every word is spelled by the letters, and
  // the listing runs longest first, then by bytes.
  const std::vector<std::string> words = lines_of(listing);
  ASSERT_EQ(words.size(), 15u);
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_TRUE(reference_can_form(words[i], "aeinrstlo")) << words[i];
    if (i > 0) {
      const std::string& before = words[i - 1];
      EXPECT_TRUE(before.size() > words[i].size() ||
                  (before.size() == words[i].size() && before < words[i]))
          << before << " then " << words[i];
    }
  }
}

// Debian's list as it ships (UTF-8) and in the forms that Notepad saves,
// ANSI included (its oe ligatures and apostrophes written as Windows-1252
// has them), each read as its ISO 8859-1 form would be: the same count and
// the same listing, for letters that spell accented words and others.
TEST(FrenchList, EveryFormListsAsItsIsoForm) {
  const std::string forms = MOTS_LIST_FORMS;
  ASSERT_TRUE(std::filesystem::exists(forms + "/iso/liste.txt"))
      << "the forms of the French list could not be prepared (it comes from the Debian package"
      << " wfrench; see the output of the test prepare_french_list)";
  const std::string letters[] = {"aeinrstlo",    "eteindra",   "chateau",   "eeeiinnrrsstt",
                                 "aeeioucnrstl", "aujourdhui", "\xE9t\xE9", "zzz"};
  TempDir iso;
  std::filesystem::copy_file(forms + "/iso/liste.txt", iso / "liste.txt");
  std::vector<std::string> expected;
  for (const std::string& l : letters) expected.push_back(run_in(iso, l + "\n").output);
  for (const char* form :
       {"iso-crlf", "utf8", "utf8-bom-crlf", "utf16le-crlf", "utf16be", "ansi"}) {
    TempDir dir;
    std::filesystem::copy_file(forms + "/" + form + "/liste.txt", dir / "liste.txt");
    for (std::size_t i = 0; i < std::size(letters); ++i) {
      const Outcome outcome = run_in(dir, letters[i] + "\n");
      EXPECT_EQ(outcome.status, 0) << form;
      EXPECT_EQ(outcome.output, expected[i]) << form << ", letters " << letters[i];
    }
  }
}

}  // namespace
