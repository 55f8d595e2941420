#pragma once
// A whole file's bytes, for the tests that compare what a run wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarnovik::testing {

// The file's bytes as they stand; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tarnovik::testing
