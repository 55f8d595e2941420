/* mpn_mul_basecase for WebAssembly: the schoolbook product under GMP's
   Karatsuba and FFT code, and with it most of the engine's time. GMP's
   generic version adds one row of u * v_j at a time (mpn_addmul_1), loading
   and storing every limb of the result once a row; here two rows go through
   the result at once, each in a carry chain of its own: under node some 30%
   less time than row by row (four rows at once gain nothing more). With
   32-bit limbs, u * v + two limbs is at most 2^64 - 1, so each chain's sum
   and carry fit one 64-bit integer. */

#include "gmp-impl.h"

/* {rp, n + 1} = {rp, n} + {up, n} * (v0 + v1 B); returns limb n + 1. Limb i
   takes u_i v0 into the first chain, then u_(i-1) v1 into the second. */
static mp_limb_t
addmul_2 (mp_ptr rp, mp_srcptr up, mp_size_t n, mp_limb_t v0, mp_limb_t v1)
{
  unsigned long long c0 = 0, c1 = 0, t;
  mp_limb_t u1 = 0; /* u_(i-1) */
  mp_size_t i;

  for (i = 0; i < n; i++)
    {
      mp_limb_t u = up[i];
      t = (unsigned long long) u * v0 + rp[i] + c0;
      c0 = t >> GMP_LIMB_BITS;
      t = (unsigned long long) u1 * v1 + (mp_limb_t) t + c1;
      c1 = t >> GMP_LIMB_BITS;
      rp[i] = (mp_limb_t) t;
      u1 = u;
    }
  t = (unsigned long long) u1 * v1 + c0 + c1;
  rp[n] = (mp_limb_t) t;
  return (mp_limb_t) (t >> GMP_LIMB_BITS);
}

void
mpn_mul_basecase (mp_ptr rp, mp_srcptr up, mp_size_t un, mp_srcptr vp, mp_size_t vn)
{
  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (un >= vn);
  ASSERT (vn >= 1);
  ASSERT (! MPN_OVERLAP_P (rp, un + vn, up, un));
  ASSERT (! MPN_OVERLAP_P (rp, un + vn, vp, vn));

  /* The first row is stored, not added: rp need not be zeroed. */
  rp[un] = mpn_mul_1 (rp, up, un, vp[0]);
  rp++, vp++, vn--;
  for (; vn >= 2; rp += 2, vp += 2, vn -= 2)
    rp[un + 1] = addmul_2 (rp, up, un, vp[0], vp[1]);
  if (vn != 0)
    rp[un] = mpn_addmul_1 (rp, up, un, vp[0]);
}
