// The program as `make install` and the Debian package lay it out: the
// install rules of this build tree into a temporary DESTDIR, then the
// installed program run with its input and output redirected.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/dialogue/transcripts.h"
#include "support/files.h"
#include "support/process/run_command.h"
#include "support/temporary_directory.h"

namespace tarnovik::install {
namespace {

using testing::CommandResult;
using testing::Describe;
using testing::ReadFile;
using testing::RunCommand;

namespace fs = std::filesystem;

const fs::path kSourceDir = TARNOVIK_SOURCE_DIR;

// The regular files under `root`, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

// cmake --install of this build tree, as `make install PREFIX=... DESTDIR=...`
// runs it on its own build tree; an empty component means the default ones.
CommandResult Install(const fs::path& destdir, const std::string& prefix, const std::string& component = {}) {
  std::vector<std::string> argv = {TARNOVIK_CMAKE_COMMAND, "--install", TARNOVIK_BUILD_DIR, "--prefix", prefix};
  if (!component.empty()) argv.insert(argv.end(), {"--component", component});
  return RunCommand(argv, {}, {.environment = {"DESTDIR=" + destdir.string()}});
}

class PlainInstall : public ::testing::TestWithParam<const char*> {};

TEST_P(PlainInstall, InstallsTheProgramAndItsPageAndTheProgramRuns) {
  const testing::TemporaryDirectory destdir("tarnovik-install");
  const std::string prefix = GetParam();
  const CommandResult installed = Install(destdir.path(), prefix);
  ASSERT_EQ(installed.status, 0) << Describe(installed);

  const fs::path root = destdir.path() / prefix.substr(1);
  EXPECT_EQ(FilesUnder(destdir.path()),
            (std::set<std::string>{prefix.substr(1) + "/bin/tarnovik", prefix.substr(1) + "/share/man/man1/tarnovik.1"}));
  const fs::path program = root / "bin/tarnovik";
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(ReadFile(root / "share/man/man1/tarnovik.1"), ReadFile(kSourceDir / "doc/tarnovik.1"));

  const CommandResult run = RunCommand({program.string()}, "x60\r");
  ASSERT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(testing::MaskTimeStamps(run.output), testing::kSixtyDigitTranscript) << "as written:\n" << run.output;
}

// make uninstall after make install: the staging tree holds none of the
// project's files any more, the program stripped by the install as make
// install strips it.
TEST_P(PlainInstall, UninstallTakesAwayWhatTheInstallPutThere) {
  const testing::TemporaryDirectory destdir("tarnovik-uninstall");
  const std::string prefix = GetParam();
  std::vector<std::string> install = {TARNOVIK_CMAKE_COMMAND, "--install", TARNOVIK_BUILD_DIR, "--prefix", prefix,
                                      "--strip"};
  const CommandResult installed = RunCommand(install, {}, {.environment = {"DESTDIR=" + destdir.path().string()}});
  ASSERT_EQ(installed.status, 0) << Describe(installed);
  const fs::path program = destdir.path() / prefix.substr(1) / "bin/tarnovik";
  ASSERT_TRUE(fs::exists(program));
  const CommandResult symbols = RunCommand({"readelf", "-S", program.string()});
  EXPECT_EQ(symbols.output.find(".debug_info"), std::string::npos) << "not stripped";
  const CommandResult removed =
      RunCommand({TARNOVIK_CMAKE_COMMAND, "-DMANIFEST=" + std::string(TARNOVIK_BUILD_DIR) + "/install_manifest.txt",
                  "-P", (kSourceDir / "packaging/uninstall.cmake").string()},
                 {}, {.environment = {"DESTDIR=" + destdir.path().string()}});
  ASSERT_EQ(removed.status, 0) << Describe(removed);
  EXPECT_EQ(FilesUnder(destdir.path()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Prefixes, PlainInstall, ::testing::Values("/usr/local", "/usr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = std::string(info.param).substr(1);
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });

// gzip -dc of a file.
std::string Gunzipped(const fs::path& path) {
  const CommandResult unpacked = RunCommand({"gzip", "-dc", path.string()});
  EXPECT_EQ(unpacked.status, 0) << Describe(unpacked);
  return unpacked.output;
}

// Made with gzip -n, for the same bytes from the same sources: no file name
// (flag bit 3) and no time stamp (bytes 4 to 7).
bool HasNoNameNorTime(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  return bytes.size() > 10 && (bytes[3] & 0x08) == 0 && bytes.substr(4, 4) == std::string(4, '\0');
}

// The License paragraph of a Debian copyright file back to plain text: one
// blank of indentation off each line, " ." an empty line.
std::string LicenseParagraph(const std::string& copyright, const std::string& name) {
  const std::string head = "License: " + name + "\n";
  const auto start = copyright.find(head);
  if (start == std::string::npos) return {};
  std::istringstream lines(copyright.substr(start + head.size()));
  std::string text, line;
  while (std::getline(lines, line) && !line.empty() && line[0] == ' ')
    text += (line == " ." ? "" : line.substr(1)) + "\n";
  return text;
}

TEST(DebianInstall, AddsTheGzippedPageTheCopyrightAndTheChangelog) {
  const testing::TemporaryDirectory destdir("tarnovik-install");
  const CommandResult installed = Install(destdir.path(), "/usr", "debian");
  ASSERT_EQ(installed.status, 0) << Describe(installed);

  const fs::path root = destdir.path() / "usr";
  EXPECT_EQ(FilesUnder(root), (std::set<std::string>{"share/doc/tarnovik/changelog.gz", "share/doc/tarnovik/copyright",
                                                     "share/man/man1/tarnovik.1.gz"}));
  for (const char* gzipped : {"share/doc/tarnovik/changelog.gz", "share/man/man1/tarnovik.1.gz"})
    EXPECT_TRUE(HasNoNameNorTime(root / gzipped)) << gzipped;
  EXPECT_EQ(Gunzipped(root / "share/man/man1/tarnovik.1.gz"), ReadFile(kSourceDir / "doc/tarnovik.1"));

  const std::string changelog = Gunzipped(root / "share/doc/tarnovik/changelog.gz");
  EXPECT_EQ(changelog, ReadFile(kSourceDir / "packaging/changelog"));
  EXPECT_EQ(changelog.substr(0, changelog.find(')') + 1), "tarnovik (" TARNOVIK_VERSION ")")
      << "the changelog's latest entry is the project's version";

  const std::string copyright = ReadFile(root / "share/doc/tarnovik/copyright");
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
  const std::string license = ReadFile(kSourceDir / "LICENSE");
  EXPECT_EQ(LicenseParagraph(copyright, "Expat"), license.substr(license.find("Permission ")));
}

}  // namespace
}  // namespace tarnovik::install
