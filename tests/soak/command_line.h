#pragma once
// The soak tools' command lines: pairs of --name VALUE, each name declared
// once with the variable its value goes into; a value that is no number
// where one is due, a name not declared or a name without its value is
// refused with the reason, never half taken.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tarnovik::soak {

class CommandLine {
 public:
  // A value that must be given, taken as it stands; `shown` names it in the usage.
  CommandLine& Required(std::string name, std::string& into, std::string shown) {
    return Add(std::move(name), std::move(shown), true, [&into](const std::string& value) {
      into = value;
      return true;
    });
  }
  CommandLine& Text(std::string name, std::string& into, std::string shown) {
    return Add(std::move(name), std::move(shown), false, [&into](const std::string& value) {
      into = value;
      return true;
    });
  }
  // A count, decimal digits only.
  CommandLine& Count(std::string name, std::uint64_t& into, std::string shown = "N") {
    return Add(std::move(name), std::move(shown), false,
               [&into](const std::string& value) { return ParseCount(value, into); });
  }
  CommandLine& Count(std::string name, std::optional<std::uint64_t>& into, std::string shown = "N") {
    return Add(std::move(name), std::move(shown), false, [&into](const std::string& value) {
      std::uint64_t count = 0;
      if (!ParseCount(value, count)) return false;
      into = count;
      return true;
    });
  }
  // A number of seconds above zero.
  CommandLine& Seconds(std::string name, double& into) {
    return Add(std::move(name), "SECONDS", false, [&into](const std::string& value) {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(seconds > 0 && seconds < 1e9)) return false;
      into = seconds;
      return true;
    });
  }

  // Empty when every argument was taken and every required value given;
  // otherwise what is wrong.
  std::optional<std::string> Parse(int argc, char** argv) const {
    std::vector<bool> given(options_.size(), false);
    for (int i = 1; i < argc; i += 2) {
      const std::string name = argv[i];
      std::size_t k = 0;
      while (k < options_.size() && options_[k].name != name) ++k;
      if (k == options_.size()) return "unknown option " + name;
      if (i + 1 >= argc) return name + " needs a value";
      if (!options_[k].take(argv[i + 1])) return "not a value for " + name + ": " + argv[i + 1];
      given[k] = true;
    }
    for (std::size_t k = 0; k < options_.size(); ++k)
      if (options_[k].required && !given[k]) return options_[k].name + " is missing";
    return std::nullopt;
  }

  // "usage: <tool> --program PATH [--streams N] ...".
  std::string Usage(const char* tool) const {
    std::string usage = std::string("usage: ") + tool;
    for (const Option& option : options_) {
      const std::string pair = option.name + " " + option.shown;
      usage += option.required ? " " + pair : " [" + pair + "]";
    }
    return usage;
  }

 private:
  struct Option {
    std::string name, shown;
    bool required;
    std::function<bool(const std::string&)> take;
  };

  CommandLine& Add(std::string name, std::string shown, bool required, std::function<bool(const std::string&)> take) {
    options_.push_back({std::move(name), std::move(shown), required, std::move(take)});
    return *this;
  }

  static bool ParseCount(const std::string& value, std::uint64_t& into) {
    const char* end = value.data() + value.size();
    std::uint64_t count = 0;
    const auto [at, error] = std::from_chars(value.data(), end, count);
    if (value.empty() || error != std::errc() || at != end) return false;
    into = count;
    return true;
  }

  std::vector<Option> options_;
};

// The seed given, or one from the clock, so that each run without one soaks
// other streams.
inline std::uint64_t SeedOrClock(const std::optional<std::uint64_t>& seed) {
  if (seed) return *seed;
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace tarnovik::soak
