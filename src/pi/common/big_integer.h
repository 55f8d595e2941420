#pragma once
// A minimal owning wrapper around GMP's mpz_t, so that big integers can live
// in containers and be returned by value.

#include <gmp.h>

#include <cstdint>
#include <utility>

namespace tarnovik {

class BigInteger {
 public:
  BigInteger() { mpz_init(v_); }
  explicit BigInteger(unsigned long value) { mpz_init_set_ui(v_, value); }
  ~BigInteger() {
    if (live_) mpz_clear(v_);
  }
  BigInteger(const BigInteger& other) { mpz_init_set(v_, other.v_); }
  BigInteger& operator=(const BigInteger& other) {
    if (this != &other) mpz_set(v_, other.v_);
    return *this;
  }
  // A moved-from value is a valid 0 again once assigned to; until then only
  // destruction and assignment are allowed.
  BigInteger(BigInteger&& other) noexcept {
    *v_ = *other.v_;
    other.live_ = false;
  }
  BigInteger& operator=(BigInteger&& other) noexcept {
    if (this != &other) {
      if (!live_) {
        *v_ = *other.v_;
        live_ = true;
        other.live_ = false;
      } else {
        mpz_swap(v_, other.v_);
      }
    }
    return *this;
  }

  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }
  std::size_t Bits() const { return mpz_sgn(v_) == 0 ? 0 : mpz_sizeinbase(v_, 2); }

 private:
  mpz_t v_;
  bool live_ = true;
};

}  // namespace tarnovik
