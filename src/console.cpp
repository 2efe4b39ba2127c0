// The entry point: the dialogue of one search, from "init." to the pause.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "word_list.h"
#include "word_search.h"

#ifdef _WIN32
#include <io.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t LETTERS_BUFFER_SIZE = 500;
constexpr int EXIT_NO_LIST = -1;

// The console's platform code: whether a stream is a terminal, and the
// closing wait for a key. (The list file is read in a way of each
// platform's too, in list_file.cpp.)
#ifdef _WIN32
bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void pause_for_key() {
  std::fflush(stdout);
  std::system("pause");
}
#else
bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// Like the Windows command interpreter's "pause", without running a shell:
// waits for one key on a terminal, and not at all when input is no terminal.
void pause_for_key() {
  termios saved;
  if (!is_terminal(stdin) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  // Without ISIG, Ctrl-C is a key like any other, and the settings are
  // always put back. Without IXON, so are Ctrl-S and Ctrl-Q, which the
  // terminal's flow control would take (Ctrl-S freezing the output).
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Set before the message shows, so that what was typed ahead is flushed
  // and a key pressed as soon as the message shows is not.
  const bool waits = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
  std::fputs("Appuyez sur une touche pour continuer...", stdout);
  std::fflush(stdout);
  if (waits) {
    // Straight from the terminal: the rest of the letters' line, already in
    // stdin's buffer, is not a key press.
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  }
  std::fputc('\n', stdout);
}
#endif

constexpr bool is_white_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one token of letters like scanf's "%s": leading white space, line
// ends included, is skipped; the token ends at white space, left unread, or
// at the end of input. Keeps at most size - 1 bytes; the rest of a longer
// token is read and dropped. No token leaves the letters empty.
void read_letters(std::FILE* in, char* letters, std::size_t size) {
  int c = std::getc(in);
  while (is_white_space(c)) c = std::getc(in);
  std::size_t kept = 0;
  for (; c != EOF && !is_white_space(c); c = std::getc(in)) {
    if (kept < size - 1) letters[kept++] = static_cast<char>(c);
  }
  if (c != EOF) std::ungetc(c, in);
  letters[kept] = '\0';
}

// When output is a console every write shows at once: the marks while the
// list loads, the prompt before the letters are read. Otherwise it is
// gathered and written at exit.
void set_output_buffering() {
  if (is_terminal(stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// Writes what is still buffered; false when standard output failed.
bool output_written() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace

int main() {
  set_output_buffering();
  std::fputs("init.\n", stdout);
  try {
    const long long count = load_word_list();
    if (count == -1) {
      std::fputs("Fichier liste.txt non trouve.\n", stdout);
      return EXIT_NO_LIST;
    }
    std::printf("\n%lld mots recenses.\n", count);
    std::fputs("entrez les lettres donnees : ", stdout);
    char letters[LETTERS_BUFFER_SIZE];
    read_letters(stdin, letters, sizeof letters);
    find_words(letters);
    print_results(MAX_LISTED);
  } catch (const std::bad_alloc&) {
    std::fputs("Memoire insuffisante.\n", stdout);
    std::fflush(stdout);
    return EXIT_FAILURE;
  }
  pause_for_key();
  return output_written() ? EXIT_SUCCESS : EXIT_FAILURE;
}
