// The 14 tangent modes: which of a vertex's points take the displacement, each scaled
// about the target and stored while both position gates are open.
#include <cstdint>
#include <cstring>

#include "EngineStages.h"
#include "SuiteTable.h"

namespace {

struct Mover {
  const TangentInput& in;

  // T + t x ((X +/- d) - T), through the host's interpolation.
  template <int kSign>
  HostRealPoint Move(HostRealPoint x) const {
    HostRealPoint sum{Single(x.h + kSign * double(in.d.h)), Single(x.v + kSign * double(in.d.v))};
    sRealMath->PointInterpolate(&sum, &in.target, in.t, &sum);
    return sum;
  }
  HostRealPoint Place(HostRealPoint y) const {
    sRealMath->PointInterpolate(&y, &in.target, in.t, &y);
    return y;
  }
  // A point that overflowed to an infinity or NaN is never written into the mesh. Both
  // coordinates at once: a magnitude plus the lowest exponent bit carries into the sign
  // bit only when the exponent is all ones.
  bool Storable(const HostRealPoint& p) const {
    static_assert(sizeof(HostRealPoint) == sizeof(uint64_t), "two 32-bit coordinates");
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    return in.store &&
           (((bits & 0x7fffffff7fffffff) + 0x0080000000800000) & 0x8000000080000000) == 0;
  }

  void MoveAnchor() const {
    HostRealPoint anchor{0, 0};
    sMeshVertex->GetPoint(in.vertex, &anchor);
    HostRealPoint moved = Move<+1>(anchor);
    if (Storable(moved)) sMeshVertex->SetPoint(in.vertex, &moved);
  }
  // Returns whether the tangent was stored.
  template <int kSign>
  bool MoveTangent(int32_t segment) const {
    HostRealPoint tangent{0, 0};
    sMeshVertex->GetTangent(in.vertex, segment, &tangent);
    HostRealPoint moved = Move<kSign>(tangent);
    if (!Storable(moved)) return false;
    sMeshVertex->SetTangent(in.vertex, segment, &moved);
    return true;
  }
  void PlaceTangent(int32_t segment, HostRealPoint at) const {
    HostRealPoint placed = Place(at);
    if (Storable(placed)) sMeshVertex->SetTangent(in.vertex, segment, &placed);
  }
  int32_t Seg(int32_t axis, int32_t sense) const {
    return sMeshVertex->GetSegmentIndex(in.vertex, axis, sense);
  }
  int32_t Opp(int32_t segment) const { return sMeshVertex->GetSegmentOpposite(in.vertex, segment); }
  void Release() const { sMeshVertex->Release(in.vertex); }
};

// Mode 0, shift/jitter pattern: the anchor.
HostErr ShiftAnchor(const TangentInput& in, HostRealPoint*) {
  const Mover m{in};
  m.MoveAnchor();
  m.Release();
  return kHostNoErr;
}

// Modes 1 to 5: the tangent of one segment; mode 2 makes the vertex smooth there once
// the tangent is stored.
template <int32_t kAxis, int32_t kSense, bool kSmooth>
HostErr OneTangent(const TangentInput& in, HostRealPoint*) {
  const Mover m{in};
  int32_t k1 = m.Seg(kAxis, kSense);
  bool stored = m.MoveTangent<+1>(k1);
  if (kSmooth && stored) sMeshVertex->SetSmooth(in.vertex, k1, 1);
  m.Release();
  return kHostNoErr;
}

// Modes 6 to 11: two tangents, the second segment asked for only after the first
// tangent was handled: along an axis and sense, or the opposite of the first.
constexpr int32_t kOpposite = -1;
template <int32_t kAxis, int32_t kSense, int32_t kAxis2, int32_t kSense2, int kSign2>
HostErr TwoTangents(const TangentInput& in, HostRealPoint*) {
  const Mover m{in};
  int32_t k1 = m.Seg(kAxis, kSense);
  m.MoveTangent<+1>(k1);
  int32_t k2 = kAxis2 == kOpposite ? m.Opp(k1) : m.Seg(kAxis2, kSense2);
  m.MoveTangent<kSign2>(k2);
  m.Release();
  return kHostNoErr;
}

// Mode 12: the anchor, then both tangents of one direction from (0, 0).
HostErr AnchorAndTangentsFromOrigin(const TangentInput& in, HostRealPoint*) {
  const Mover m{in};
  m.MoveAnchor();
  int32_t k1 = m.Seg(0, 1);
  m.PlaceTangent(k1, HostRealPoint{0, 0});
  int32_t k2 = m.Opp(k1);
  m.PlaceTangent(k2, HostRealPoint{0, 0});
  m.Release();
  return kHostNoErr;
}

// Mode 13: the anchor, then both tangents from the centre of the new bounds.
HostErr PatternWithCentre(const TangentInput& in, HostRealPoint* runningCentre) {
  const Mover m{in};
  m.MoveAnchor();
  HostRealRect bounds;
  if (HostErr err = sArt->GetArtBounds(in.art, &bounds)) {
    m.Release();
    return err;
  }
  float width, height;
  HostRealPoint centre = PointStageCentre(bounds, &width, &height);
  *runningCentre = centre;
  int32_t k1 = m.Seg(0, 1);
  m.PlaceTangent(k1, centre);
  int32_t k2 = m.Opp(k1);
  m.PlaceTangent(k2, centre);
  m.Release();
  return kHostNoErr;
}

// Outside the list: nothing moves.
HostErr NoTangentMove(const TangentInput& in, HostRealPoint*) {
  Mover{in}.Release();
  return kHostNoErr;
}

// By mode number, 0 to 13.
constexpr TangentMode kTangentModes[] = {
    ShiftAnchor,
    OneTangent<1, 0, false>,
    OneTangent<1, 0, true>,
    OneTangent<0, 0, false>,
    OneTangent<1, 1, false>,
    OneTangent<0, 1, false>,
    TwoTangents<1, 0, 0, 0, +1>,
    TwoTangents<1, 1, 0, 1, +1>,
    TwoTangents<1, 0, kOpposite, 0, -1>,
    TwoTangents<1, 0, 0, 0, -1>,
    TwoTangents<0, 0, kOpposite, 0, -1>,
    TwoTangents<0, 1, kOpposite, 0, -1>,
    AnchorAndTangentsFromOrigin,
    PatternWithCentre,
};
static_assert(sizeof kTangentModes / sizeof kTangentModes[0] == 14,
              "one procedure for each tangent mode");

}  // namespace

TangentMode TangentModeOf(int32_t mode) {
  return mode >= 0 && mode < 14 ? kTangentModes[mode] : NoTangentMove;
}
