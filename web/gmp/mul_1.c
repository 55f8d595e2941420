/* mpn_mul_1 for WebAssembly: with 32-bit limbs, a limb times v plus the
   carry fits a 64-bit integer, whose high half is the next carry. */

#include "gmp-impl.h"

mp_limb_t
mpn_mul_1 (mp_ptr rp, mp_srcptr up, mp_size_t n, mp_limb_t v)
{
  unsigned long long t = 0;

  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (n >= 1);
  ASSERT (MPN_SAME_OR_INCR_P (rp, up, n));
  do
    {
      t += (unsigned long long) *up++ * v;
      *rp++ = (mp_limb_t) t;
      t >>= GMP_LIMB_BITS;
    }
  while (--n != 0);
  return (mp_limb_t) t;
}
