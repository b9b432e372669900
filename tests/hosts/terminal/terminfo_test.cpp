#include "hosts/terminal/terminfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/expand_cases.h"
#include "hosts/terminal/terminal_caps.h"
#include "support/files.h"
#include "support/scoped_env.h"

namespace dbdel::terminfo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ScopedEnv;

TEST(Terminfo, ExpandsTheTableOfCases) {
  for (const testing::ExpandCase& c : testing::kExpandCases) {
    const int params[] = {c.a, c.b};
    EXPECT_EQ(Expand(c.cap, params), c.want) << ::testing::PrintToString(c.cap) << " " << c.a << "," << c.b;
  }
}

TEST(Terminfo, ExpansionIsBounded) {
  std::string cap;
  for (int i = 0; i < 20; ++i) cap += "%p1%10000d";
  const int params[] = {1, 0};
  EXPECT_EQ(Expand(cap, params).size(), 64u * 1024);
}

// A description in the legacy form (or the 32-bit one), built from its parts:
// a string of nullopt is absent (offset -1).
Bytes Build(const std::vector<std::int8_t>& flags, const std::vector<int>& numbers,
            const std::vector<std::optional<std::string>>& strings, bool wide = false) {
  Bytes bytes;
  const auto put16 = [&bytes](int v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  std::string table;
  std::vector<int> offsets;
  for (const std::optional<std::string>& s : strings) {
    offsets.push_back(s ? static_cast<int>(table.size()) : -1);
    if (s) table += *s + '\0';
  }
  const std::string names = "test|a test";
  put16(wide ? 01036 : 0432);
  put16(static_cast<int>(names.size() + 1));
  put16(static_cast<int>(flags.size()));
  put16(static_cast<int>(numbers.size()));
  put16(static_cast<int>(strings.size()));
  put16(static_cast<int>(table.size()));
  bytes.insert(bytes.end(), names.begin(), names.end());
  bytes.push_back(0);
  for (std::int8_t f : flags) bytes.push_back(static_cast<std::uint8_t>(f));
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  for (int n : numbers) {
    put16(n);
    if (wide) put16(n < 0 ? -1 : n >> 16);
  }
  for (int o : offsets) put16(o);
  bytes.insert(bytes.end(), table.begin(), table.end());
  return bytes;
}

constexpr Cap kAm = CapOf("am");
constexpr Cap kXenl = CapOf("xenl");
constexpr Cap kCols = CapOf("cols");
constexpr Cap kLines = CapOf("lines");
constexpr Cap kBel = CapOf("bel");
constexpr Cap kCr = CapOf("cr");
constexpr Cap kClear = CapOf("clear");

TEST(Terminfo, ReadsBothForms) {
  for (bool wide : {false, true}) {
    const std::optional<Description> d =
        Description::Parse(Build({0, 1, 0, 0, -2}, {80, -1, -2}, {std::nullopt, "\a", "\r"}, wide));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Flag(kAm));
    EXPECT_FALSE(d->Flag(kXenl));         // cancelled
    EXPECT_FALSE(d->Flag(CapOf("bce")));  // past the flags
    EXPECT_EQ(d->Number(kCols), 80);
    EXPECT_EQ(d->Number(kLines), -1);           // cancelled
    EXPECT_EQ(d->Number(CapOf("colors")), -1);  // past the numbers
    EXPECT_EQ(d->String(kBel), "\a");
    EXPECT_EQ(d->String(kCr), "\r");
    EXPECT_FALSE(d->String(kClear));  // past the strings
  }
  // A 32-bit number past 16 bits.
  const std::optional<Description> wide = Description::Parse(Build({}, {70000}, {}, true));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Number(kCols), 70000);
}

TEST(Terminfo, MalformedDescriptionsAreRefusedOrTheirBadPartsAbsent) {
  const Bytes good = Build({0, 1}, {80, -1, 24}, {"x", "\a", "\r"});
  ASSERT_TRUE(Description::Parse(good));
  // Every cut before the end of the string table is refused.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(Description::Parse(Bytes(good.begin(), good.begin() + static_cast<long>(n)))) << n;
  }
  // Header fields: the magic, and each count or size past the end or negative.
  for (const auto& [at, value] : std::vector<std::pair<std::size_t, int>>{
           {0, 0433}, {2, 400}, {4, 400}, {6, 400}, {8, 400}, {10, 400}, {2, -5}, {4, -1}, {10, 0x8000}}) {
    Bytes bad = good;
    bad[at] = static_cast<std::uint8_t>(value);
    bad[at + 1] = static_cast<std::uint8_t>(value >> 8);
    EXPECT_FALSE(Description::Parse(bad)) << at << " " << value;
  }
  // A string offset past the table, and a table whose last string has no NUL.
  const std::size_t offsets_at = good.size() - 6 - 6;  // three offsets, then "x\0\a\0\r\0"
  Bytes past = good;
  past[offsets_at + 2] = 6;  // bel at the table's end
  past[offsets_at + 4] = 0x40;
  const std::optional<Description> p = Description::Parse(past);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->String(kBel));
  EXPECT_FALSE(p->String(kCr));
  Bytes no_nul = good;
  no_nul[no_nul.size() - 1] = 'x';
  const std::optional<Description> n = Description::Parse(no_nul);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->String(kBel), "\a");
  EXPECT_FALSE(n->String(kCr));
  EXPECT_EQ(n->Number(kLines), 24);
}

