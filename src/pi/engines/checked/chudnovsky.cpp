#include "pi/engines/checked/chudnovsky.h"

#include <cmath>
#include <memory>
#include <utility>

#include "pi/engines/support/integers/integers.h"
#include "pi/engines/support/parallel/multiply.h"
#include "pi/engines/support/tuning.h"

namespace tarnovik::engine::checked {
namespace {

// The Chudnovsky series
//   426880 sqrt(10005) / pi = sum_k t_k,
//   t_k = (-1)^k (6k)! (13591409 + 545140134 k) / ((3k)! (k!)^3 640320^(3k)),
// summed by binary splitting: with p(k) = (6k-5)(2k-1)(6k-1) and
// q(k) = k^3 640320^3 / 24 (p(0) = q(0) = 1), a run [a, b) of terms has
//   P = prod p,  Q = prod q,  T = Q * sum_{k in [a,b)} t_k / (prod_{j<a} p/q),
// and for halves L, R:  P = P_L P_R,  Q = Q_L Q_R,  T = T_L Q_R + P_L T_R.
// The sum of the first n terms is T(0,n) / Q(0,n).
//
// The terms alternate and shrink: |t_{k+1} / t_k| =
// (6k+1)(2k+1)(6k+5) / ((k+1)^3 640320^3 / 24) * a(k+1)/a(k), with
// (6k+1)(2k+1)(6k+5) < 72 (k+1)^3 and a(k+1)/a(k) <= 42, so the ratio is below
// 72 * 24 * 42 / 640320^3 < 2^-41 for k = 0 and, as a(k+1)/a(k) <= 2 after
// that, below 2^-46 for every later k. After n terms the relative error of
// the sum is thus below 2^-(41 + 46 (n - 1)).
//
// Every factor of a leaf goes through an _ui call, so each must fit 32 bits
// whatever the width of unsigned long: k stays below 2^14, and 640320^3 / 24,
// which does not fit, is multiplied in as its factors
// 2^15 * 13687875 * 24389 (13687875 = 3^2 5^3 23^3, 24389 = 29^3).
}  // namespace

struct QuarterPiWork::Run {
  mpz_class p, q, t;
};

namespace {

using Run = QuarterPiWork::Run;

constexpr unsigned long kA = 13591409;
constexpr unsigned long kB = 545140134;

// A run of a few terms, one term at a time: [a, k) joined with the single
// term k, whose p, q and t are p(k), q(k) and a(k) p(k) with
// a(k) = 13591409 + 545140134 k, gives P p(k), Q q(k) and
// T q(k) + (-1)^k P p(k) a(k): the integers the splitting gives, as joining
// runs is associative. Room is made at once for the whole run (p(k) < 2^49,
// q(k) < 2^96, a(k) < 2^44), so that the values do not grow a limb at a time.
void Leaf(std::int64_t a, std::int64_t b, Run& out) {
  const auto terms = static_cast<mp_bitcnt_t>(b - a);
  mpz_realloc2(out.p.get_mpz_t(), 49 * terms + GMP_NUMB_BITS);
  mpz_realloc2(out.q.get_mpz_t(), 96 * terms + GMP_NUMB_BITS);
  mpz_realloc2(out.t.get_mpz_t(), (96 + 49) * terms + 64 + GMP_NUMB_BITS);
  mpz_class term;
  mpz_realloc2(term.get_mpz_t(), 49 * terms + 64 + GMP_NUMB_BITS);
  out.p = 1;
  out.q = 1;
  out.t = 0;
  for (std::int64_t j = a; j < b; ++j) {
    const auto k = static_cast<unsigned long>(j);
    if (k > 0) {
      out.p *= 6 * k - 5;
      out.p *= 2 * k - 1;
      out.p *= 6 * k - 1;
      for (mpz_class* x : {&out.q, &out.t}) {
        *x *= k;
        *x *= k;
        *x *= k;
        *x *= 13687875ul;
        *x *= 24389ul;
        mpz_mul_2exp(x->get_mpz_t(), x->get_mpz_t(), 15);
      }
    }
    term = out.p * k;
    term *= kB;
    mpz_addmul_ui(term.get_mpz_t(), out.p.get_mpz_t(), kA);
    if (k % 2 == 1)
      out.t -= term;
    else
      out.t += term;
  }
}

// needP: whether the caller uses P of this run; the top and the right edge
// do not. On the calling thread.
void Split(std::int64_t a, std::int64_t b, bool needP, Run& out) {
  if (b - a <= kSeriesLeafTerms) {
    Leaf(a, b, out);
    return;
  }
  const std::int64_t mid = a + (b - a) / 2;
  Run right;
  Split(a, mid, true, out);
  Split(mid, b, needP, right);
  out.t *= right.q;
  mpz_class u = out.p * right.t;
  out.q *= right.q;
  out.t += u;
  if (needP) out.p *= right.p;
}

}  // namespace

// The splitting as tasks: runs of at least kParallelSeriesTerms terms are
// nodes whose halves run side by side and whose own products, up to four,
// run side by side once both halves are done; shorter runs go by Split.
// Beside it all, the square root, already multiplied by everything else
// the numerator of Z takes.
class QuarterPiWork::Series {
 public:
  struct Node {
    std::int64_t a = 0, b = 0;
    bool needP = false;
    Node* parent = nullptr;
    std::unique_ptr<Node> left, right;
    Run run;
    mpz_class u;  // P_L T_R
    Join join;
  };

