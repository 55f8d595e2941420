#include "pi/engines/support/parallel/multiply.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pi/engines/support/tuning.h"

namespace tarnovik::engine {
namespace {

// {r, n} += {x, xn} with xn <= n; the sum fits n limbs.
void AddInto(mp_limb_t* r, std::size_t n, const mp_limb_t* x, std::size_t xn) {
  while (xn > 0 && x[xn - 1] == 0) --xn;
  if (xn > 0) mpn_add(r, r, static_cast<mp_size_t>(n), x, static_cast<mp_size_t>(xn));
}

// {s, h + 1} = {x, h} + {x + h, xn - h}, h <= xn <= 2h.
void SumOfHalves(mp_limb_t* s, const mp_limb_t* x, std::size_t xn, std::size_t h) {
  s[h] = xn > h ? mpn_add(s, x, static_cast<mp_size_t>(h), x + h, static_cast<mp_size_t>(xn - h))
                : (std::copy_n(x, h, s), mp_limb_t{0});
}

// Whether a product whose shorter factor has that many limbs is split.
bool Splits(std::size_t shorter, const Workers& workers, double threads) {
  return threads >= 2 && workers.Threads() > 1 && shorter >= kParallelProductLimbs;
}

}  // namespace

void MultiplyLimbs(mp_limb_t* out, const mp_limb_t* a, std::size_t an, const mp_limb_t* b, std::size_t bn,
                   Workers& workers, double threads) {
  if (an < bn) {
    std::swap(a, b);
    std::swap(an, bn);
  }
  if (!Splits(bn, workers, threads)) {
    mpn_mul(out, a, static_cast<mp_size_t>(an), b, static_cast<mp_size_t>(bn));
    return;
  }
  if (bn <= (an + 1) / 2) {
    // A long factor by a short one: its two halves by the short one.
    const std::size_t h = an / 2;
    std::vector<mp_limb_t> high(an - h + bn);
    workers.Invoke(true, [&] { MultiplyLimbs(out, a, h, b, bn, workers, threads / 2); },
                   [&] { MultiplyLimbs(high.data(), a + h, an - h, b, bn, workers, threads / 2); });
    std::fill(out + h + bn, out + an + bn, mp_limb_t{0});
    AddInto(out + h, an + bn - h, high.data(), high.size());
    return;
  }
  // a = a1 B^h + a0, b = b1 B^h + b0, bn > h >= an / 2:
  // a b = z0 + (t - z0 - z2) B^h + z2 B^2h, t = (a0 + a1)(b0 + b1).
  const std::size_t h = (an + 1) / 2;
  std::vector<mp_limb_t> sa(h + 1), sb(h + 1), t(2 * h + 2);
  SumOfHalves(sa.data(), a, an, h);
  SumOfHalves(sb.data(), b, bn, h);
  mp_limb_t* z0 = out;
  mp_limb_t* z2 = out + 2 * h;
  const std::size_t z2n = an + bn - 2 * h;
  workers.Invoke(
      true,
      [&] {
        workers.Invoke(true, [&] { MultiplyLimbs(z0, a, h, b, h, workers, threads / 3); },
                       [&] { MultiplyLimbs(z2, a + h, an - h, b + h, bn - h, workers, threads / 3); });
      },
      [&] { MultiplyLimbs(t.data(), sa.data(), h + 1, sb.data(), h + 1, workers, threads / 3); });
  // t - z0 - z2 = a0 b1 + a1 b0 >= 0, and it fits t.
  mpn_sub(t.data(), t.data(), static_cast<mp_size_t>(t.size()), z0, static_cast<mp_size_t>(2 * h));
  mpn_sub(t.data(), t.data(), static_cast<mp_size_t>(t.size()), z2, static_cast<mp_size_t>(z2n));
  AddInto(out + h, an + bn - h, t.data(), t.size());
}

void Multiply(mpz_class& out, const mpz_class& a, const mpz_class& b, Workers& workers, double threads,
              std::size_t aLow, std::size_t bLow) {
  const std::size_t an = mpz_size(a.get_mpz_t()) - aLow, bn = mpz_size(b.get_mpz_t()) - bLow;
  if (aLow == 0 && bLow == 0 && !Splits(std::min(an, bn), workers, threads)) {
    mpz_mul(out.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return;
  }
  mpz_class product;
  mp_limb_t* p = mpz_limbs_write(product.get_mpz_t(), static_cast<mp_size_t>(an + bn));
  MultiplyLimbs(p, mpz_limbs_read(a.get_mpz_t()) + aLow, an, mpz_limbs_read(b.get_mpz_t()) + bLow, bn, workers,
                threads);
  const std::size_t size = p[an + bn - 1] == 0 ? an + bn - 1 : an + bn;
  mpz_limbs_finish(product.get_mpz_t(), static_cast<mp_size_t>(size));
  if (sgn(a) * sgn(b) < 0) product = -product;
  out = std::move(product);
}

}  // namespace tarnovik::engine