// The bytes of an installed description, found through the built-in folders.
std::optional<Bytes> Installed(const std::string& name) {
  std::string_view folders = BuiltInFolders();
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const fs::path file = fs::path(folders.substr(0, colon)) / name.substr(0, 1) / name;
    std::ifstream in(file, std::ios::binary);
    if (in) return Bytes(std::istreambuf_iterator<char>(in), {});
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

void Put(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The search: which of two descriptions (256 colours, or none) a name finds
// from scratch folders given as TERMINFO, HOME and TERMINFO_DIRS.
TEST(Terminfo, SearchTakesTheFirstFolderThatHoldsADescription) {
  const std::optional<Bytes> colour = Installed("xterm-256color");
  const std::optional<Bytes> plain = Installed("vt100");
  if (!colour || !plain) GTEST_SKIP() << "xterm-256color and vt100 are not installed";
  testing::TempDir dir;
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  const fs::path home = dir.path() / "home";
  fs::create_directories(a);
  fs::create_directories(home);
  Put(b / "t" / "tname", *plain);
  Put(home / ".terminfo" / "t" / "tname", *plain);
  Put(a / "t" / "tname", *colour);
  Put(a / "74" / "thex", *colour);  // 't' is 74 in hexadecimal
  Put(a / "b" / "bad", Bytes(40, 'x'));
  Put(b / "b" / "bad", *plain);
  const std::string dirs = "::" + b.string();

  struct Case {
    const char* terminfo;
    const char* home;
    const char* dirs;
    const char* name;
    int colours;  // of what it finds: 256, or -1 for the plain one
    bool found;
  };
  const std::string sa = a.string(), sh = home.string(), sd = dirs;
  const Case cases[] = {
      {sa.c_str(), sh.c_str(), sd.c_str(), "tname", 256, true},  // TERMINFO first
      {"", sh.c_str(), sd.c_str(), "tname", -1, true},           // empty TERMINFO: HOME's
      {nullptr, "/nonexistent", sd.c_str(), "tname", -1, true},  // TERMINFO_DIRS, past empty entries
      {sa.c_str(), nullptr, nullptr, "thex", 256, true},         // the hexadecimal form
      {sa.c_str(), nullptr, sd.c_str(), "bad", -1, true},        // a bad file does not stop the search
      {nullptr, nullptr, nullptr, "tname", 0, false},            // none of them
      {sa.c_str(), nullptr, nullptr, "t/../tname", 0, false},    // names that could leave the folder
      {(a / "t").c_str(), nullptr, nullptr, "../t/tname", 0, false},
      {sa.c_str(), nullptr, nullptr, "..", 0, false},
      {sa.c_str(), nullptr, nullptr, "", 0, false},
  };
  for (const Case& c : cases) {
    ScopedEnv terminfo("TERMINFO", c.terminfo);
    ScopedEnv home_env("HOME", c.home);
    ScopedEnv dirs_env("TERMINFO_DIRS", c.dirs);
    const std::optional<Description> d = FindDescription(c.name);
    ASSERT_EQ(d.has_value(), c.found) << c.name << " " << (c.terminfo ? c.terminfo : "-");
    if (d) {
      EXPECT_EQ(d->Number(CapOf("colors")), c.colours) << c.name;
    }
  }
  // Without the refusal, "../t/tname" from a/t would have found a/t/tname.
  ASSERT_TRUE(fs::exists(a / "t" / "." / ".." / "t" / "tname"));
}

// What is not a regular file in the search is passed over, at once, and the
// search goes on to the description in the next place: a FIFO (whose open
// would wait for a writer), a directory, a link to a character device and a
// link loop, in each place the search looks (TERMINFO, HOME's .terminfo, an
// entry of TERMINFO_DIRS; the letter's folder and the hexadecimal one).
TEST(Terminfo, SearchPassesOverWhatIsNotARegularFile) {
  const std::optional<Bytes> colour = Installed("xterm-256color");
  if (!colour) GTEST_SKIP() << "xterm-256color is not installed";
  testing::TempDir dir;
  const fs::path good = dir.path() / "good";
  Put(good / "t" / "tname", *colour);
  using Make = void (*)(const fs::path&);
  const std::pair<const char*, Make> kinds[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"a directory", [](const fs::path& at) { fs::create_directory(at); }},
      {"a link to a character device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); }},
      {"a link loop", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }},
  };
  enum class Place { kTerminfo, kHome, kDirs };
  for (const auto& [what, make] : kinds) {
    for (const Place place : {Place::kTerminfo, Place::kHome, Place::kDirs}) {
      for (const char* sub : {"t", "74"}) {
        const fs::path root = dir.path() / "bad";
        fs::remove_all(root);
        const fs::path folder = place == Place::kHome ? root / ".terminfo" : root;
        fs::create_directories(folder / sub);
        make(folder / sub / "tname");
        const std::string root_text = root.string();
        const std::string dirs = (place == Place::kDirs ? root_text + ":" : std::string()) + good.string();
        ScopedEnv terminfo("TERMINFO", place == Place::kTerminfo ? root_text.c_str() : nullptr);
        ScopedEnv home("HOME", place == Place::kHome ? root_text.c_str() : nullptr);
        ScopedEnv dirs_env("TERMINFO_DIRS", dirs.c_str());
        const std::optional<Description> d = FindDescription("tname");
        ASSERT_TRUE(d) << what << " at " << static_cast<int>(place) << "/" << sub;
        EXPECT_EQ(d->Number(CapOf("colors")), 256) << what;
      }
    }
  }
}

}  // namespace
}  // namespace dbdel::terminfo
