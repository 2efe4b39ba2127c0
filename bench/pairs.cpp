// Times two commands side by side: each round runs the first, then the
// second, so that both meet the same state of the machine, and the ratio of
// each pair is taken on its own. Prints, in milliseconds and on one line: the
// median of the first, the median of the second, the median ratio of second
// to first, and the quartiles of that ratio (the machine's noise).
//   pairs ROUNDS -- COMMAND... -- COMMAND...
// Each command is run as it is, with no shell (bench/launch sets up its
// folder and files); five rounds of warm-up come first.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double run_ms(char* const* command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execv(command[0], command);
    std::perror(command[0]);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 127) {
    std::fprintf(stderr, "pairs: %s failed\n", command[0]);
    std::exit(2);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[2], "--") != 0) {
    std::fputs("usage: pairs ROUNDS -- COMMAND... -- COMMAND...\n", stderr);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<char*> first;
  std::vector<char*> second;
  std::vector<char*>* filling = &first;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      filling = &second;
    } else {
      filling->push_back(argv[i]);
    }
  }
  if (rounds < 1 || first.empty() || second.empty()) {
    std::fputs("usage: pairs ROUNDS -- COMMAND... -- COMMAND...\n", stderr);
    return 2;
  }
  first.push_back(nullptr);
  second.push_back(nullptr);
  for (int i = 0; i < 5; ++i) {
    run_ms(first.data());
    run_ms(second.data());
  }
  std::vector<double> a, b, ratio;
  for (int i = 0; i < rounds; ++i) {
    a.push_back(run_ms(first.data()));
    b.push_back(run_ms(second.data()));
    ratio.push_back(b.back() / a.back());
  }
  std::printf("%.3f %.3f %.3f %.3f %.3f\n", quantile(a, 0.5), quantile(b, 0.5),
              quantile(ratio, 0.5), quantile(ratio, 0.25), quantile(ratio, 0.75));
  return 0;
}