  Series(std::int64_t terms, Workers& workers) : terms_(terms), workers_(workers) {
    root_.b = terms;
    Grow(root_);
  }

  void Start(std::function<void()> done) {
    done_ = std::move(done);
    StartNode(root_);
  }
  Run& Result() { return root_.run; }

 private:
  bool Big(const Node& node) const { return node.b - node.a >= kParallelSeriesTerms; }

  void Grow(Node& node) {
    if (!Big(node)) return;
    const std::int64_t mid = node.a + (node.b - node.a) / 2;
    node.left = std::make_unique<Node>();
    node.right = std::make_unique<Node>();
    node.left->a = node.a;
    node.left->b = node.right->a = mid;
    node.right->b = node.b;
    node.left->needP = true;
    node.right->needP = node.needP;
    node.left->parent = node.right->parent = &node;
    Grow(*node.left);
    Grow(*node.right);
  }

  void StartNode(Node& node) {
    if (!node.left) {
      {
        const auto span = workers_.Traced("pi: the series of a run of terms");
        Split(node.a, node.b, node.needP, node.run);
      }
      NodeDone(node);
      return;
    }
    node.join.Expect(2);
    Node* left = node.left.get();
    workers_.Spawn(true, [this, left] { StartNode(*left); });
    StartNode(*node.right);
  }

  // node's run is complete; its parent's products follow once its other
  // half's is.
  void NodeDone(Node& node) {
    Node* parent = node.parent;
    if (parent == nullptr) {
      done_();
      return;
    }
    if (!parent->join.Arrive()) return;
    Node& n = *parent;
    // Each product reads the halves and writes a value of its own.
    const double idle = workers_.Threads() * static_cast<double>(n.b - n.a) / (4.0 * static_cast<double>(terms_));
    const Run& l = n.left->run;
    const Run& r = n.right->run;
    auto product = [this, &n, idle](mpz_class& out, const mpz_class& x, const mpz_class& y) {
      {
        const auto span = workers_.Traced("pi: a product of the series' splitting");
        Multiply(out, x, y, workers_, idle);
      }
      if (n.join.Arrive()) Combine(n);
    };
    n.join.Expect(n.needP ? 4 : 3);
    workers_.Spawn(true, [&n, &l, &r, product] { product(n.run.q, l.q, r.q); });
    workers_.Spawn(true, [&n, &l, &r, product] { product(n.u, l.p, r.t); });
    if (n.needP) workers_.Spawn(true, [&n, &l, &r, product] { product(n.run.p, l.p, r.p); });
    product(n.run.t, l.t, r.q);
  }

  void Combine(Node& node) {
    node.run.t += node.u;
    node.u = mpz_class();
    node.left.reset();
    node.right.reset();
    NodeDone(node);
  }

