// The stages of one engine run and the values they share. Each stage is a plain
// procedure over these records; the run (MeshRun.cpp) calls them in a fixed order for
// every visited vertex. Reals are stored as 32-bit values; every intermediate is formed
// in double precision.
#pragma once

#include "HostSuites.h"
#include "Numbers.h"

struct MeshParams;

// A record's percentage as a fraction.
inline float Percent(float value) { return Single(double(value) * kHundredth); }

constexpr int kColorKinds = kHostColorNone + 1;

struct ColorPlan;
// The new colour of a vertex from its present colour and the weight p: the operation,
// brightness, wrap and clamp, written into `color` for the channels of its kind.
// `previous` holds the fields of the object's previously visited vertex.
using ColorOperation = void (*)(HostColor* color, float p, const ColorPlan& plan,
                                const HostColorField previous[4]);

// The colour operation as the record sets it, prepared once per run.
struct ColorPlan {
  ColorOperation apply;  // the operation with its draw and wrap switches
  float brightness;
  float amount[kColorKinds][4];  // k of each channel, by colour kind (none: passed through)
};
ColorPlan PlanColorOperation(const MeshParams& record);

struct RunValues;
// The procedure of one interpolation target: updates the object's target T from the
// bounds just read and their centre. A target outside the list leaves T as it is.
using TargetMode = void (*)(const HostRealRect& bounds, HostRealPoint centre, const RunValues& run,
                            HostRealPoint* target);
TargetMode TargetModeOf(int32_t mode);

// Values prepared once per run from the record and the document.
struct RunValues {
  ColorPlan color;
  float scaleH, scaleV;  // per-object scale factors
  float angle;           // per-object rotation, radians
  float fi, fj;          // colour progression factors
  float gi, gj;          // position progression factors
  float t;               // interpolation fraction
  TargetMode target;
  float docWidth, docHeight;
  HostRealPoint randomPoint;  // R, drawn once per run
};

// What the colour mode of one vertex looks at.
struct ColorModeInput {
  int32_t i, j;    // the vertex's outer and inner index
  int32_t ni, nj;  // the object's patch counts, after swapNode
  HostRealPoint anchor;
  float left, bottom;           // the object's bounds at its start
  HostRealPoint centre;         // the object centre, fixed for the object
  float centreSquared;          // its squared distance from the document origin
  HostRealPoint runningCentre;  // the centre of the bounds as last read
  HostMeshVertexRef vertex;     // for the boundary query
  float ci, cj;                 // colour i- and j-products
};

// The procedure of one colour mode: the vertex's mode value e. Draws only in mode 13. A
// zero divisor in modes 5, 6, 14 and 21 to 25 gives e = 0; a mode outside the list gives
// the carried weight.
using ColorMode = double (*)(const ColorModeInput& in, float carriedWeight);
ColorMode ColorModeOf(int32_t mode);

// The mode value of the vertex turned into its pattern weight p = (Cj x Ci) x e; the
// carried weight (the previous vertex's p, across objects) becomes p.
inline float ComputeColorModeValue(ColorMode mode, const ColorModeInput& in, float* carriedWeight) {
  double e = mode(in, *carriedWeight);
  float p = Single((double(in.cj) * double(in.ci)) * e);
  *carriedWeight = p;
  return p;
}

// Whole-number wrap of a channel value back toward 0 to 1, and the final clamp (NaN
// becomes 0).
float WrapChannel(float x);
float ClampChannel(float x);

// What the point mode of one vertex looks at.
struct DisplacementInput {
  float jitterX, jitterY;  // A and B
  int32_t i, j, ni, nj;
  float s;  // position scale Gj x Gi
  float p;  // pattern weight
  const HostColor* color;
  float width, height;  // of the bounds just read
  HostRealPoint centre;
};
// The procedure of one point mode: the vertex's displacement d. A mode outside the list
// does not move.
using PointMode = HostRealPoint (*)(const DisplacementInput& in);
PointMode PointModeOf(int32_t mode);

// The centre of a rectangle as the point stage forms it: W and H rounded to 32 bits,
// then left - (-0.5 x W) and bottom - (-0.5 x H).
inline HostRealPoint PointStageCentre(const HostRealRect& bounds, float* width, float* height) {
  *width = Single(double(bounds.right) - bounds.left);
  *height = Single(double(bounds.top) - bounds.bottom);
  return HostRealPoint{Single(double(bounds.left) - (-0.5 * *width)),
                       Single(double(bounds.bottom) - (-0.5 * *height))};
}
// The centre as the object start and the finishing form it: left - (right - left) x -0.5.
inline HostRealPoint ObjectCentre(const HostRealRect& bounds) {
  return HostRealPoint{Single(double(bounds.left) - (double(bounds.right) - bounds.left) * -0.5),
                       Single(double(bounds.bottom) - (double(bounds.top) - bounds.bottom) * -0.5)};
}

struct TangentInput {
  HostArtRef art;
  HostMeshVertexRef vertex;
  HostRealPoint d;
  HostRealPoint target;
  float t;
  bool store;  // both position gates open
};
// The procedure of one tangent mode: moves the vertex's anchor or tangents and releases
// the vertex, also on failure. Returns 0, or the bounds query's code in mode 13, where
// `runningCentre` takes the centre of the new bounds. A mode outside the list moves
// nothing.
using TangentMode = HostErr (*)(const TangentInput& in, HostRealPoint* runningCentre);
TangentMode TangentModeOf(int32_t mode);

// Opacity, blending mode and the transform of one object after its vertices; the
// running centre takes the centre of the bounds it reads.
HostErr FinishObject(HostArtRef art, const MeshParams& record, const RunValues& run,
                     HostRealPoint* runningCentre);
