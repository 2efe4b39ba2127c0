// Starts a program in a folder with standard input from one file and standard
// output to another, so that hyperfine can time whole runs without a shell:
//   launch DIR INPUT OUTPUT PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: launch DIR INPUT OUTPUT PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const int input = open(argv[2], O_RDONLY);
  const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || output < 0 || chdir(argv[1]) != 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0) {
    std::perror("launch");
    return 2;
  }
  execv(argv[4], argv + 4);
  std::perror(argv[4]);
  return 127;
}
