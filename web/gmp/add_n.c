/* mpn_add_n for WebAssembly: with 32-bit limbs, the sum of two limbs and the
   carry fits a 64-bit integer, whose high half is the next carry. Replaces
   GMP's generic C, which finds each carry by two comparisons. */

#include "gmp-impl.h"

mp_limb_t
mpn_add_n (mp_ptr rp, mp_srcptr up, mp_srcptr vp, mp_size_t n)
{
  unsigned long long t = 0;

  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (n >= 1);
  do
    {
      t += (unsigned long long) *up++ + *vp++;
      *rp++ = (mp_limb_t) t;
      t >>= GMP_LIMB_BITS;
    }
  while (--n != 0);
  return (mp_limb_t) t;
}
