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

constexpr float kInf = MeshBoundsIndex::kNoSide;
// The box of no edge: the union of it and any box is that box.
constexpr Box kNoBox{{kInf, kInf, kInf, kInf}};

// A large copy in pieces of 2 KB. glibc moves a piece that small with vector loads and
// stores, and a large block with one string move that callgrind counts as an instruction
// a byte (the machine moves either at the speed of its caches); in pieces the counted
// instructions stay those of the vector copy, a few a kilobyte.
void CopyInPieces(void* to, const void* from, size_t bytes) {
  constexpr size_t kPiece = 2048;
  char* out = static_cast<char*>(to);
  const char* in = static_cast<const char*>(from);
  for (; bytes > kPiece; bytes -= kPiece, out += kPiece, in += kPiece) {
    std::memcpy(out, in, kPiece);
  }
  std::memcpy(out, in, bytes);
}

bool Same(const Box& a, const Box& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

// The box of four control points holds their curve; it is the curve's extent when the
// inner ones lie between the ends, which MakeRootExact finds out when it matters.
MeshBoundsIndex::Box MeshBoundsIndex::ControlBox(HostRealPoint p0, HostRealPoint p1,
                                                 HostRealPoint p2, HostRealPoint p3) {
  return Box{{Min(Min(p0.h, p1.h), Min(p2.h, p3.h)), Min(Min(p0.v, p1.v), Min(p2.v, p3.v)),
              -Max(Max(p0.h, p1.h), Max(p2.h, p3.h)), -Max(Max(p0.v, p1.v), Max(p2.v, p3.v))}};
}

HostRealRect ComputeArtBounds(const ArtObject& art) {
  if (art.type != kHostArtTypeMesh) return art.otherBounds;
  return MeshBoundsIndex(art.mesh).Bounds();
}

void MeshBoundsIndex::Rebuild(const Mesh& mesh) {
  ni_ = mesh.ni;
  nj_ = mesh.nj;
  vertices_ = mesh.vertices.size();
  if (geometryCapacity_ < vertices_) {
    geometryCapacity_ = vertices_;
    geometry_.reset(new Geometry[geometryCapacity_]);
  }
  for (size_t n = 0; n < vertices_; ++n) {
    geometry_[n].anchor = mesh.vertices[n].anchor;
    geometry_[n].tangent = mesh.vertices[n].tangent;
  }
  iEdges_ = size_t(mesh.ni) * size_t(mesh.nj + 1);
  const size_t edges = iEdges_ + size_t(mesh.ni + 1) * size_t(mesh.nj);
  leaves_ = std::max(kBlock, (edges + kBlock - 1) & ~(kBlock - 1));
  // Every leaf, then every inner node once, bottom up: O(n).
  if (treeCapacity_ < 2 * leaves_) {
    treeCapacity_ = 2 * leaves_;
    tree_.reset(new Box[treeCapacity_]);
  }
  std::fill(&tree_[leaves_ + edges], &tree_[2 * leaves_], kNoBox);
  leafBox_.assign(leaves_, kControlPoints);
  outOfDate_.clear();
  Box* leaf = &tree_[leaves_];
  for (int32_t i = 0; i < ni_; ++i) {
    const Geometry* from = &At(i, 0);
    const Geometry* to = &At(i + 1, 0);
    for (int32_t j = 0; j <= nj_; ++j) {
      *leaf++ = ControlBox(from[j].anchor, from[j].tangent[kSegIPlus], to[j].tangent[kSegIMinus],
                           to[j].anchor);
    }
  }
  for (int32_t i = 0; i <= ni_; ++i) {
    const Geometry* row = &At(i, 0);
    for (int32_t j = 0; j < nj_; ++j) {
      *leaf++ = ControlBox(row[j].anchor, row[j].tangent[kSegJPlus], row[j + 1].tangent[kSegJMinus],
                           row[j + 1].anchor);
    }
  }
  for (size_t node = leaves_ - 1; node >= 1; --node) {
    tree_[node] = Union(tree_[2 * node], tree_[2 * node + 1]);
  }
  waiting_.assign(leaves_ >> kBlockBits, 0);
  waitingList_.clear();
  boundsExact_ = false;
  sidesToFind_ = kAllSides;
  std::fill(giver_, giver_ + 4, size_t(0));
}

void MeshBoundsIndex::CopyFrom(const MeshBoundsIndex& other) {
  ni_ = other.ni_;
  nj_ = other.nj_;
  vertices_ = other.vertices_;
  if (geometryCapacity_ < vertices_) {
    geometryCapacity_ = vertices_;
    geometry_.reset(new Geometry[geometryCapacity_]);
  }
  if (vertices_ > 0) {
    CopyInPieces(geometry_.get(), other.geometry_.get(), vertices_ * sizeof(Geometry));
  }
  iEdges_ = other.iEdges_;
  leaves_ = other.leaves_;
  if (treeCapacity_ < 2 * leaves_) {
    treeCapacity_ = 2 * leaves_;
    tree_.reset(new Box[treeCapacity_]);
  }
  // tree_[0] is no node.
  CopyInPieces(&tree_[1], &other.tree_[1], (2 * leaves_ - 1) * sizeof(Box));
  leafBox_ = other.leafBox_;
  outOfDate_ = other.outOfDate_;
  waiting_ = other.waiting_;
  waitingList_ = other.waitingList_;
  bounds_ = other.bounds_;
  rect_ = other.rect_;
  boundsExact_ = other.boundsExact_;
  sidesToFind_ = other.sidesToFind_;
  std::copy(other.giver_, other.giver_ + 4, giver_);
}

bool MeshBoundsIndex::Describes(const Mesh& mesh) const {
  if (!Shaped(mesh)) return false;
  for (size_t n = 0; n < vertices_; ++n) {
    const MeshVertex& vertex = mesh.vertices[n];
    const Geometry& kept = geometry_[n];
    if (std::memcmp(&vertex.anchor, &kept.anchor, sizeof kept.anchor) != 0 ||
        std::memcmp(vertex.tangent.data(), kept.tangent.data(), sizeof kept.tangent) != 0) {
      return false;
    }
  }
  return true;
}

void MeshBoundsIndex::SetBounds(const Box& bounds) {
  bounds_ = bounds;
  boundsExact_ = true;
  rect_ = bounds.low[0] != kNoSide ? HostRealRect{Plain(bounds.low[0]), Plain(-bounds.low[3]),
                                                  Plain(-bounds.low[2]), Plain(bounds.low[1])}
                                   : LoneVertex();
}

HostRealRect MeshBoundsIndex::LoneVertex() const {
  HostRealPoint lone = vertices_ == 0 ? HostRealPoint{0, 0} : geometry_[0].anchor;
  return HostRealRect{lone.h, lone.v, lone.h, lone.v};
}

void MeshBoundsIndex::BlockWaits(size_t block) {
  waiting_[block] = 1;
  waitingList_.push_back(block);
}

void MeshBoundsIndex::WaitEach(size_t blockA, size_t blockB, size_t blockC, size_t blockD) {
  for (const size_t block : {blockA, blockB, blockC, blockD}) {
    if (!waiting_[block]) BlockWaits(block);
  }
}

inline void MeshBoundsIndex::LeafWaits(size_t leaf, int32_t i, int32_t j) {
  LeafBox& state = leafBox_[leaf - leaves_];
  if (state != kOutOfDate) {
    state = kOutOfDate;
    outOfDate_.push_back(OutOfDate{leaf, i, j});
    Wait(leaf);
  }
}

void MeshBoundsIndex::EdgeMoved(size_t leaf, const Box& to, bool inside) {
  Box& box = tree_[leaf];
  // The leaf's box held the edge's control points, and with the moved point it still
  // does. When both lie strictly inside the exact bounds, the bounds stay and the tree
  // above can wait.
  if (inside && leafBox_[leaf - leaves_] == kControlPoints && StrictlyInside(box, bounds_)) {
    box = Union(box, to);
    Wait(leaf);
    return;
  }
  // An exact extent need not hold the control points: their box is taken afresh, and
  // may still wait.
  if (inside && leafBox_[leaf - leaves_] == kExactExtent && StrictlyInside(box, bounds_)) {
    HostRealPoint points[4];
    EdgePoints(leaf, points);
    FillLeaf(leaf, points);
    if (StrictlyInside(box, bounds_)) {
      Wait(leaf);
      return;
    }
  }
  EdgeMayMoveBounds(leaf);
}

void MeshBoundsIndex::AnchorMoved(int32_t i, int32_t j, HostRealPoint to) {
  const size_t iLeaf = IEdgeLeaf(i, j), jLeaf = JEdgeLeaf(i, j);
  if (ni_ == 0 && nj_ == 0) {
    boundsExact_ = false;  // a lone vertex is its own bounds: taken again at the next query
    return;
  }
  if (!boundsExact_) {
    // Nothing needs the tree before the next query, which brings the leaves up to date
    // (a whole undo, say) and finds again the sides they gave or may give.
    if (i > 0) LeafWaits(iLeaf - size_t(nj_ + 1), i - 1, j);
    if (i < ni_) LeafWaits(iLeaf, i, j);
    if (j > 0) LeafWaits(jLeaf - 1, i, j - 1);
    if (j < nj_) LeafWaits(jLeaf, i, j);
    return;
  }
  const Box point = PointBox(to);
  const bool inside = StrictlyInside(point, bounds_);
  if (i > 0) EdgeMoved(iLeaf - size_t(nj_ + 1), point, inside);
  if (i < ni_) EdgeMoved(iLeaf, point, inside);
  if (j > 0) EdgeMoved(jLeaf - 1, point, inside);
  if (j < nj_) EdgeMoved(jLeaf, point, inside);
}

void MeshBoundsIndex::TangentMoved(int32_t i, int32_t j, int32_t slot, size_t leaf) {
  if (leaf == 0) return;  // the slot belongs to no edge
  if (!boundsExact_) {
    // (i, j): the edge's first vertex
    LeafWaits(leaf, slot == kSegIMinus ? i - 1 : i, slot == kSegJMinus ? j - 1 : j);
    return;
  }
  const HostRealPoint to = At(i, j).tangent[size_t(slot)];
  const Box point = PointBox(to);
  EdgeMoved(leaf, point, StrictlyInside(point, bounds_));
}

// The edge from vertex (i, j) to the next one along i or along j (chosen when compiled:
// the choice at run time costs the preview's catching up tens of instructions a vertex).
template <bool alongI>
void MeshBoundsIndex::EdgePoints(int32_t i, int32_t j, HostRealPoint points[4]) const {
  const Geometry& from = At(i, j);
  const Geometry& to = alongI ? At(i + 1, j) : At(i, j + 1);
  points[0] = from.anchor;
  points[1] = from.tangent[alongI ? kSegIPlus : kSegJPlus];
  points[2] = to.tangent[alongI ? kSegIMinus : kSegJMinus];
  points[3] = to.anchor;
}

void MeshBoundsIndex::EdgePoints(size_t leaf, HostRealPoint points[4]) const {
  size_t edge = leaf - leaves_;
  if (edge < iEdges_) {
    EdgePoints<true>(int32_t(edge / size_t(nj_ + 1)), int32_t(edge % size_t(nj_ + 1)), points);
  } else {
    edge -= iEdges_;
    EdgePoints<false>(int32_t(edge / size_t(nj_)), int32_t(edge % size_t(nj_)), points);
  }
}

void MeshBoundsIndex::FillLeaf(size_t leaf, const HostRealPoint p[4]) {
  tree_[leaf] = ControlBox(p[0], p[1], p[2], p[3]);
  leafBox_[leaf - leaves_] = kControlPoints;
}

void MeshBoundsIndex::FindAgainSidesReached(const Box& before, const Box& now) {
  for (int side = 0; side < 4; ++side) {
    if (before.low[side] <= bounds_.low[side] || now.low[side] <= bounds_.low[side]) {
      sidesToFind_ |= 1u << side;
    }
  }
}

void MeshBoundsIndex::EdgeMayMoveBounds(size_t leaf) {
  HostRealPoint points[4];
  EdgePoints(leaf, points);
  Box& box = tree_[leaf];
  const Box before = box;
  if (boundsExact_) {
    // The exact bounds can only shrink on a side that the edge reached before and no
    // longer reaches, unless another exact edge still gives that side; otherwise they
    // take in the edge's new extent.
    const Box extent = ExactBox(points);
    bool mayShrink = false;
    for (int side = 0; side < 4; ++side) {
      mayShrink = mayShrink ||
                  (box.low[side] <= bounds_.low[side] && extent.low[side] > bounds_.low[side] &&
                   (giver_[side] == leaf || !GivenBy(giver_[side], side)));
    }
    if (!mayShrink) {
      for (int side = 0; side < 4; ++side) {
        if (extent.low[side] < bounds_.low[side] ||
            (extent.low[side] == bounds_.low[side] && !GivenBy(giver_[side], side))) {
          giver_[side] = leaf;
        }
      }
      box = extent;
      leafBox_[leaf - leaves_] = kExactExtent;
      Wait(leaf);
      SetBounds(Union(bounds_, extent));
      return;
    }
    // The extent is known: the leaf keeps it, so that the next query need not find it.
    box = extent;
    leafBox_[leaf - leaves_] = kExactExtent;
  } else {
    FillLeaf(leaf, points);
  }
  // Until the next query the tree above the leaf may wait: MakeRootExact brings it up
  // to date first. It finds again the sides this leaf gave, or may give now with its
  // box; the exact leaves that give the others stay.
  FindAgainSidesReached(before, box);
  Wait(leaf);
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
  // An out-of-date leaf moved while the bounds were not exact: the sides of the last
  // exact bounds that its box reached before or reaches now are found again. Another
  // side stays where it was: the exact leaf that gave it did not move, and no box
  // reaches past it.
  HostRealPoint points[4];
  for (const OutOfDate& edge : outOfDate_) {
    if (edge.leaf < leaves_ + iEdges_) {
      EdgePoints<true>(edge.i, edge.j, points);
    } else {
      EdgePoints<false>(edge.i, edge.j, points);
    }
    const Box before = tree_[edge.leaf];
    FillLeaf(edge.leaf, points);
    FindAgainSidesReached(before, tree_[edge.leaf]);
  }
  outOfDate_.clear();
  for (size_t block : waitingList_) {
    waiting_[block] = 0;
    const size_t first = leaves_ + (block << kBlockBits);
    for (int level = 1; level <= kBlockBits; ++level) {
      const size_t from = first >> level, to = from + (size_t(1) << (kBlockBits - level));
      for (size_t node = from; node < to; ++node) {
        tree_[node] = Union(tree_[2 * node], tree_[2 * node + 1]);
      }
    }
    Climb(first >> kBlockBits);
  }
  waitingList_.clear();
}

void MeshBoundsIndex::MakeRootExact() {
  BringUpToDate();
  // Each side of the root comes from a leaf; while that leaf holds only the box of its
  // control points, make it exact and look again. (Making a leaf exact only takes its
  // sides in, so a side given by an exact leaf stays given by it.) Of leaves that tie,
  // the last is taken: a run over the vertices in order moves it late, so as the giver
  // it vouches for the side while the others leave it.
  for (int side = 0; side < 4; ++side) {
    if ((sidesToFind_ >> side & 1u) == 0) continue;
    while (tree_[1].low[side] != kInf) {
      size_t node = 1;
      while (node < leaves_) {
        node = tree_[2 * node + 1].low[side] == tree_[node].low[side] ? 2 * node + 1 : 2 * node;
      }
      if (leafBox_[node - leaves_] == kExactExtent) {
        giver_[side] = node;
        break;
      }
      HostRealPoint points[4];
      EdgePoints(node, points);
      tree_[node] = ExactBox(points);
      leafBox_[node - leaves_] = kExactExtent;
      Climb(node);
    }
  }
  sidesToFind_ = 0;
  SetBounds(tree_[1]);
}

}  // namespace simhost
