#include "DocumentBounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "simhost/DocumentHost.h"

namespace simhost {
namespace {

using Box = MeshBoundsIndex::Box;

// Extent of one coordinate of a cubic Bezier curve: the end points and every interior
// point where the derivative a t^2 + b t + c vanishes. The curve lies within the hull of
// its control points, so when both inner ones lie between the end points there is
// nothing to solve.
void CubicExtent(double p0, double p1, double p2, double p3, double* lo, double* hi) {
  *lo = std::min(p0, p3);
  *hi = std::max(p0, p3);
  if (p1 >= *lo && p1 <= *hi && p2 >= *lo && p2 <= *hi) return;
  double a = -p0 + 3 * p1 - 3 * p2 + p3;
  double b = 2 * (p0 - 2 * p1 + p2);
  double c = p1 - p0;
  auto consider = [&](double t) {
    if (!(t > 0 && t < 1)) return;
    double u = 1 - t;
    double x = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    *lo = std::min(*lo, x);
    *hi = std::max(*hi, x);
  };
  const double scale = std::max(std::fabs(a), std::max(std::fabs(b), std::fabs(c)));
  if (scale == 0) return;
  if (std::fabs(a) <= 1e-12 * scale) {
    if (b != 0) consider(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  double root = std::sqrt(disc);
  consider((-b + root) / (2 * a));
  consider((-b - root) / (2 * a));
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// The box of no edge: the union of it and any box is that box.
constexpr Box kNoBox{{kInf, kInf, kInf, kInf}};

// By value, so that they compile to single instructions.
float Min(float a, float b) { return b < a ? b : a; }
float Max(float a, float b) { return a < b ? b : a; }

Box Union(const Box& a, const Box& b) {
  return Box{{Min(a.low[0], b.low[0]), Min(a.low[1], b.low[1]), Min(a.low[2], b.low[2]),
              Min(a.low[3], b.low[3])}};
}

bool Same(const Box& a, const Box& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// No side of `inner` reaches a side of `outer`.
bool StrictlyInside(const Box& inner, const Box& outer) {
  return inner.low[0] > outer.low[0] && inner.low[1] > outer.low[1] &&
         inner.low[2] > outer.low[2] && inner.low[3] > outer.low[3];
}

MeshBoundsIndex::Box ExactBox(const HostRealPoint p[4]);

// -0 and +0 bound alike; the bounds say +0 whichever edge gave them.
float Plain(float x) { return x + 0.0f; }

}  // namespace

HostRealRect BezierBounds(HostRealPoint p0, HostRealPoint p1, HostRealPoint p2, HostRealPoint p3) {
  double left, right, bottom, top;
  CubicExtent(p0.h, p1.h, p2.h, p3.h, &left, &right);
  CubicExtent(p0.v, p1.v, p2.v, p3.v, &bottom, &top);
  return HostRealRect{float(left), float(top), float(right), float(bottom)};
}

namespace {

Box ExactBox(const HostRealPoint p[4]) {
  HostRealRect extent = BezierBounds(p[0], p[1], p[2], p[3]);
  return Box{{extent.left, extent.bottom, -extent.right, -extent.top}};
}

}  // namespace

HostRealRect ComputeArtBounds(const ArtObject& art) {
  if (art.type != kHostArtTypeMesh) return art.otherBounds;
  return MeshBoundsIndex(art.mesh).Bounds();
}

void MeshBoundsIndex::Rebuild(const Mesh& mesh) {
  ni_ = mesh.ni;
  nj_ = mesh.nj;
  geometry_.resize(mesh.vertices.size());
  for (size_t n = 0; n < mesh.vertices.size(); ++n) {
    geometry_[n].anchor = mesh.vertices[n].anchor;
    geometry_[n].tangent = mesh.vertices[n].tangent;
  }
  iEdges_ = size_t(mesh.ni) * size_t(mesh.nj + 1);
  size_t edges = iEdges_ + size_t(mesh.ni + 1) * size_t(mesh.nj);
  leaves_ = 1;
  while (leaves_ < edges) leaves_ *= 2;
  tree_.assign(2 * leaves_, kNoBox);
  exact_.assign(leaves_, 1);
  blockBits_ = 0;
  while (blockBits_ < 6 && (size_t(1) << (blockBits_ + 1)) <= leaves_) ++blockBits_;
  waiting_.assign(leaves_ >> blockBits_, 0);
  waitingList_.clear();
  // Every leaf, then every inner node once, bottom up: O(n).
  HostRealPoint points[4];
  for (int32_t i = 0; i < ni_; ++i) {
    for (int32_t j = 0; j <= nj_; ++j) {
      IEdgePoints(i, j, points);
      FillLeaf(IEdgeLeaf(i, j), points);
    }
  }
  for (int32_t i = 0; i <= ni_; ++i) {
    for (int32_t j = 0; j < nj_; ++j) {
      JEdgePoints(i, j, points);
      FillLeaf(JEdgeLeaf(i, j), points);
    }
  }
  for (size_t node = leaves_ - 1; node >= 1; --node) {
    tree_[node] = Union(tree_[2 * node], tree_[2 * node + 1]);
  }
  boundsExact_ = false;
}

bool MeshBoundsIndex::Describes(const Mesh& mesh) const {
  if (mesh.ni != ni_ || mesh.nj != nj_ || mesh.vertices.size() != geometry_.size()) return false;
  for (size_t n = 0; n < geometry_.size(); ++n) {
    const MeshVertex& vertex = mesh.vertices[n];
    const Geometry& kept = geometry_[n];
    if (std::memcmp(&vertex.anchor, &kept.anchor, sizeof kept.anchor) != 0 ||
        std::memcmp(vertex.tangent.data(), kept.tangent.data(), sizeof kept.tangent) != 0) {
      return false;
    }
  }
  return true;
}

HostRealRect MeshBoundsIndex::Bounds() {
  if (!boundsExact_) MakeRootExact();
  if (bounds_.low[0] == kInf) {  // no edges at all: a single vertex, or none
    HostRealPoint lone = geometry_.empty() ? HostRealPoint{0, 0} : geometry_.front().anchor;
    return HostRealRect{lone.h, lone.v, lone.h, lone.v};
  }
  return HostRealRect{Plain(bounds_.low[0]), Plain(-bounds_.low[3]), Plain(-bounds_.low[2]),
                      Plain(bounds_.low[1])};
}

bool MeshBoundsIndex::StrictlyInsideBounds(HostRealPoint point) const {
  return boundsExact_ && StrictlyInside(Box{{point.h, point.v, -point.h, -point.v}}, bounds_);
}

void MeshBoundsIndex::EdgeMoved(size_t leaf, HostRealPoint to, bool inside) {
  Box& box = tree_[leaf];
  // The leaf's box held the edge's control points, and with the moved point it still
  // does. When both lie strictly inside the exact bounds, the bounds stay and the tree
  // above can wait. An exact extent need not hold the control points: their box is
  // taken afresh.
  if (inside && StrictlyInside(box, bounds_)) {
    if (exact_[leaf - leaves_]) {
      HostRealPoint points[4];
      EdgePoints(leaf, points);
      FillLeaf(leaf, points);
      if (!StrictlyInside(box, bounds_)) {
        EdgeMayMoveBounds(leaf);
        return;
      }
    } else {
      box = Union(box, Box{{to.h, to.v, -to.h, -to.v}});
    }
    size_t block = (leaf - leaves_) >> blockBits_;
    if (!waiting_[block]) {
      waiting_[block] = 1;
      waitingList_.push_back(block);
    }
    return;
  }
  EdgeMayMoveBounds(leaf);
}

void MeshBoundsIndex::MoveAnchor(int32_t i, int32_t j, HostRealPoint to) {
  At(i, j).anchor = to;
  const bool inside = StrictlyInsideBounds(to);
  if (i > 0) EdgeMoved(IEdgeLeaf(i - 1, j), to, inside);
  if (i < ni_) EdgeMoved(IEdgeLeaf(i, j), to, inside);
  if (j > 0) EdgeMoved(JEdgeLeaf(i, j - 1), to, inside);
  if (j < nj_) EdgeMoved(JEdgeLeaf(i, j), to, inside);
}

void MeshBoundsIndex::MoveTangent(int32_t i, int32_t j, int32_t slot, HostRealPoint to) {
  At(i, j).tangent[size_t(slot)] = to;
  const bool inside = StrictlyInsideBounds(to);
  switch (slot) {
    case kSegIMinus:
      if (i > 0) EdgeMoved(IEdgeLeaf(i - 1, j), to, inside);
      break;
    case kSegIPlus:
      if (i < ni_) EdgeMoved(IEdgeLeaf(i, j), to, inside);
      break;
    case kSegJMinus:
      if (j > 0) EdgeMoved(JEdgeLeaf(i, j - 1), to, inside);
      break;
    case kSegJPlus:
      if (j < nj_) EdgeMoved(JEdgeLeaf(i, j), to, inside);
      break;
    default:
      break;
  }
}

void MeshBoundsIndex::IEdgePoints(int32_t i, int32_t j, HostRealPoint points[4]) const {
  const Geometry& from = At(i, j);
  const Geometry& to = At(i + 1, j);
  points[0] = from.anchor;
  points[1] = from.tangent[kSegIPlus];
  points[2] = to.tangent[kSegIMinus];
  points[3] = to.anchor;
}

void MeshBoundsIndex::JEdgePoints(int32_t i, int32_t j, HostRealPoint points[4]) const {
  const Geometry& from = At(i, j);
  const Geometry& to = At(i, j + 1);
  points[0] = from.anchor;
  points[1] = from.tangent[kSegJPlus];
  points[2] = to.tangent[kSegJMinus];
  points[3] = to.anchor;
}

void MeshBoundsIndex::EdgePoints(size_t leaf, HostRealPoint points[4]) const {
  size_t edge = leaf - leaves_;
  if (edge < iEdges_) {
    IEdgePoints(int32_t(edge / size_t(nj_ + 1)), int32_t(edge % size_t(nj_ + 1)), points);
  } else {
    edge -= iEdges_;
    JEdgePoints(int32_t(edge / size_t(nj_)), int32_t(edge % size_t(nj_)), points);
  }
}

void MeshBoundsIndex::FillLeaf(size_t leaf, const HostRealPoint p[4]) {
  // The box of the four control points holds the curve; it is the curve's extent when
  // the inner ones lie between the ends, which MakeRootExact finds out when it matters.
  const float left = Min(Min(p[0].h, p[1].h), Min(p[2].h, p[3].h));
  const float bottom = Min(Min(p[0].v, p[1].v), Min(p[2].v, p[3].v));
  const float right = Max(Max(p[0].h, p[1].h), Max(p[2].h, p[3].h));
  const float top = Max(Max(p[0].v, p[1].v), Max(p[2].v, p[3].v));
  tree_[leaf] = Box{{left, bottom, -right, -top}};
  exact_[leaf - leaves_] = 0;
}

void MeshBoundsIndex::EdgeMayMoveBounds(size_t leaf) {
  HostRealPoint points[4];
  EdgePoints(leaf, points);
  Box& box = tree_[leaf];
  if (boundsExact_) {
    // The exact bounds can only shrink on a side that the edge reached before and no
    // longer reaches; otherwise they take in the edge's new extent.
    const Box extent = ExactBox(points);
    bool mayShrink = false;
    for (int side = 0; side < 4; ++side) {
      mayShrink =
          mayShrink || (box.low[side] <= bounds_.low[side] && extent.low[side] > bounds_.low[side]);
    }
    if (!mayShrink) {
      box = extent;
      exact_[leaf - leaves_] = 1;
      Climb(leaf);
      bounds_ = Union(bounds_, extent);
      return;
    }
  }
  FillLeaf(leaf, points);
  Climb(leaf);
  boundsExact_ = false;
}

void MeshBoundsIndex::Climb(size_t node) {
  Box below = tree_[node];
  for (; node > 1; node /= 2) {
    const Box merged = Union(below, tree_[node ^ 1]);
    Box& parent = tree_[node / 2];
    if (Same(parent, merged)) break;  // nothing above changes either
    parent = merged;
    below = merged;
  }
}

void MeshBoundsIndex::BringUpToDate() {
  // Each waiting block's subtree afresh, then the climb from its top. A node above a
  // waiting block may have been climbed through meanwhile; it is then up to date with
  // what it held, and the climb from the block goes on as far as that changes.
  for (size_t block : waitingList_) {
    waiting_[block] = 0;
    const size_t first = leaves_ + (block << blockBits_);
    for (int level = 1; level <= blockBits_; ++level) {
      const size_t from = first >> level, to = from + (size_t(1) << (blockBits_ - level));
      for (size_t node = from; node < to; ++node) {
        tree_[node] = Union(tree_[2 * node], tree_[2 * node + 1]);
      }
    }
    Climb(first >> blockBits_);
  }
  waitingList_.clear();
}

void MeshBoundsIndex::MakeRootExact() {
  BringUpToDate();
  // Each side of the root comes from a leaf; while that leaf holds only the box of its
  // control points, make it exact and look again.
  for (int side = 0; side < 4; ++side) {
    while (tree_[1].low[side] != kInf) {
      size_t node = 1;
      while (node < leaves_) {
        node = tree_[2 * node].low[side] == tree_[node].low[side] ? 2 * node : 2 * node + 1;
      }
      if (exact_[node - leaves_]) break;
      HostRealPoint points[4];
      EdgePoints(node, points);
      tree_[node] = ExactBox(points);
      exact_[node - leaves_] = 1;
      Climb(node);
    }
  }
  bounds_ = tree_[1];
  boundsExact_ = true;
}

}  // namespace simhost
