/* mpn_add_n for WebAssembly: two 32-bit limbs at a time, as one 64-bit
   integer (WebAssembly is little-endian, so the pair's value is the low limb
   plus B times the high one). A pair's carry out is found by comparison;
   GMP's generic C code, which does the same, works one limb at a time. */

#include <string.h>

#include "gmp-impl.h"

mp_limb_t
mpn_add_n (mp_ptr rp, mp_srcptr up, mp_srcptr vp, mp_size_t n)
{
  unsigned long long carry = 0, a, b, s, out;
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
      s = a + b;
      out = s < a;
      s += carry;
      carry = out | (s < carry);
      memcpy (rp + i, &s, 8);
    }
  if (i < n)
    {
      s = (unsigned long long) up[i] + vp[i] + carry;
      rp[i] = (mp_limb_t) s;
      carry = s >> GMP_LIMB_BITS;
    }
  return (mp_limb_t) carry;
}
