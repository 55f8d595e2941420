#include "pi/engines/support/conversion/limbs.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bignum/limb_array.h"
#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine {

// Base-10000 digits of a value below B^n, by halves: the value is split at
// B^h, h the largest power of two below n, into its top n - h and its low h
// digits, and the two are converted side by side. The divisors are the
// powers B^(2^k), each the square of the one before.
class LimbsWork::Conversion {
 public:
  Conversion(std::size_t n, Workers& workers) : n_(n), workers_(workers) {}

  void MakePowers() {
    if (n_ <= kConversionLeafLimbs) return;
    const auto span = workers_.Traced("the conversion's powers of the base");
    for (std::size_t h = 1; h < n_; h *= 2)
      powers_.push_back(powers_.empty() ? PowerOfBase(1) : powers_.back() * powers_.back());
  }

  // As tasks: the halves of large values side by side, done once the last
  // part is through.
  void Start(const mpz_class& x, std::int16_t* out, std::function<void()> done) {
    done_ = std::move(done);
    partsLeft_.Expect(1);
    StartPart(x, out, n_);
  }

 private:
  void StartPart(const mpz_class& x, std::int16_t* out, std::size_t n) {
    if (n < kParallelConversionLimbs || n <= kConversionLeafLimbs) {
      {
        const auto span = workers_.Traced("the conversion of a part");
        Convert(x, out, n);
      }
      if (partsLeft_.Arrive()) done_();
      return;
    }
    mpz_class high, low;
    const std::size_t h = Split(x, n, high, low);
    partsLeft_.Add(1);
    workers_.Spawn(true, [this, high = std::move(high), out, n, h] { StartPart(high, out, n - h); });
    StartPart(low, out + (n - h), h);
  }

  // On the calling thread.
  void Convert(const mpz_class& x, std::int16_t* out, std::size_t n) const {
    if (n <= kConversionLeafLimbs) {
      Leaf(x, out, n);
      return;
    }
    mpz_class high, low;
    const std::size_t h = Split(x, n, high, low);
    Convert(high, out, n - h);
    Convert(low, out + (n - h), h);
  }

  // x = high B^h + low, h the largest power of two below n.
  std::size_t Split(const mpz_class& x, std::size_t n, mpz_class& high, mpz_class& low) const {
    std::size_t k = 0;
    while ((std::size_t{2} << k) < n) ++k;
    mpz_tdiv_qr(high.get_mpz_t(), low.get_mpz_t(), x.get_mpz_t(), powers_[k].get_mpz_t());
    return std::size_t{1} << k;
  }

  // GMP's conversion to decimal, four digits a limb.
  static void Leaf(const mpz_class& x, std::int16_t* out, std::size_t n) {
    std::string digits = x.get_str(10);
    if (sgn(x) == 0) digits.clear();
    digits.insert(0, 4 * n - digits.size(), '0');
    for (std::size_t j = 0; j < n; ++j) {
      const char* p = digits.data() + 4 * j;
      out[j] = static_cast<std::int16_t>((p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0'));
    }
  }

  std::size_t n_;
  Workers& workers_;
  std::vector<mpz_class> powers_;  // B^(2^k)
  Join partsLeft_;
  std::function<void()> done_;
};

LimbsWork::LimbsWork(LimbArray& out, Workers& workers)
    : out_(out), conversion_(std::make_unique<Conversion>(static_cast<std::size_t>(out.Top()), workers)) {}

LimbsWork::~LimbsWork() = default;

void LimbsWork::MakePowers() { conversion_->MakePowers(); }

void LimbsWork::Start(const mpz_class& sum, std::function<void()> done) {
  const std::int32_t top = out_.Top();
  value_ = sum * 4;
  // The modulus only matters when 4 * sum has more than 4 * top digits; the
  // digit count errs by at most one upwards, so a short value needs no
  // division.
  if (sgn(value_) < 0 || mpz_sizeinbase(value_.get_mpz_t(), 10) > 4 * static_cast<std::size_t>(top))
    mpz_fdiv_r(value_.get_mpz_t(), value_.get_mpz_t(), PowerOfBase(top).get_mpz_t());
  conversion_->Start(value_, &out_[1], [this, done = std::move(done)] {
    value_ = mpz_class();
    done();
  });
}

void LimbsOfFourTimes(const mpz_class& sum, LimbArray& out, Workers& workers) {
  LimbsWork work(out, workers);
  workers.Run([&] {
    work.MakePowers();
    work.Start(sum, [] {});
  });
}

void AddToLimbs(LimbArray& limbs, std::int64_t addend) {
  std::int64_t carry = addend;
  for (std::int32_t j = limbs.Top(); j >= 1 && carry != 0; --j) {
    const std::int64_t v = limbs[j] + carry;
    carry = v >= 0 ? v / kLimbBase : -((kLimbBase - 1 - v) / kLimbBase);  // the floor
    limbs[j] = static_cast<std::int16_t>(v - carry * kLimbBase);
  }
}

}  // namespace tarnovik::engine
