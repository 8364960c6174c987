// Measuring runs of whole commands, for the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Sample {
  double wall = 0;  ///< seconds
  double cpu = 0;   ///< user + system seconds
  int status = -1;
};

/// Runs `argv` in folder `cwd`, its standard output discarded, and measures it
/// from start to exit. posix_spawn starts the child without copying this
/// process's memory, so the child's peak resident memory is its own.
Sample run(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

/// Empties `folder`, making it when missing.
void freshFolder(const std::filesystem::path& folder);

/// The median of `values`; 0 for none.
double median(std::vector<double> values);

/// One command timed against others, with the wall time of each round.
struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> walls;
};

/// Runs every contender once a round, each into `out` emptied first, in an
/// order that turns from round to round.
void runRounds(std::vector<Contender>& contenders, int rounds, const std::filesystem::path& out);

/// Prints each contender's median wall time, then the first one's ratio to
/// each other: of the medians, and the median of each round's own ratio,
/// which a shared machine's swings move less.
void printComparison(const std::vector<Contender>& contenders, int rounds);

/// Reads a benchmark's arguments, --rounds N and --dir FOLDER, into `rounds`
/// and `dir`; false, with the usage on standard error, for any other.
bool parseArguments(int argc, char** argv, int* rounds, std::filesystem::path* dir);

/// Writes `size` bytes to `path`, replacing it.
void writeBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

}  // namespace bench
