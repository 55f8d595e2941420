/* mpn_addmul_1 for WebAssembly, the inner loop of GMP's multiplication:
   with 32-bit limbs, u * v + r + carry is at most 2^64 - 1, so one 64-bit
   integer holds it and its high half is the next carry. */

#include "gmp-impl.h"

mp_limb_t
mpn_addmul_1 (mp_ptr rp, mp_srcptr up, mp_size_t n, mp_limb_t v)
{
  unsigned long long t = 0;

  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (n >= 1);
  ASSERT (MPN_SAME_OR_SEPARATE_P (rp, up, n));
  do
    {
      t += (unsigned long long) *up++ * v + *rp;
      *rp++ = (mp_limb_t) t;
      t >>= GMP_LIMB_BITS;
    }
  while (--n != 0);
  return (mp_limb_t) t;
}
