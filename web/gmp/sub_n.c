/* mpn_sub_n for WebAssembly: two 32-bit limbs at a time, as one 64-bit
   integer (WebAssembly is little-endian, so the pair's value is the low limb
   plus B times the high one). A pair's borrow out is found by comparison;
   GMP's generic C code, which does the same, works one limb at a time. */

#include <string.h>

#include "gmp-impl.h"

mp_limb_t
mpn_sub_n (mp_ptr rp, mp_srcptr up, mp_srcptr vp, mp_size_t n)
{
  unsigned long long borrow = 0, a, b, d, out;
  mp_size_t i;

  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (n >= 1);
  ASSERT (MPN_SAME_OR_INCR_P (rp, up, n));
  ASSERT (MPN_SAME_OR_INCR_P (rp, vp, n));
  /* Both limbs of a pair are read before it is stored, and rp is at or below
     up and vp: no store reaches a limb still to be read. */
  for (i = 0; i + 2 <= n; i += 2)
    {
      memcpy (&a, up + i, 8);
      memcpy (&b, vp + i, 8);
      d = a - b;
      out = a < b;
      /* d is at least 1 when a < b, so at most one of the two borrows. */
      out |= d < borrow;
      d -= borrow;
      borrow = out;
      memcpy (rp + i, &d, 8);
    }
  if (i < n)
    {
      d = (unsigned long long) up[i] - vp[i] - borrow;
      rp[i] = (mp_limb_t) d;
      borrow = d >> 63;
    }
  return (mp_limb_t) borrow;
}
