// The Real Math and Random suites of the simulated host. Arithmetic is done in double
// precision and each result rounded once to the host's 32-bit reals. Built without errno
// for the maths functions (CMakeLists.txt): a square root is then the instruction alone,
// its result the same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "DocumentSuites.h"
#include "simhost/SimHost.h"

namespace simhost {
namespace {

constexpr const char* kMath = kHostRealMathSuiteName;
constexpr const char* kRandom = kHostRandomSuiteName;
constexpr double kPi = 3.14159265358979323846;

// IEEE division: a zero divisor gives an infinity or NaN, as the host's arithmetic does.
HostReal HOSTAPI RealDiv(HostReal a, HostReal b) {
  SIM_NOTE(kMath, "RealDiv");
  return HostReal(double(a) / double(b));
}

HostReal HOSTAPI DegreeToRadian(HostReal degrees) {
  SIM_NOTE(kMath, "DegreeToRadian");
  return HostReal(double(degrees) * kPi / 180.0);
}

HostReal HOSTAPI RealSqrt(HostReal a) {
  SIM_NOTE_HOT(kMath, "RealSqrt", RealSqrt, (a));
  return HostReal(std::sqrt(double(a)));
}

HostReal HOSTAPI RealInterpolate(HostReal a, HostReal b, HostReal t) {
  SIM_NOTE(kMath, "RealInterpolate");
  return HostReal(double(b) + double(t) * (double(a) - double(b)));
}

void HOSTAPI PointInterpolate(const HostRealPoint* a, const HostRealPoint* b, HostReal t,
                              HostRealPoint* result) {
  SIM_NOTE_HOT(kMath, "PointInterpolate", PointInterpolate, (a, b, t, result));
  if (!a || !b || !result) {
    (void)NullArgument("PointInterpolate");
    return;
  }
  HostRealPoint out{HostReal(double(b->h) + double(t) * (double(a->h) - double(b->h))),
                    HostReal(double(b->v) + double(t) * (double(a->v) - double(b->v)))};
  *result = out;
}

[[gnu::cold]] HostReal NoDistance() {
  (void)NullArgument("PointDistance");
  return 0;
}

// std::hypot(dx, dy) rounded to the host's reals, most often without calling it: the
// square root of the sum of squares lies within four units in the last place of the
// exact distance, and hypot's result within one, so where the root lies well away from
// a midpoint between two floats both round to the same float. Near a midpoint, and
// for results that are tiny (below the floats' normal range), too large, infinite or
// undefined, hypot decides.
[[gnu::cold, gnu::noinline]] HostReal Hypot(double dx, double dy) {
  return HostReal(std::hypot(dx, dy));
}

// Both coordinates at once: the differences and their squares in two lanes.
using Lanes = double __attribute__((vector_size(16)));

HostReal Distance(Lanes d) {
  const Lanes squares = d * d;
  const double root = std::sqrt(squares[0] + squares[1]);
  if (root >= double(std::numeric_limits<float>::min()) &&
      root <= double(std::numeric_limits<float>::max())) {
    uint64_t bits;
    std::memcpy(&bits, &root, sizeof bits);
    constexpr uint64_t kDropped = (uint64_t(1) << 29) - 1;  // the bits a float has not
    constexpr uint64_t kHalf = uint64_t(1) << 28;
    // Further than 64 from the midpoint: (dropped - kHalf + 64) wraps round below it.
    if (((bits & kDropped) - (kHalf - 64)) > 128) return HostReal(root);
  }
  return Hypot(d[0], d[1]);
}

// A point's coordinates in two lanes of doubles (from four lanes of floats, which the
// compiler widens two at a time).
Lanes Widened(const HostRealPoint& p) {
  using FloatLanes = float __attribute__((vector_size(16)));
  const FloatLanes lanes = {p.h, p.v, 0, 0};
  return Lanes{lanes[0], lanes[1]};
}

HostReal HOSTAPI PointDistance(const HostRealPoint* a, const HostRealPoint* b) {
  SIM_NOTE_HOT(kMath, "PointDistance", PointDistance, (a, b));
  if (!a || !b) return NoDistance();
  return Distance(Widened(*a) - Widened(*b));
}

// m followed by n: a point goes through m first, then through n.
void ConcatAfter(HostRealMatrix* m, double na, double nb, double nc, double nd, double ntx,
                 double nty) {
  HostRealMatrix out{
      HostReal(na * m->a + nc * m->b),         HostReal(nb * m->a + nd * m->b),
      HostReal(na * m->c + nc * m->d),         HostReal(nb * m->c + nd * m->d),
      HostReal(na * m->tx + nc * m->ty + ntx), HostReal(nb * m->tx + nd * m->ty + nty)};
  *m = out;
}

bool CheckMatrix(HostRealMatrix* m, const char* operation) {
  if (m) return true;
  (void)NullArgument(operation);
  return false;
}

void HOSTAPI MatrixSetTranslate(HostRealMatrix* m, HostReal tx, HostReal ty) {
  SIM_NOTE(kMath, "MatrixSetTranslate");
  if (!CheckMatrix(m, "MatrixSetTranslate")) return;
  *m = HostRealMatrix{1, 0, 0, 1, tx, ty};
}

void HOSTAPI MatrixConcatTranslate(HostRealMatrix* m, HostReal tx, HostReal ty) {
  SIM_NOTE(kMath, "MatrixConcatTranslate");
  if (!CheckMatrix(m, "MatrixConcatTranslate")) return;
  ConcatAfter(m, 1, 0, 0, 1, tx, ty);
}

// A positive angle turns counterclockwise in artwork coordinates (y up).
void HOSTAPI MatrixConcatRotate(HostRealMatrix* m, HostReal radians) {
  SIM_NOTE(kMath, "MatrixConcatRotate");
  if (!CheckMatrix(m, "MatrixConcatRotate")) return;
  double c = std::cos(double(radians)), s = std::sin(double(radians));
  ConcatAfter(m, c, s, -s, c, 0, 0);
}

void HOSTAPI MatrixConcatScale(HostRealMatrix* m, HostReal h, HostReal v) {
  SIM_NOTE(kMath, "MatrixConcatScale");
  if (!CheckMatrix(m, "MatrixConcatScale")) return;
  ConcatAfter(m, h, 0, 0, v, 0, 0);
}

HostReal HOSTAPI FloatRnd() {
  SIM_NOTE_HOT(kRandom, "FloatRnd", FloatRnd, ());
  return HostOfCall().document.random.Next();
}

const HostRealMathSuite kMathSuite = {RealDiv,
                                      DegreeToRadian,
                                      RealSqrt,
                                      RealInterpolate,
                                      PointInterpolate,
                                      PointDistance,
                                      MatrixSetTranslate,
                                      MatrixConcatTranslate,
                                      MatrixConcatRotate,
                                      MatrixConcatScale};
const HostRandomSuite kRandomSuite = {FloatRnd};

}  // namespace

void PublishMathSuites(SuiteRegistry& registry) {
  registry.Publish(kMath, kHostRealMathSuiteVersion, &kMathSuite);
  registry.Publish(kRandom, kHostRandomSuiteVersion, &kRandomSuite);
}

}  // namespace simhost
