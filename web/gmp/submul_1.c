/* mpn_submul_1 for WebAssembly: with 32-bit limbs, u * v plus the carry
   fits 64 bits; its low half is taken from r, and its high half and the
   borrow of that subtraction make the next carry. */

#include "gmp-impl.h"

mp_limb_t
mpn_submul_1 (mp_ptr rp, mp_srcptr up, mp_size_t n, mp_limb_t v)
{
  mp_limb_t carry = 0;

  ASSERT (GMP_LIMB_BITS == 32 && GMP_NAIL_BITS == 0);
  ASSERT (n >= 1);
  ASSERT (MPN_SAME_OR_SEPARATE_P (rp, up, n));
  do
    {
      unsigned long long p = (unsigned long long) *up++ * v + carry;
      mp_limb_t r = *rp;
      mp_limb_t low = (mp_limb_t) p;
      *rp++ = r - low;
      carry = (mp_limb_t) (p >> GMP_LIMB_BITS) + (r < low);
    }
  while (--n != 0);
  return carry;
}
