/*
 * Times whole commands as child processes and turns their wall times into tables of medians and
 * ratios. runRounds empties the output folder before each run and appends one time per contender
 * and round; printComparison then looks those times up by round number. The contenders are all
 * that passes between the two, so printComparison must not be given more rounds than were run.
 */
#include "measure.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace bench {

// The argument pointers borrow from argv's strings, which outlive the call. argv needs at least
// one word, since the first names the program.
Sample run(const std::vector<std::string>& argv, const fs::path& cwd) {
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child changes folder, so this process's own relative paths keep their meaning.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Sample sample;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return sample;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  // The usage covers the child and the descendants it waited for, so commands started by a shell
  // count too.
  wait4(pid, &status, 0, &usage);
  sample.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sample.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A child ended by a signal gives -1, as does a failed spawn.
  sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return sample;
}

void freshFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void runRounds(std::vector<Contender>& contenders, int rounds, const fs::path& out) {
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      // With three contenders, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0, so no contender
      // keeps the first place.
      Contender& c = contenders[(k + static_cast<std::size_t>(round)) % contenders.size()];
      freshFolder(out);
      const Sample sample = run(c.argv, out);
      if (sample.status != 0) std::printf("%s exited with %d\n", c.name.c_str(), sample.status);
      // Added after a failed run too, which keeps each index in walls equal to its round.
      c.walls.push_back(sample.wall);
    }
  }
}

void printComparison(const std::vector<Contender>& contenders, int rounds) {
  std::printf("%d rounds, medians, each run into an empty folder\n\n", rounds);
  std::printf("| contender | wall |\n|---|---|\n");
  for (const Contender& c : contenders) {
    std::printf("| %s | %.1f ms |\n", c.name.c_str(), 1e3 * median(c.walls));
  }
  std::printf("\n| ratio | of the medians | median of the rounds |\n|---|---|---|\n");
  for (std::size_t other = 1; other < contenders.size(); ++other) {
    std::vector<double> each;
    for (int round = 0; round < rounds; ++round) {
      const auto k = static_cast<std::size_t>(round);
      // Both times come from the same round, so a slowdown lasting through it largely cancels out.
      each.push_back(contenders[0].walls[k] / contenders[other].walls[k]);
    }
    std::printf("| %s / %s | %.2f | %.2f |\n", contenders[0].name.c_str(),
                contenders[other].name.c_str(),
                median(contenders[0].walls) / median(contenders[other].walls), median(each));
  }
}

void writeBytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool parseArguments(int argc, char** argv, int* rounds, std::filesystem::path* dir) {
  for (int k = 1; k < argc; ++k) {
    // An option given last, without its value, falls through to the usage message. A count that is
    // zero, negative or not a number becomes 1.
    if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc) {
      *rounds = std::max(1, std::atoi(argv[++k]));
    } else if (std::strcmp(argv[k], "--dir") == 0 && k + 1 < argc) {
      *dir = argv[++k];
    } else {
      std::fprintf(stderr, "Usage: %s [--rounds N] [--dir FOLDER]\n", argv[0]);
      return false;
    }
  }
  return true;
}

}  // namespace bench
