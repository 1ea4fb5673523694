// The 20 point modes (how far a vertex moves) and the 15 interpolation targets (the
// point its moved points are scaled about).
#include "EngineStages.h"
#include "SuiteTable.h"

namespace {

// +1 when the draw is greater than 0.5, -1 otherwise (0.5 included).
double Sign(double r) { return r > 0.5 ? 1 : -1; }
bool Odd(int32_t n) { return n % 2 == 1; }
// Modes 17 and 18 divide by a patch count; a mesh without patches does not move.
double Ratio(double index, double count) { return count == 0 ? 0 : index / count; }

// Colour value of modes 7 and 8. Pattern, gradient and none give 0: no shift.
double ColorValue(const HostColor& color) {
  switch (color.kind) {
    case kHostColorGray:
      return color.c[0].value;
    case kHostColorProcess:
      return (double(color.c[0].value) + color.c[1].value + color.c[3].value + color.c[2].value) *
             0.25;
    case kHostColorCustom:
      return color.c[1].value;
    case kHostColorRGB:
      return (double(color.c[0].value) + color.c[1].value + color.c[2].value) * kThird;
    default:
      return 0;
  }
}

// Modes 15 and 16 measure from the displacement being built, not from the vertex. Each
// part's sign is known before its distance: it compares the part with the centre while
// the part is still 0. g x A x s rounds once whichever two of its floats are multiplied
// first (a product of two floats is exact in double), so the factor that multiplies the
// distance is formed before the host answers.
template <bool kZoom>
HostRealPoint RadialShift(const DisplacementInput& in) {
  float hw = Single(double(in.width) * 0.5);
  if (hw == 0) hw = kHundredth;
  float hh = Single(double(in.height) * 0.5);
  if (hh == 0) hh = kHundredth;
  const HostRealPoint centre = in.centre;
  const double sx = !kZoom || 0 > centre.h ? 1 : -1;
  const double sy = !kZoom || 0 > centre.v ? 1 : -1;
  const double fx = sx * in.jitterX * in.s;
  const double fy = sy * in.jitterY * in.s;
  HostRealPoint d{0, 0};
  double g = sRealMath->PointDistance(&d, &centre);
  d.h = Single(g * fx / hw);
  g = sRealMath->PointDistance(&d, &centre);
  d.v = Single(g * fy / hh);
  return d;
}

// The three kinds of move: a jitter with a sign and a factor draw per direction, a jitter
// with a factor draw, and a shift by a fixed factor.
HostRealPoint Jitter(const DisplacementInput& in) {
  double r1 = Draw(), r2 = Draw();
  const float dx = Single(Sign(r1) * r2 * in.jitterX * in.s);
  double r3 = Draw(), r4 = Draw();
  const float dy = Single(Sign(r3) * r4 * in.jitterY * in.s);
  return HostRealPoint{dx, dy};
}
HostRealPoint OneWayJitter(const DisplacementInput& in, double factor) {
  double r1 = Draw();
  const float dx = Single(r1 * in.jitterX * in.s * factor);
  double r2 = Draw();
  const float dy = Single(r2 * in.jitterY * in.s * factor);
  return HostRealPoint{dx, dy};
}
HostRealPoint Shift(const DisplacementInput& in, double factor) {
  return HostRealPoint{Single(double(in.jitterX) * in.s * factor),
                       Single(double(in.jitterY) * in.s * factor)};
}
constexpr HostRealPoint kNoMove{0, 0};

HostRealPoint BasicJitter(const DisplacementInput& in) { return Jitter(in); }
HostRealPoint JitterOneDirection(const DisplacementInput& in) { return OneWayJitter(in, 1); }
HostRealPoint JitterAlternateColumn(const DisplacementInput& in) {
  return Odd(in.i) ? Jitter(in) : kNoMove;
}
HostRealPoint AlternateColumnJitter(const DisplacementInput& in) {
  return Odd(in.i) ? OneWayJitter(in, 1) : kNoMove;
}
HostRealPoint AlternateRowJitter(const DisplacementInput& in) {
  return Odd(in.j) ? OneWayJitter(in, 1) : kNoMove;
}
HostRealPoint AlternateColumnShift(const DisplacementInput& in) {
  return Odd(in.i) ? Shift(in, 1) : kNoMove;
}
HostRealPoint AlternateRowShift(const DisplacementInput& in) {
  return Odd(in.j) ? Shift(in, 1) : kNoMove;
}
HostRealPoint ShiftByColor(const DisplacementInput& in) { return Shift(in, ColorValue(*in.color)); }
HostRealPoint JitterByColor(const DisplacementInput& in) {
  return OneWayJitter(in, ColorValue(*in.color));
}
HostRealPoint ShiftByNodes(const DisplacementInput& in) { return Shift(in, in.p); }
HostRealPoint JitterByNodes(const DisplacementInput& in) { return OneWayJitter(in, in.p); }
HostRealPoint ShiftAll(const DisplacementInput& in) { return Shift(in, 1); }
HostRealPoint ShiftGrid(const DisplacementInput& in) {
  return Odd(in.i) && Odd(in.j) ? Shift(in, 1) : kNoMove;
}
HostRealPoint ShiftSeparateColumn(const DisplacementInput& in) {
  return Shift(in, Odd(in.j) ? 1 : -1);
}
HostRealPoint ShiftSeparateRow(const DisplacementInput& in) {
  return Shift(in, Odd(in.i) ? 1 : -1);
}
HostRealPoint Increasing(const DisplacementInput& in) {
  return HostRealPoint{Single(double(in.jitterX) * in.s * Ratio(in.j, in.nj)),
                       Single(double(in.jitterY) * in.s * Ratio(in.i, in.ni))};
}
HostRealPoint Burst(const DisplacementInput& in) {
  return HostRealPoint{Single(double(in.jitterX) * in.s * Ratio(in.i, in.ni)),
                       Single(double(in.jitterY) * in.s * Ratio(in.j, in.nj))};
}
HostRealPoint Accumulate(const DisplacementInput& in) {
  return HostRealPoint{Single(double(in.jitterX) * in.s * in.j),
                       Single(double(in.jitterY) * in.s * in.i)};
}
HostRealPoint NoMove(const DisplacementInput&) { return kNoMove; }  // no such mode

// By mode number, 0 to 19.
constexpr PointMode kPointModes[] = {BasicJitter,
                                     JitterOneDirection,
                                     JitterAlternateColumn,
                                     AlternateColumnJitter,
                                     AlternateRowJitter,
                                     AlternateColumnShift,
                                     AlternateRowShift,
                                     ShiftByColor,
                                     JitterByColor,
                                     ShiftByNodes,
                                     JitterByNodes,
                                     ShiftAll,
                                     ShiftGrid,
                                     ShiftSeparateColumn,
                                     ShiftSeparateRow,
                                     RadialShift<false>,
                                     RadialShift<true>,
                                     Increasing,
                                     Burst,
                                     Accumulate};
static_assert(sizeof kPointModes / sizeof kPointModes[0] == 20,
              "one procedure for each point mode");

}  // namespace

