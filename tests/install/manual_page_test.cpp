// The manual page as man shows it: no warning from man or groff, in the
// plain form and in the form lintian checks a package's pages with.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process/run_command.h"

namespace tarnovik::install {
namespace {

using testing::CommandResult;
using testing::Describe;
using testing::RunCommand;

const std::filesystem::path kPage = std::filesystem::path(TARNOVIK_SOURCE_DIR) / "doc/tarnovik.1";

// A page that cannot be opened yields no lines rather than an error; the version check below then
// fails on the empty title.
std::vector<std::string> PageLines() {
  std::ifstream in(kPage);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Rendering {
  const char* name;
  std::vector<std::string> options;  // between man and the page
  std::vector<std::string> environment;
};

// The -l option makes man take its argument as a file, so the source tree's page is rendered and
// not an installed one. MANWIDTH fixes the line length whatever terminal runs the test, and -Z
// stops at groff's intermediate output.
const Rendering kRenderings[] = {
    {"plain", {"--warnings", "-l"}, {"MANWIDTH=80"}},
    {"as lintian does", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z"}, {"LC_ALL=C.UTF-8", "MANWIDTH=80"}},
};

TEST(ManualPage, RendersWithoutWarning) {
  for (const Rendering& rendering : kRenderings) {
    std::vector<std::string> argv = {"man"};
    argv.insert(argv.end(), rendering.options.begin(), rendering.options.end());
    argv.push_back(kPage.string());
    const CommandResult shown = RunCommand(argv, {}, {.environment = rendering.environment});
    EXPECT_EQ(shown.status, 0) << rendering.name << ": " << Describe(shown)
                               << "\n(man comes with the packages man-db and groff-base)";
    // Warnings can leave the exit status at 0, so the empty error stream is what shows there were
    // none.
    EXPECT_EQ(shown.errors, "") << rendering.name;
    EXPECT_GT(shown.output.size(), 10000u) << rendering.name;
  }
}

TEST(ManualPage, NamesTheProjectVersionAndHasTheUsualSections) {
  const std::vector<std::string> lines = PageLines();
  std::string title;
  std::vector<std::string> sections;
  for (const auto& line : lines) {
    if (line.rfind(".TH ", 0) == 0) title = line;
    if (line.rfind(".SH ", 0) == 0) sections.push_back(line.substr(4));
  }
  // The closing quote is part of the search, so 1.2 would not be found in a title that says 1.20.
  EXPECT_NE(title.find("\"tarnovik " TARNOVIK_VERSION "\""), std::string::npos) << title;

  // In this order, with others between them where they belong.
  const std::vector<std::string> wanted = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "KEYS",  "REDIRECTION",
                                           "EXIT STATUS", "ENVIRONMENT", "EXAMPLES",    "NOTES", "SEE ALSO"};
  // Each search starts where the last one ended: with KEYS ahead of DESCRIPTION, the search for
  // KEYS would run to the end and fail.
  auto next = sections.begin();
  for (const auto& section : wanted) {
    next = std::find(next, sections.end(), section);
    ASSERT_NE(next, sections.end()) << section << " is missing or out of order";
  }
}

}  // namespace
}  // namespace tarnovik::install
