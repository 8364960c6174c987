// The command line parsed into options, in process: a table of argument
// vectors and what each must give.
#include "options.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// `names` and `directory` are copies that outlive the argument vector, and they are filled only
// when the command is run.
struct Parsed {
  Command command;
  Options options;
  std::vector<std::string> names;
  std::string directory;  ///< "(none)" without -C
};

// Parses the words as if typed after the program name. The name is inserted before any pointer is
// taken, because inserting moves the strings and would leave earlier pointers dangling. The array
// ends with a null pointer like that of main, which the count passed on leaves out.
Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "d88unpack");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Parsed parsed{};
  // Error cases print a message; capturing it keeps it out of the test log. The capture has to be
  // ended below even though its text is dropped.
  testing::internal::CaptureStderr();
  parsed.command = parseCommandLine(static_cast<int>(words.size()), argv.data(), MessageSettings{},
                                    &parsed.options);
  testing::internal::GetCapturedStderr();
  if (parsed.command == Command::run) {
    for (int k = 0; k < parsed.options.nameCount; ++k)
      parsed.names.push_back(parsed.options.names[k]);
    // The pointers go with `words`: keep copies of what the tests compare.
    parsed.directory = parsed.options.directory ? parsed.options.directory : "(none)";
    // These would point into `words`, which is gone after the return. As null pointers they cannot
    // be read by mistake in a test.
    parsed.options.imagePath = parsed.options.directory = nullptr;
    parsed.options.names = nullptr;
  }
  return parsed;
}

// Disk n is bit n - 1, so {2, 3} gives binary 110, which is 6. Numbers must be from 1 to 64. The
// one being shifted is 64 bits wide, as an int could not reach the upper disks.
std::uint64_t disks(std::initializer_list<int> numbers) {
  std::uint64_t set = 0;
  for (int n : numbers) set |= std::uint64_t{1} << (n - 1);
  return set;
}

// Each block is one command line, and ASSERT_EQ on the command comes first because the names and
// the folder are not filled in otherwise.
TEST(Options, GnuConventions) {
  {
    const Parsed p = parse({"disk.d88"});
    ASSERT_EQ(p.command, Command::run);
    EXPECT_EQ(p.options.sink, Sink::files);
    EXPECT_EQ(p.directory, "(none)");
    // All 64 bits set: without -d every disk is selected.
    EXPECT_EQ(p.options.disks, ~std::uint64_t{0});
    EXPECT_FALSE(p.options.perDisk || p.options.noClobber || p.options.verbose);
    EXPECT_TRUE(p.names.empty());
  }
  {  // options after the file, bundled, long with = and with a separate value
    const Parsed p = parse({"disk.d88", "-lv", "--directory", "out", "--disk=2-3", "A*", "-s"});
    ASSERT_EQ(p.command, Command::run);
    EXPECT_EQ(p.options.sink, Sink::nowhere);
    EXPECT_EQ(p.directory, "out");
    EXPECT_TRUE(p.options.verbose && p.options.perDisk);
    EXPECT_EQ(p.options.disks, disks({2, 3}));
    EXPECT_EQ(p.names, std::vector<std::string>{"A*"});
  }
  {  // -- ends the options; - is the image from standard input
    const Parsed p = parse({"-n", "-O", "--", "-", "-l"});
    ASSERT_EQ(p.command, Command::run);
    EXPECT_EQ(p.options.sink, Sink::standardOutput);
    EXPECT_TRUE(p.options.noClobber);
    // After -- the word -l is a NAME, and the sink stays on standard output, so it was not taken
    // as the option.
    EXPECT_EQ(p.names, std::vector<std::string>{"-l"});
  }
  {  // several -d lists add up; -Cdir takes the rest of the word
    const Parsed p = parse({"-d1", "-d", "4,6-", "-Cdir", "x.d88"});
    ASSERT_EQ(p.command, Command::run);
    // The shift by 5 clears the bits of disks 1 to 5, which leaves 6 to 64. Joined with {1, 4},
    // only 2, 3 and 5 are left out.
    EXPECT_EQ(p.options.disks, disks({1, 4}) | (~std::uint64_t{0} << 5));
    EXPECT_EQ(p.directory, "dir");
  }
  {  // -t tests; -N patterns come first, in their order, then the NAME operands
    // In -tNd* the t is a flag, and N then takes the rest of the word, d*, as its value. B* was
    // typed before two of the patterns and still comes last.
    const Parsed p = parse({"-N", "A*", "x.d88", "B*", "--name=C*", "-tNd*", "-L"});
    ASSERT_EQ(p.command, Command::run);
    EXPECT_EQ(p.options.sink, Sink::tested);
    EXPECT_TRUE(p.options.longListing);
    EXPECT_EQ(p.names, (std::vector<std::string>{"A*", "C*", "d*", "B*"}));
  }
  {  // -t, --test with whole disks and a destination
    const Parsed p = parse({"--test", "--raw", "-C", "out", "x.d88"});
    ASSERT_EQ(p.command, Command::run);
    EXPECT_EQ(p.options.sink, Sink::tested);
    EXPECT_EQ(p.options.whole, WholeDisk::raw);
  }
}

