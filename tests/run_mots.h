// Running the built tool as a user does, for the end-to-end tests.
//
// MOTS_WINDOWS_COMMAND, when set, is the shell command that starts a Windows
// build (under Wine, say) instead of the executable built here; that build is
// expected to end lines with CR LF and to close with the command
// interpreter's own pause message. MOTS_LAUNCHER, when set, comes before the
// executable built here: qemu-user, for a build for another processor.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "temp_dir.h"

using namespace std::string_literals;

inline std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

inline bool on_windows() { return !environment("MOTS_WINDOWS_COMMAND").empty(); }

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? "'\\''"s : std::string(1, c);
  return out + "'";
}

inline bool under_launcher() { return !environment("MOTS_LAUNCHER").empty(); }

inline std::string mots_command() {
  if (on_windows()) return environment("MOTS_WINDOWS_COMMAND");
  return (under_launcher() ? environment("MOTS_LAUNCHER") + " " : "") + quoted(MOTS_EXECUTABLE);
}

// What a Windows console program writes for `text`.
inline std::string with_line_ends(const std::string& text) {
  if (!on_windows()) return text;
  std::string out;
  for (const char c : text) out += c == '\n' ? "\r\n"s : std::string(1, c);
  return out;
}

struct Outcome {
  std::string output;
  int status;
};

// A run that takes longer than this has hung.
constexpr int TIME_LIMIT_SECONDS = 120;

// How many times a run that Wine failed to start is tried again.
constexpr int WINE_RETRIES = 2;

// A status from std::system as a shell shows it.
inline int exit_status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Every run of the tool starts its output with "init.": an empty output
// under Wine means that Wine did not start it, as it now and then fails to.
inline bool wine_did_not_start(const TempDir& dir, const std::string& output_redirect) {
  return on_windows() && output_redirect.empty() && read_file(dir / "output").empty();
}

// Runs the tool in `dir` with `input` on standard input. The redirects
// replace the usual ones ("<&-" closes standard input, ">/dev/full" fills
// the output, "| head -c 1" closes it early); `prefix` comes first ("ulimit
// -v 1000 && ").
inline Outcome run_in(const TempDir& dir, const std::string& input,
                      const std::string& input_redirect = "",
                      const std::string& output_redirect = "", const std::string& prefix = "") {
  write_file(dir / "input", input);
  const std::string command = "cd " + quoted(dir.path().string()) + " && " + prefix + "timeout " +
                              std::to_string(TIME_LIMIT_SECONDS) + " " + mots_command() + " " +
                              (input_redirect.empty() ? "<input" : input_redirect) + " " +
                              (output_redirect.empty() ? ">output" : output_redirect) + " 2>errors";
  int status = std::system(command.c_str());
  // Tried again, with what Wine said; a tool that writes nothing still fails.
  for (int retry = 0; retry < WINE_RETRIES && wine_did_not_start(dir, output_redirect); ++retry) {
    std::fprintf(stderr, "Wine did not start the tool (status %d), trying again. It said: %s\n",
                 exit_status(status), read_file(dir / "errors").c_str());
    status = std::system(command.c_str());
  }
  return {read_file(dir / "output"), exit_status(status)};
}

inline Outcome run_with_list(const std::optional<std::string>& list, const std::string& input) {
  TempDir dir;
  if (list) write_file(dir / "liste.txt", *list);
  return run_in(dir, input);
}

// The output of a run that reaches the search, as the tool writes it on
// Linux: start-up line, marks, count, prompt, then `listing`.
inline std::string dialogue(long long lines, const std::string& listing) {
  return "init.\n" + std::string(static_cast<std::size_t>((lines + 99) / 100), '.') + "\n" +
         std::to_string(lines) + " mots recenses.\nentrez les lettres donnees : " + listing;
}

// Checks a whole output; on Windows, the pause message may follow.
inline void expect_output(const std::string& output, const std::string& expected, bool pauses) {
  const std::string wanted = with_line_ends(expected);
  if (on_windows() && pauses) {
    ASSERT_EQ(output.substr(0, wanted.size()), wanted);
    EXPECT_NE(output.find("...", wanted.size()), std::string::npos) << "no pause message";
  } else {
    EXPECT_EQ(output, wanted);
  }
}

inline constexpr int EXIT_NO_LIST = 255;  // -1 as a shell sees it
// The whole output of a run without a list.
inline const std::string NO_LIST_OUTPUT = "init.\nFichier liste.txt non trouve.\n";
