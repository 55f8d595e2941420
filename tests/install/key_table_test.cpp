// The key table stands twice, in the README and in the manual page's KEYS
// section; the two must say the same, key for key and word for word.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tarnovik::install {
namespace {

const std::filesystem::path kSourceDir = TARNOVIK_SOURCE_DIR;

using KeyTable = std::vector<std::pair<std::string, std::string>>;  // key, what it does

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The groff escapes the page uses, as plain text; any other escape is kept,
// backslash and all, so that the comparison shows it.
std::string FromGroff(const std::string& text) {
  static const std::pair<const char*, const char*> kEscapes[] = {
      {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\e", "\\"}, {"\\-", "-"}, {"\\%", ""}, {"\\&", ""},
  };
  std::string plain;
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const auto& [escape, replacement] : kEscapes) {
      const std::string e = escape;
      if (text.compare(i, e.size(), e) == 0) {
        plain += replacement;
        i += e.size();
        matched = true;
        break;
      }
    }
    if (!matched) plain += text[i++];
  }
  return plain;
}

// The KEYS section: each entry a .TP, its tag line (plain or .B) and the
// lines of its text, up to the first .PP.
KeyTable FromManualPage(const std::vector<std::string>& lines) {
  KeyTable table;
  bool inKeys = false;
  bool tagNext = false;
  for (const auto& line : lines) {
    if (line.rfind(".SH ", 0) == 0) {
      if (inKeys) break;
      inKeys = line == ".SH KEYS";
      continue;
    }
    if (!inKeys) continue;
    if (line == ".PP") break;
    if (line == ".TP") {
      tagNext = true;
    } else if (tagNext) {
      table.emplace_back(FromGroff(line.rfind(".B ", 0) == 0 ? line.substr(3) : line), "");
      tagNext = false;
    } else if (!table.empty()) {
      std::string& text = table.back().second;
      text += (text.empty() ? "" : " ") + FromGroff(line);
    }
  }
  return table;
}

// A Markdown cell as plain text: a backslash before ASCII punctuation stands
// for that character, any other backslash for itself.
std::string FromMarkdown(const std::string& cell) {
  std::string plain;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\\' && i + 1 < cell.size() && std::ispunct(static_cast<unsigned char>(cell[i + 1]))) ++i;
    plain += cell[i];
  }
  return plain;
}

// The rows of the table under the README's "### Keys", header and rule left out.
KeyTable FromReadme(const std::vector<std::string>& lines) {
  KeyTable table;
  auto line = std::find(lines.begin(), lines.end(), "### Keys");
  if (line == lines.end()) return table;
  while (line != lines.end() && line->rfind("|", 0) != 0) ++line;
  for (int skipped = 0; line != lines.end() && skipped < 2; ++skipped) ++line;  // the header and its rule
  for (; line != lines.end() && line->rfind("| ", 0) == 0; ++line) {
    const bool closed = line->size() >= 4 && line->compare(line->size() - 2, 2, " |") == 0;
    const std::string row = closed ? line->substr(2, line->size() - 4) : "";  // without "| " and " |"
    const auto bar = row.find(" | ");
    if (bar == std::string::npos) {
      table.emplace_back(*line, "(not a row of two cells)");
      continue;
    }
    table.emplace_back(FromMarkdown(row.substr(0, bar)), FromMarkdown(row.substr(bar + 3)));
  }
  return table;
}

TEST(KeyTable, ReadmeAndManualPageAgree) {
  const KeyTable manual = FromManualPage(Lines(kSourceDir / "doc/tarnovik.1"));
  const KeyTable readme = FromReadme(Lines(kSourceDir / "README.md"));

  // Both tables found whole, so that agreement means something.
  ASSERT_GE(manual.size(), 15u);
  for (const auto& [key, text] : manual) EXPECT_FALSE(key.empty() || text.empty()) << key << ": " << text;
  const std::pair<std::string, std::string> breakKey = {"Ctrl+\\",
                                                        "Ctrl+Break: interrupts the entry as Ctrl+C does"};
  EXPECT_NE(std::find(manual.begin(), manual.end(), breakKey), manual.end());

  ASSERT_EQ(readme.size(), manual.size());
  for (std::size_t i = 0; i < manual.size(); ++i) {
    EXPECT_EQ(readme[i].first, manual[i].first) << "row " << i + 1;
    EXPECT_EQ(readme[i].second, manual[i].second) << "row " << i + 1 << ", " << manual[i].first;
  }
}

}  // namespace
}  // namespace tarnovik::install
