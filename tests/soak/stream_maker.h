#pragma once
// The soak's random byte streams: what a user might type, paste or pipe in.
// The same seed gives the same streams on every machine.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnovik::soak {

// splitmix64
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

 private:
  std::uint64_t state_;
};

// The generator of stream `index` of a soak with `seed`.
Random StreamRandom(std::uint64_t seed, std::uint64_t index);

// Random lengths, control bytes, CR and LF in random places, numbers of
// every form, escape sequences whole and cut short, UTF-8 valid and not,
// lines longer than the entry takes.
std::string MakeStream(Random& random, std::uint64_t mostSegments = 120);

}  // namespace tarnovik::soak