PointMode PointModeOf(int32_t mode) { return mode >= 0 && mode < 20 ? kPointModes[mode] : NoMove; }

namespace {

// The 15 interpolation targets, each updating the object's target T.
void MeshCenter(const HostRealRect&, HostRealPoint centre, const RunValues&, HostRealPoint* t) {
  *t = centre;
}
void Point100(const HostRealRect&, HostRealPoint, const RunValues&, HostRealPoint* t) {
  *t = {100, 100};
}
void Origin(const HostRealRect&, HostRealPoint, const RunValues&, HostRealPoint* t) { *t = {0, 0}; }
void DocumentCenter(const HostRealRect&, HostRealPoint, const RunValues& run, HostRealPoint* t) {
  *t = {Single(double(run.docWidth) * 0.5), Single(double(run.docHeight) * 0.5)};
}
void RandomHorizontal(const HostRealRect&, HostRealPoint centre, const RunValues& run,
                      HostRealPoint* t) {
  *t = {Single(Draw() * run.docWidth), centre.v};
}
void RandomVertical(const HostRealRect&, HostRealPoint centre, const RunValues& run,
                    HostRealPoint* t) {
  *t = {centre.h, Single(Draw() * run.docHeight)};
}
void SingleRandom(const HostRealRect&, HostRealPoint, const RunValues& run, HostRealPoint* t) {
  *t = run.randomPoint;
}
void AllRandom(const HostRealRect&, HostRealPoint, const RunValues& run, HostRealPoint* t) {
  double r1 = Draw();
  double r2 = Draw();
  *t = {Single(r1 * run.docWidth), Single(r2 * run.docHeight)};
}
void MeshBottom(const HostRealRect& bounds, HostRealPoint centre, const RunValues&,
                HostRealPoint* t) {
  *t = {centre.h, bounds.bottom};
}
void MeshTop(const HostRealRect& bounds, HostRealPoint centre, const RunValues&, HostRealPoint* t) {
  *t = {centre.h, bounds.top};
}
void MeshLeft(const HostRealRect& bounds, HostRealPoint centre, const RunValues&,
              HostRealPoint* t) {
  *t = {bounds.left, centre.v};
}
void MeshRight(const HostRealRect& bounds, HostRealPoint centre, const RunValues&,
               HostRealPoint* t) {
  *t = {bounds.right, centre.v};
}
void Accumulate1(const HostRealRect&, HostRealPoint, const RunValues&, HostRealPoint* t) {
  *t = {Single(double(t->h) + 3), Single(double(t->v) + 3)};
}
void Accumulate2(const HostRealRect&, HostRealPoint, const RunValues&, HostRealPoint* t) {
  *t = {0, Single(double(t->v) + 4)};
}
void Accumulate3(const HostRealRect&, HostRealPoint, const RunValues&, HostRealPoint* t) {
  *t = {0, Single(double(t->v) + 4 * Draw())};
}
void TargetStays(const HostRealRect&, HostRealPoint, const RunValues&, HostRealPoint*) {}

// By target number, 0 to 14.
constexpr TargetMode kTargetModes[] = {
    MeshCenter,     Point100,     Origin,      DocumentCenter, RandomHorizontal,
    RandomVertical, SingleRandom, AllRandom,   MeshBottom,     MeshTop,
    MeshLeft,       MeshRight,    Accumulate1, Accumulate2,    Accumulate3};
static_assert(sizeof kTargetModes / sizeof kTargetModes[0] == 15, "one procedure for each target");

}  // namespace

TargetMode TargetModeOf(int32_t mode) {
  return mode >= 0 && mode < 15 ? kTargetModes[mode] : TargetStays;
}
