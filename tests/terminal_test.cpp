// End-to-end on a pseudo-terminal, as a person at a console meets the tool:
// what the screen shows and when, the closing wait for a key, and the
// terminal's settings once the tool is gone. The test keeps the terminal's
// own side open beside the tool, so that it can read the settings back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
// Long enough for a loaded machine; a fault that withholds output makes the
// test wait this long, and no more.
constexpr auto PATIENCE = std::chrono::seconds(10);

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct Start {
  bool output_to_pipe = false;  // standard output a pipe, standard input the terminal
  bool pipe_full = false;       // that pipe already full, so that the first write blocks
  bool ignore_hangup = false;   // so that a hang-up leaves the tool to fail its writes
  // In a background process group of its terminal, with SIGTTIN and SIGTTOU
  // ignored: its reads of the terminal fail with EIO.
  bool in_background = false;
};

// Fills the pipe that `fd` writes to, and leaves `fd` blocking.
bool fill_pipe(int fd) {
  if (fcntl(fd, F_SETFL, O_NONBLOCK) != 0) return false;
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  return errno == EAGAIN && fcntl(fd, F_SETFL, 0) == 0;
}

// Makes the calling process, which leads the session of its terminal, a
// background one: a short-lived child takes the terminal's foreground.
void leave_the_foreground() {
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTTOU, SIG_IGN);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    _exit(tcsetpgrp(STDIN_FILENO, getpid()) == 0 ? 0 : 1);
  }
  int status = 1;
  if (child < 0 || waitpid(child, &status, 0) != child || status != 0) _exit(125);
}

// The list of most runs below, and what a run on it with the letters
// "achte" writes to a pipe.
const std::string TWO_WORDS = "chat\ntache\n";
const std::string PIPED_ACHTE =
    "init.\n.\n2 mots recenses.\nentrez les lettres donnees : tache\nchat\n"
    "Appuyez sur une touche pour continuer...\n";

