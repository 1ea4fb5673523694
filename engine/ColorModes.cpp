// The 30 colour modes: how strongly each vertex is recoloured.
#include "EngineStages.h"
#include "SuiteTable.h"

namespace {

bool Even(int32_t n) { return n % 2 == 0; }
// For a negative odd n the remainder is -1, so this gives false. The indices passed here start at
// 0.
bool Odd(int32_t n) { return n % 2 == 1; }

// A quotient whose divisor is zero gives no weight instead of an infinite one.
double Ratio(double numerator, double divisor) { return divisor == 0 ? 0 : numerator / divisor; }

double AllPoints(const ColorModeInput&, float) { return 1; }
double HorizontalLines(const ColorModeInput& in, float) { return Even(in.j) ? 1 : 0; }
double VerticalLines(const ColorModeInput& in, float) { return Even(in.i) ? 1 : 0; }
// At (2,4) this gives 1, and at (2,3) it gives 0.
double Dotty(const ColorModeInput& in, float) { return Even(in.i) && Even(in.j) ? 1 : 0; }
double Grid(const ColorModeInput& in, float) { return Odd(in.i) && Odd(in.j) ? 1 : 0; }
double HorizontalInfluenced(const ColorModeInput& in, float) {
  // The offset from the left edge is divided by the centre's h coordinate, not by the width. For
  // example, left 10, centre.h 60 and anchor.h 40 give 30/60 = 0.5.
  return Ratio(double(in.anchor.h) - in.left, in.centre.h);
}
double VerticalInfluenced(const ColorModeInput& in, float) {
  return Ratio(double(in.anchor.v) - in.bottom, in.centre.v);
}
double OnBoundary(const ColorModeInput& in, float) {
  return sMeshVertex->IsOnBoundary(in.vertex) ? 1 : 0;
}
double NotOnBoundary(const ColorModeInput& in, float) {
  return sMeshVertex->IsOnBoundary(in.vertex) ? 0 : 1;
}
double Line(const ColorModeInput& in, float) { return in.i == in.j ? 1 : 0; }
double Diagonals(const ColorModeInput& in, float) {
  // This is the main diagonal plus the anti-diagonal where i + j = ni. With ni = 4, (3,1) and
  // (4,0) both give 1.
  return in.i == in.j || in.ni - in.i == in.j ? 1 : 0;
}
// The vertex's distance from the running centre over the object centre's distance from
// the document origin (0.01 when that is 0).
double Inner(const ColorModeInput& in, float) {
  float w = sRealMath->RealSqrt(in.centreSquared);
  if (w == 0) w = kHundredth;
  double dx = double(in.anchor.h) - in.runningCentre.h;
  double dy = double(in.anchor.v) - in.runningCentre.v;
  // The distance is rounded to 32 bits before dividing. A centre at (3,4) gives w = 5, and an
  // anchor 6 away from the running centre then gives 1.2.
  return double(sRealMath->RealSqrt(Single(dx * dx + dy * dy))) / w;
}
double Flow(const ColorModeInput& in, float carried) {
  // Rows with j % 3 == 2 repeat the weight carried from the previous visited vertex. That weight
  // is its p, already multiplied by Cj x Ci.
  return in.j % 3 == 0 ? 1 : in.j % 3 == 1 ? 0.5 : double(carried);
}
double RandomJitter(const ColorModeInput&, float) {  // from 0.5 to 1.5
  double r1 = Draw();
  double r2 = Draw();
  double sigma = r1 > 0.5 ? -0.5 : 0.5;
  // r1 only chooses the sign, and r2 scales it. For example, r1 = 0.7 and r2 = 0.4 give 1 - 0.2 =
  // 0.8.
  return r2 * sigma + 1;
}
double Cylinder(const ColorModeInput& in, float) {
  const double x = in.anchor.h, cx = in.centre.h;
  double d = x - in.left;
  // The comparison uses the centre's h coordinate. With left 0 and centre.h 100, x = 80 takes this
  // branch and gives 0.8; x = 20 gives (100 - 20)/100 = 0.8 too.
  if (d > cx * 0.5) return Ratio(d, cx);
  return Ratio((cx - x) + in.left, cx);
}
double Vertical2(const ColorModeInput& in, float) { return in.i % 3 == 0 ? 1 : 0; }
// The product is widened to 64 bits before the parity test. It is even whenever either index is
// even.
double Combo(const ColorModeInput& in, float) { return (int64_t(in.i) * in.j) % 2 == 0 ? 1 : 0; }
double Line2(const ColorModeInput& in, float) { return in.i == in.j ? 0 : 1; }
double Line3(const ColorModeInput& in, float) {
  // This gives 0 on the main diagonal and on the diagonals directly beside it.
  return in.j == in.i || in.j == in.i + 1 || in.j == in.i - 1 ? 0 : 1;
}
double Grid2(const ColorModeInput& in, float) { return in.i % 3 != 0 && Odd(in.j) ? 1 : 0; }
// Bands two columns wide, every third row.
double Grid3(const ColorModeInput& in, float) {
  return (in.i % 4 == 2 || in.i % 4 == 3) && in.j % 3 == 1 ? 1 : 0;
}
// The column index is divided by the row count ni, which is taken after swapNode. For example, j =
// 2 and ni = 4 give 0.5.
double Grad1(const ColorModeInput& in, float) { return Ratio(in.j, in.ni); }
double Grad2(const ColorModeInput& in, float) { return Ratio(in.i, in.nj); }
double Grad3(const ColorModeInput& in, float) {
  return Ratio(double(in.j + in.i), double(in.nj + in.ni));
}
double Grad4(const ColorModeInput& in, float) {
  return Ratio(double(int64_t(in.j) * in.i), double(int64_t(in.nj) * in.ni));
}
double Grad5(const ColorModeInput& in, float) {
  double area = double(int64_t(in.nj) * in.ni);
  // This sums the two opposite-corner area fractions. With ni = nj = 2, the vertex (0,0) gives 4/4
  // = 1 and (1,1) gives 1/4 + 1/4 = 0.5.
  return Ratio(double(int64_t(in.ni - in.i) * (in.nj - in.j)), area) +
         Ratio(double(int64_t(in.j) * in.i), area);
}
// Integer division happens before conversion, so i = 7 gives 7/3 + 1 = 3. This weight can exceed
// 1.
double Grad6(const ColorModeInput& in, float) { return in.i / 3 + 1; }
// The halving is integer division too: i = 3 and j = 6 give (1 + 2 + 2)/2 = 2.
double Grad7(const ColorModeInput& in, float) { return (in.i / 3 + in.j / 3 + 2) / 2; }
double DoublePatch(const ColorModeInput& in, float) {
  // Indices are grouped into blocks of three, and odd-numbered blocks on both axes give 1. So i
  // and j both in 3 to 5 give 1.
  return Even(in.i / 3 + 1) && Even(in.j / 3 + 1) ? 1 : 0;
}
double Cross(const ColorModeInput& in, float) {
  // The middle index is truncated: with ni = 5, only i == 2 lies on the cross.
  return in.i == in.ni / 2 || in.j == in.nj / 2 ? 1 : 0;
}
// Outside the list: the carried weight again.
double Carried(const ColorModeInput&, float carried) { return carried; }

// By mode number, 0 to 29.
constexpr ColorMode kModes[] = {AllPoints,
                                HorizontalLines,
                                VerticalLines,
                                Dotty,
                                Grid,
                                HorizontalInfluenced,
                                VerticalInfluenced,
                                OnBoundary,
                                NotOnBoundary,
                                Line,
                                Diagonals,
                                Inner,
                                Flow,
                                RandomJitter,
                                Cylinder,
                                Vertical2,
                                Combo,
                                Line2,
                                Line3,
                                Grid2,
                                Grid3,
                                Grad1,
                                Grad2,
                                Grad3,
                                Grad4,
                                Grad5,
                                Grad6,
                                Grad7,
                                DoublePatch,
                                Cross};
static_assert(sizeof kModes / sizeof kModes[0] == 30, "one procedure for each colour mode");

}  // namespace

// Numbers such as -1 or 30 get Carried, which repeats the previous vertex's weight.
ColorMode ColorModeOf(int32_t mode) { return mode >= 0 && mode < 30 ? kModes[mode] : Carried; }
