/* mpn_sub_n for WebAssembly: with 32-bit limbs, the difference of two limbs
   less the borrow is taken in 64 bits, where a borrow out sets the top bit. */

#include "gmp-impl.h"

mp_limb_t
mpn_sub_n (mp_ptr rp, mp_srcptr up, mp_srcptr vp, mp_size_t n)
{
  mp_limb_t borrow = 0;

  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (n >= 1);
  do
    {
      unsigned long long t = (unsigned long long) *up++ - *vp++ - borrow;
      *rp++ = (mp_limb_t) t;
      borrow = (mp_limb_t) (t >> 63);
    }
  while (--n != 0);
  return borrow;
}