class OnATerminal : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {terminal_, tool_side_, pipe_}) {
      if (fd >= 0) close(fd);
    }
  }

  void start(Start how = {}) {
    ASSERT_EQ(openpty(&terminal_, &tool_side_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(tool_side_, &before_), 0);
    int output[2] = {-1, -1};
    if (how.output_to_pipe) {
      ASSERT_EQ(pipe(output), 0);
      if (how.pipe_full) {
        ASSERT_TRUE(fill_pipe(output[1]));
      }
    }
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(terminal_);
      if (how.ignore_hangup) signal(SIGHUP, SIG_IGN);
      if (login_tty(tool_side_) != 0) _exit(126);
      if (how.in_background) leave_the_foreground();
      if (how.output_to_pipe) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
      }
      if (chdir(dir_.path().c_str()) == 0) {
        execl(MOTS_EXECUTABLE, "mots", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    if (how.output_to_pipe) {
      close(output[1]);
      pipe_ = output[0];
    }
  }

  // Appends to `seen` what `fd` gives within `wait_ms`: 1 when something
  // came, 0 when nothing did, -1 when the other end is gone.
  static int read_ready(int fd, std::string& seen, int wait_ms) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) <= 0) return 0;
    char bytes[4096];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return -1;
    seen.append(bytes, static_cast<std::size_t>(got));
    return 1;
  }

  // Reads from `fd` into `seen` until it holds `wanted`; false when the
  // patience runs out or the other end is gone first.
  static bool read_until(int fd, std::string& seen, const std::string& wanted) {
    const auto deadline = Clock::now() + PATIENCE;
    while (seen.find(wanted) == std::string::npos) {
      if (Clock::now() > deadline || read_ready(fd, seen, 50) < 0) return false;
    }
    return true;
  }
  bool screen_shows(const std::string& wanted) { return read_until(terminal_, shown_, wanted); }

  // Reads from `fd` into `seen` until its other end is closed.
  static void read_to_end(int fd, std::string& seen) {
    while (read_ready(fd, seen, -1) > 0) {
    }
  }

  // Everything the terminal still shows, up to the moment the tool is gone.
  void read_rest_of_screen() {
    while (read_ready(terminal_, shown_, 100) > 0) {
    }
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  bool still_running() { return waitpid(pid_, &status_, WNOHANG) == 0; }

  // True when the tool sleeps in a read of its standard input, as /proc
  // shows it: its state, then the call it is in.
  bool asleep_reading_input() const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    const std::string stat = read_file(proc + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || stat.compare(name_end, 3, ") S") != 0) return false;
    const std::string reading = std::to_string(SYS_read) + " 0x0 ";
    return read_file(proc + "/syscall").rfind(reading, 0) == 0;
  }

  // True when the tool, after its pause message, waits for a key: it comes
  // to sleep in a read of its terminal, and is still there then. (Being
  // still there a fixed while after the message proves little on a loaded
  // machine, where a tool that does not wait may not have ended yet.) False
  // when it ends first, or does not come to that within the patience.
  bool waits_for_a_key() {
    const auto deadline = Clock::now() + PATIENCE;
    while (Clock::now() < deadline) {
      if (!still_running()) return false;
      if (asleep_reading_input()) return still_running();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Hangs the terminal up as one event for the tool, which it is not when
  // the person's side just closes: the kernel first wakes the tool's read,
  // which fails with EIO, and only then hangs up the tool's side. A tool
  // that runs in between puts its settings back and writes its line end to
  // a terminal that still takes them, and ends with success. So the tool is
  // stopped while the side closes, and goes on once the hang-up is whole.
  void hang_up() {
    ASSERT_EQ(kill(pid_, SIGSTOP), 0);
    int stopped = 0;
    ASSERT_EQ(waitpid(pid_, &stopped, WUNTRACED), pid_);
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "the tool ended before the hang-up";
    close(terminal_);
    terminal_ = -1;
    close(tool_side_);
    tool_side_ = -1;
    // The hang-up sends the tool SIGCONT too; sent here, the tool goes on
    // whatever the kernel does.
    ASSERT_EQ(kill(pid_, SIGCONT), 0);
  }

  // Waits for the tool to end; false when it is still there after the
  // patience runs out.
  bool ended() {
    const auto deadline = Clock::now() + PATIENCE;
    while (Clock::now() < deadline) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Waits until the tool is blocked writing to its standard output; false
  // when it does not come to that within the patience.
  bool blocked_writing_output() {
    const std::string writing = std::to_string(SYS_write) + " 0x1 ";
    const auto deadline = Clock::now() + PATIENCE;
    while (Clock::now() < deadline) {
      const std::string call = read_file("/proc/" + std::to_string(pid_) + "/syscall");
      if (call.rfind(writing, 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  bool exited_with(int code) const { return WIFEXITED(status_) && WEXITSTATUS(status_) == code; }

  // The bytes typed that nobody read, as the shell would read them next.
  std::string unread_input() {
    termios raw;
    tcgetattr(tool_side_, &raw);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tool_side_, TCSANOW, &raw);
    char bytes[64];
    const ssize_t got = read(tool_side_, bytes, sizeof bytes);
    return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : "";
  }

  TempDir dir_;
  int terminal_ = -1;   // the side the person types on and reads from
  int tool_side_ = -1;  // the tool's terminal, kept open here too
  int pipe_ = -1;
  pid_t pid_ = -1;
  int status_ = 0;
  termios before_{};
  std::string shown_;
};

// A key ends the wait at once, whatever bytes it sends, and the terminal is
// left as it was: echo, canonical mode and signals back on, nothing of the
// key left over for the shell.
struct KeyCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class PauseKey : public OnATerminal, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PauseKey, EndsTheWaitAndLeavesTheTerminalAsItWas) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start();
  ASSERT_TRUE(screen_shows("donnees : ")) << shown_;
  type("achte xyz\n");  // the rest of the line is no key press
  ASSERT_TRUE(screen_shows("continuer...")) << shown_;
  ASSERT_TRUE(waits_for_a_key()) << "the tool did not wait for a key";
  type(GetParam().bytes);
  ASSERT_TRUE(ended()) << "the key did not end the wait";
  read_rest_of_screen();
  EXPECT_TRUE(exited_with(0));
  // The terminal echoes the letters' line and turns line ends into CR LF;
  // the key is not echoed.
  EXPECT_EQ(shown_,
            "init.\r\n.\r\n2 mots recenses.\r\nentrez les lettres donnees : achte xyz\r\n"
            "tache\r\nchat\r\nAppuyez sur une touche pour continuer...\r\n");
  termios after;
  ASSERT_EQ(tcgetattr(tool_side_, &after), 0);
  EXPECT_TRUE(same_settings(after, before_)) << "the terminal's settings were not put back";
  EXPECT_EQ(unread_input(), "");
}

const KeyCase KEY_CASES[] = {
    {"Letter", "q"},
    {"ArrowUp", "\x1b[A"},  // three bytes
    {"Enter", "\n"},
    {"CtrlC", "\x03"},  // a key like any other: no signal, settings always put back
    // Keys like any other, not the terminal's flow control: Ctrl-S would
    // freeze the output, the line end after the message included.
    {"CtrlS", "\x13"},
    {"CtrlQ", "\x11"},
};

INSTANTIATE_TEST_SUITE_P(Keys, PauseKey, ::testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The marks are shown as the lines are read, not gathered: with a list that
// arrives line by line (a FIFO), the first mark is on the screen before the
// rest of the list is written.
TEST_F(OnATerminal, MarksShowAsTheListIsRead) {
  const auto list = dir_ / "liste.txt";
  ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
  start();
  int writer = -1;
  for (const auto deadline = Clock::now() + PATIENCE; writer < 0 && Clock::now() < deadline;) {
    writer = open(list.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the tool opens it
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(writer, 0) << "the tool did not open its list";
  ASSERT_EQ(write(writer, "chat\n", 5), 5);
  const bool first_mark_shown = screen_shows("init.\r\n.");
  const std::string rest = repeat_lines("chat", 199);
  ASSERT_EQ(fcntl(writer, F_SETFL, 0), 0);
  EXPECT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  EXPECT_TRUE(first_mark_shown) << "the first mark waited for the rest of the list: " << shown_;
  ASSERT_TRUE(screen_shows("donnees : ")) << shown_;
  type("achte\n");
  ASSERT_TRUE(screen_shows("continuer...")) << shown_;
  type("q");
  ASSERT_TRUE(ended()) << "the key was lost";
  read_rest_of_screen();
  EXPECT_EQ(shown_,
            "init.\r\n..\r\n200 mots recenses.\r\nentrez les lettres donnees : achte\r\n"
            "chat\r\nAppuyez sur une touche pour continuer...\r\n");
}

// Without a list the message shows and the tool ends at once: no pause.
TEST_F(OnATerminal, WithoutAListTheToolEndsAtOnce) {
  start();
  ASSERT_TRUE(ended()) << "the tool waits: " << shown_;
  read_rest_of_screen();
  EXPECT_TRUE(exited_with(255));
  EXPECT_EQ(shown_, "init.\r\nFichier liste.txt non trouve.\r\n");
}

// A search that finds nothing still ends with the pause and its wait.
TEST_F(OnATerminal, NothingFoundThenThePause) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start();
  type("xyz\n");
  ASSERT_TRUE(screen_shows("pas de mots...\r\nAppuyez sur une touche pour continuer...")) << shown_;
  ASSERT_TRUE(waits_for_a_key()) << "the tool did not wait for a key";
  type("q");
  ASSERT_TRUE(ended());
  EXPECT_TRUE(exited_with(0));
}

// A key typed right behind the letters, before the pause message, was typed
// ahead: it does not end the wait, and is not left for the shell either.
TEST_F(OnATerminal, AKeyTypedAheadDoesNotEndTheWait) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start();
  type("achte\nq");  // sent at once
  ASSERT_TRUE(screen_shows("continuer...")) << shown_;
  ASSERT_TRUE(waits_for_a_key()) << "the key typed ahead ended the wait";
  type("x");
  ASSERT_TRUE(ended()) << "the key did not end the wait";
  EXPECT_TRUE(exited_with(0));
  EXPECT_EQ(unread_input(), "");
}

// A key pressed while the pause message is on its way counts: the tool is
// held on writing the message (its output, a pipe, is full) when the key is
// typed, and only then is the pipe read.
TEST_F(OnATerminal, AKeyPressedAsTheMessageShowsEndsTheWait) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start({.output_to_pipe = true, .pipe_full = true});
  type("achte\n");
  ASSERT_TRUE(blocked_writing_output()) << "the tool never wrote its output";
  type("q");
  std::string piped;
  ASSERT_TRUE(read_until(pipe_, piped, "continuer...\n")) << piped;
  ASSERT_TRUE(ended()) << "the key pressed as the message showed was lost";
  EXPECT_TRUE(exited_with(0));
  EXPECT_EQ(piped.substr(piped.find("init.")), PIPED_ACHTE);
}

// A read of the terminal that fails for another reason than a signal (EIO,
// for a tool in the background) ends the wait rather than retry for ever.
TEST_F(OnATerminal, AFailedReadEndsTheWait) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start({.in_background = true});
  ASSERT_TRUE(ended()) << "the tool still waits: " << shown_;
  read_rest_of_screen();
  EXPECT_TRUE(exited_with(0));
  EXPECT_EQ(shown_,
            "init.\r\n.\r\n2 mots recenses.\r\nentrez les lettres donnees : pas de mots...\r\n"
            "Appuyez sur une touche pour continuer...\r\n");
}

// Output to a pipe is gathered, but the pause message is written out before
// the wait, or the person would wait for a key without being told.
TEST_F(OnATerminal, ThePauseMessageIsOutBeforeTheWaitWhenOutputIsAPipe) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start({.output_to_pipe = true});
  type("achte\n");
  std::string piped;
  ASSERT_TRUE(read_until(pipe_, piped, "continuer...")) << piped;
  ASSERT_TRUE(waits_for_a_key()) << "the tool did not wait for a key";
  type("q");
  ASSERT_TRUE(ended());
  read_to_end(pipe_, piped);
  EXPECT_TRUE(exited_with(0));
  EXPECT_EQ(piped, PIPED_ACHTE);
}

// A terminal that hangs up during the wait ends it; the writes that then fail
// make the run a failure, though nothing is left to flush at exit.
TEST_F(OnATerminal, AHangUpEndsTheWaitAndTheRunFails) {
  write_file(dir_ / "liste.txt", TWO_WORDS);
  start({.ignore_hangup = true});
  type("achte\n");
  ASSERT_TRUE(screen_shows("continuer...")) << shown_;
  ASSERT_TRUE(waits_for_a_key()) << "the tool did not wait for a key";
  ASSERT_NO_FATAL_FAILURE(hang_up());
  ASSERT_TRUE(ended()) << "the tool still waits on a terminal that is gone";
  EXPECT_TRUE(WIFEXITED(status_)) << "ended by signal " << WTERMSIG(status_);
  EXPECT_FALSE(exited_with(0));
}

}  // namespace