// --container names one container in any case, the last one given holding;
// --geometry goes only with raw.
TEST(Options, ContainerForcedByName) {
  // Names must be complete, so d8 is refused, and none is refused although the enum has that
  // value. In the row with --container and x.img apart, the option takes the file name as its
  // value. The last row has --geometry first, so the conflict must be found whichever option comes
  // first. The container in the error rows is only a filler.
  const struct {
    std::vector<std::string> words;
    Command command;
    Container container;
  } cases[] = {
      {{"x.img"}, Command::run, Container::none},
      {{"--container=d88", "x.img"}, Command::run, Container::d88},
      {{"--container", "FDI", "x.img"}, Command::run, Container::fdi},
      {{"--container=Nfd", "x.img"}, Command::run, Container::nfd},
      {{"--container=dim", "x.img"}, Command::run, Container::dim},
      {{"--container=fdi", "--container=raw", "x.img"}, Command::run, Container::raw},
      {{"--container=raw", "--geometry=40x2x16x256", "x.img"}, Command::run, Container::raw},
      {{"--container=none", "x.img"}, Command::error, Container::none},
      {{"--container=d8", "x.img"}, Command::error, Container::none},
      {{"--container=", "x.img"}, Command::error, Container::none},
      {{"--container", "x.img"}, Command::error, Container::none},
      {{"--geometry=40x2x16x256", "--container=nfd", "x.img"}, Command::error, Container::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "" : c.words[0]);
    const Parsed p = parse(c.words);
    EXPECT_EQ(p.command, c.command);
    if (c.command == Command::run) {
      EXPECT_EQ(p.options.container, c.container);
    }
  }
}

TEST(Options, CommandsAndErrors) {
  // No words at all give usage, while options without a file, such as -l or a lone --, are an
  // error. Help and version are recognised before or after a file name. An empty folder name is
  // refused and does not mean the current folder.
  const struct {
    std::vector<std::string> words;
    Command command;
  } cases[] = {
      {{}, Command::usage},
      {{"-h"}, Command::help},
      {{"x.d88", "--help"}, Command::help},
      {{"-V"}, Command::version},
      {{"--version", "x.d88"}, Command::version},
      {{"-x", "x.d88"}, Command::error},
      {{"--bogus", "x.d88"}, Command::error},
      {{"--list=yes", "x.d88"}, Command::error},
      {{"x.d88", "-C"}, Command::error},
      {{"x.d88", "--disk"}, Command::error},
      {{"-d", "0", "x.d88"}, Command::error},
      {{"-d", "abc", "x.d88"}, Command::error},
      {{"-l", "-O", "x.d88"}, Command::error},
      {{"-C", "", "x.d88"}, Command::error},
      {{"-l"}, Command::error},
      {{"--"}, Command::error},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The space after each word makes an empty argument visible in a failure message as two spaces
    // in a row.
    for (const std::string& w : c.words) joined += w + " ";
    EXPECT_EQ(parse(c.words).command, c.command) << joined;
  }
}

TEST(Options, DiskLists) {
  // 7- shifts out the six lower bits and leaves disks 7 to 64, and 63-99 is cut off at 64. The
  // number of twenty digits does not fit in 64 bits; it must count as too high and not wrap round
  // to some disk. Zero, a falling range, empty items and stray characters make the whole list
  // invalid.
  const struct {
    const char* list;
    bool valid;
    std::uint64_t disks;
  } cases[] = {
      {"3", true, disks({3})},
      {"1,4", true, disks({1, 4})},
      {"2-5", true, disks({2, 3, 4, 5})},
      {"7-", true, ~std::uint64_t{0} << 6},
      {"64", true, disks({64})},
      {"65", true, 0},  // beyond the last image a file can hold: selects nothing
      {"99999999999999999999", true, 0},
      {"63-99", true, disks({63, 64})},
      {"5-5,1", true, disks({1, 5})},
      {"01", true, disks({1})},
      {"", false, 0},
      {"0", false, 0},
      {"1-0", false, 0},
      {"5-2", false, 0},
      {"-3", false, 0},
      {"1,", false, 0},
      {",1", false, 0},
      {"1,,2", false, 0},
      {"1-2-3", false, 0},
      {"a", false, 0},
      {"1 ", false, 0},
      {"2--", false, 0},
  };
  for (const auto& c : cases) {
    // Starts from a value that is not zero, so a valid list has to replace the set and not add to
    // it: 65 must give exactly 0. After an invalid list the set is not looked at.
    std::uint64_t set = 12345;
    EXPECT_EQ(parseDiskList(c.list, &set), c.valid) << c.list;
    if (c.valid) {
      EXPECT_EQ(set, c.disks) << c.list;
    }
  }
}

}  // namespace

// Layout names in any case of their ASCII letters; nothing near them.
TEST(Options, LayoutNamesAreCaseBlind) {
  // The last name is fat with an accented a in UTF-8, two bytes that must not pass for the plain
  // letter. Unlike long options, layout names cannot be shortened, so fa is an error. The layout
  // in the error rows is not compared.
  const struct {
    const char* name;
    Command command;
    Layout layout;
  } cases[] = {
      {"fat", Command::run, Layout::fat},           {"FAT", Command::run, Layout::fat},
      {"Fat", Command::run, Layout::fat},           {"N88BASIC", Command::run, Layout::n88basic},
      {"HuBasic", Command::run, Layout::hubasic},   {"AUTO", Command::run, Layout::automatic},
      {"Flat", Command::run, Layout::flat},         {"fa", Command::error, Layout::flat},
      {"fatx", Command::error, Layout::flat},       {"", Command::error, Layout::flat},
      {"f\xC3\xA1t", Command::error, Layout::flat},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse({"-F", c.name, "x.d88"});
    EXPECT_EQ(parsed.command, c.command) << c.name;
    if (c.command == Command::run) {
      EXPECT_EQ(parsed.options.layout, c.layout) << c.name;
    }
  }
}