  std::int64_t terms_;
  Workers& workers_;
  Node root_;
  std::function<void()> done_;
};

// With N = B^(top-1) of at most nb bits and precision bits = nb + 64, let
// S = floor(sqrt(10005) 2^bits), and let T/Q be the sum of n terms, of
// relative error delta_t. The result
//   Z = floor(106720 * S * N * Q / (T * 2^(bits - 64)))
// estimates N (pi/4) 2^64 = 106720 sqrt(10005) N 2^64 / (sum of all t_k).
// S errs by a relative 2^-bits / 100 at most, so
//   |Z - N (pi/4) 2^64| <= 2^(nb+64) (2^-bits / 100 + 2 delta_t) + 1 < 2
// once delta_t < 2^-(nb + 68), which (nb + 68 - 41) / 46 + 2 terms give
// already; the code takes (nb + 68) / 46 + 2, a term or so to spare.
QuarterPiWork::QuarterPiWork(std::int32_t top, Workers& workers) : top_(top), workers_(workers) {
  // nb: N's length or a bit more, which only adds precision. N = 5^(4e)
  // 2^(4e), and 5^(4e) has floor(4e log2 5) + 1 bits; the floating product
  // errs far less than the one bit added, so the work can be planned
  // before the power is made.
  const auto exponent = static_cast<std::size_t>(top - 1);
  nb_ = static_cast<std::size_t>(std::floor(4.0 * static_cast<double>(exponent) * std::log2(5.0))) + 2 +
        4 * exponent;
  constexpr std::size_t kGuardBits = 64;    // precision beyond N's
  constexpr std::size_t kBitsPerTerm = 46;  // each term after the first, at least
  bits_ = nb_ + kGuardBits;
  const auto terms = static_cast<std::int64_t>((nb_ + kGuardBits + 4) / kBitsPerTerm + 2);
  series_ = std::make_unique<Series>(terms, workers);
  inputs_.Expect(2);  // the series and the numerator
}

QuarterPiWork::~QuarterPiWork() = default;

void QuarterPiWork::Start(std::function<void()> done) {
  done_ = std::move(done);
  workers_.Spawn(nb_ > kParallelRootBits, [this] {
    Numerator();
    if (inputs_.Arrive()) Quotient();
  });
  series_->Start([this] {
    if (inputs_.Arrive()) Quotient();
  });
}

// The release may come before Start, from work that runs beside it: the
// input it stands for is counted here, before that work can start.
void QuarterPiWork::HoldQuotient() { inputs_.Add(1); }

void QuarterPiWork::ReleaseQuotient() {
  if (inputs_.Arrive()) workers_.Spawn(true, [this] { Quotient(); });
}

// Only the top k = bits + 64 bits of Q, of T and of the numerator
// 106720 S 5^(4e) reach the result: cutting each to k bits, and the product
// of Q and the numerator again, lowers each by a relative 2^-(k-1) at most
// (the quotient, for T's, rises by 2^-(k-2) at most), which moves Z by less
// than 2^(nb+64) * 5 * 2^-(k-1) < 2^-60, and the bound of 2 still holds.
// What is cut off is kept as a power of two beside the value.
std::int64_t QuarterPiWork::Cut(mpz_class& x) const {
  const std::size_t k = bits_ + 64;
  const std::size_t b = BitLength(x);
  if (b <= k) return 0;
  mpz_tdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), b - k);
  return static_cast<std::int64_t>(b - k);
}

void QuarterPiWork::Numerator() {
  const auto span = workers_.Traced("pi: the square root and the numerator");
  const auto exponent = static_cast<unsigned long>(top_ - 1);
  mpz_class five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, 4 * exponent);
  numerator_ = 10005;
  mpz_mul_2exp(numerator_.get_mpz_t(), numerator_.get_mpz_t(), 2 * bits_);
  mpz_sqrt(numerator_.get_mpz_t(), numerator_.get_mpz_t());
  numerator_ *= 106720;
  numerator_ *= five;
  numeratorShift_ = Cut(numerator_);
}

void QuarterPiWork::Quotient() {
  const auto span = workers_.Traced("pi: the quotient");
  Run& run = series_->Result();
  const auto exponent = static_cast<std::int64_t>(top_ - 1);
  std::int64_t shift = Cut(run.q) - Cut(run.t) + numeratorShift_;
  mpz_class z = numerator_ * run.q;
  numerator_ = mpz_class();
  run.q = mpz_class();
  shift += Cut(z);
  // Z = floor(z 2^shift 2^(4e) / (T 2^(bits-64))), bits - 64 = nb, N's
  // power of two joining the shift; a floor before the division by T
  // changes nothing.
  shift += 4 * exponent - static_cast<std::int64_t>(nb_);
  if (shift >= 0)
    mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  else
    mpz_fdiv_q_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
  mpz_fdiv_q(result_.get_mpz_t(), z.get_mpz_t(), run.t.get_mpz_t());
  run = Run();
  done_();
}

mpz_class QuarterPiTimesPowerOfBase(std::int32_t top, Workers& workers) {
  QuarterPiWork work(top, workers);
  workers.Run([&] { work.Start([] {}); });
  return std::move(work.Result());
}

}  // namespace tarnovik::engine::checked
