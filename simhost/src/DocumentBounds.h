// The exact bounds of a gradient mesh, kept current while its vertices move.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "simhost/Document.h"

namespace simhost {

// A tree over the mesh's Bezier edges whose root is the object's exact bounds.
//
// Each leaf holds a box around one edge: a box that holds its four control points, or,
// where that was needed, the curve's exact extent. Each inner node holds the union of
// its children. A side of the root is exact when the leaf it comes from is exact, so a
// query makes exact only the leaves that reach the root's sides (usually a few).
//
// A moved point that lies strictly inside the exact bounds, on an edge whose box did
// too, cannot move the bounds: the leaf's box takes the point in (inline, and for an
// inner vertex's anchor all four edges at once). A move that may grow them takes the
// edge's exact extent into them; one that may shrink them leaves the sides the edge
// gave, or may now give, to be found again. Either way the tree above the leaf waits,
// marked by blocks of 16 leaves that are brought up to date together (each climbing
// only as far as a box changes) at the next query that needs the root. While the
// bounds are not exact a moved point only marks its edges' leaves out of date, and that
// query takes their boxes afresh, once each however often they moved (an undo of a few
// moves). So a run that moves every vertex and asks for the bounds after each move
// stays linear, at a few dozen instructions a move.
//
// The index keeps its own copy of the anchors and tangents it describes, so it can tell
// whether a mesh is still the one it was built for, and every box is computed from it.
class MeshBoundsIndex {
 public:
  // A box kept as left, bottom, -right, -top: the union of two is four minimums.
  struct Box {
    float low[4];
  };
  // The side of no box: the union of it and any box is that box.
  static constexpr float kNoSide = std::numeric_limits<float>::infinity();

  explicit MeshBoundsIndex(const Mesh& mesh) { Rebuild(mesh); }
  MeshBoundsIndex(const MeshBoundsIndex& other) { CopyFrom(other); }
  MeshBoundsIndex& operator=(const MeshBoundsIndex&) = delete;
  // Describes the mesh afresh, reusing the memory the index already holds.
  void Rebuild(const Mesh& mesh);
  // Becomes a copy of `other`, in the memory the index already holds: a few whole-array
  // copies, so that an undo can give back an index it kept for less than a rebuild.
  void CopyFrom(const MeshBoundsIndex& other);

  // Whether the index describes this mesh: the same shape and, bit for bit, the same
  // anchors and tangents.
  bool Describes(const Mesh& mesh) const;
  // Whether the index is of a mesh of this many patches and vertices.
  bool Shaped(const Mesh& mesh) const {
    return mesh.ni == ni_ && mesh.nj == nj_ && mesh.vertices.size() == vertices_;
  }
  HostRealRect Bounds() {
    if (!boundsExact_) MakeRootExact();
    return rect_;
  }
  // The bounds while they are exact, else null: the usual query, inline.
  const HostRealRect* ExactBounds() const { return boundsExact_ ? &rect_ : nullptr; }

  // The usual move is inline: a point that lands strictly inside the exact bounds, on
  // edges whose boxes lie strictly inside them too.
  void MoveAnchor(int32_t i, int32_t j, HostRealPoint to) {
    At(i, j).anchor = to;
    if (boundsExact_ && i > 0 && i < ni_ && j > 0 && j < nj_ &&
        TakeIn(IEdgeLeaf(i - 1, j), IEdgeLeaf(i, j), JEdgeLeaf(i, j - 1), JEdgeLeaf(i, j), to)) {
      return;
    }
    AnchorMoved(i, j, to);
  }
  void MoveTangent(int32_t i, int32_t j, int32_t slot, HostRealPoint to) {
    At(i, j).tangent[size_t(slot)] = to;
    const size_t leaf = TangentLeaf(i, j, slot);
    if (boundsExact_ && leaf != 0 && TakeIn(leaf, to)) return;
    TangentMoved(i, j, slot, leaf);
  }

 private:
  // A block holds 2^kBlockBits leaves; there are always at least that many.
  static constexpr int kBlockBits = 4;
  static constexpr size_t kBlock = size_t(1) << kBlockBits;
  // What a leaf's box is: the box of the edge's control points, the edge's exact
  // extent, or out of date until the tree is brought up to date.
  enum LeafBox : uint8_t { kControlPoints, kExactExtent, kOutOfDate };
  struct Geometry {
    HostRealPoint anchor;
    std::array<HostRealPoint, 4> tangent;
  };
  const Geometry& At(int32_t i, int32_t j) const {
    return geometry_[size_t(i) * size_t(nj_ + 1) + size_t(j)];
  }
  Geometry& At(int32_t i, int32_t j) { return geometry_[size_t(i) * size_t(nj_ + 1) + size_t(j)]; }
  // Leaves of the edges along i, (i, j)-(i + 1, j), then of the edges along j,
  // (i, j)-(i, j + 1); unused leaves past the last edge hold no box.
  size_t IEdgeLeaf(int32_t i, int32_t j) const {
    return leaves_ + size_t(i) * size_t(nj_ + 1) + size_t(j);
  }
  size_t JEdgeLeaf(int32_t i, int32_t j) const {
    return leaves_ + iEdges_ + size_t(i) * size_t(nj_) + size_t(j);
  }
  // The four control points of an edge, from its first end to its second.
  template <bool alongI>
  void EdgePoints(int32_t i, int32_t j, HostRealPoint points[4]) const;
  void EdgePoints(size_t leaf, HostRealPoint points[4]) const;
  // The box of the edge's four control points into its leaf.
  void FillLeaf(size_t leaf, const HostRealPoint points[4]);
  // The leaf of the edge a tangent slot belongs to; 0 for a slot of no edge.
  size_t TangentLeaf(int32_t i, int32_t j, int32_t slot) const {
    switch (slot) {
      case kSegIMinus:
        return i > 0 ? IEdgeLeaf(i - 1, j) : 0;
      case kSegIPlus:
        return i < ni_ ? IEdgeLeaf(i, j) : 0;
      case kSegJMinus:
        return j > 0 ? JEdgeLeaf(i, j - 1) : 0;
      case kSegJPlus:
        return j < nj_ ? JEdgeLeaf(i, j) : 0;
      default:
        return 0;
    }
  }
  // -0 and +0 bound alike, and the bounds say +0 whichever edge gave them, so the union
  // of boxes only has to pick the lower of two floats. By value, so that they compile to
  // single instructions (four at once where the compiler can).
  static float Min(float a, float b) { return b < a ? b : a; }
  static float Max(float a, float b) { return a < b ? b : a; }
  static Box ControlBox(HostRealPoint p0, HostRealPoint p1, HostRealPoint p2, HostRealPoint p3);
  static Box Union(const Box& a, const Box& b) {
    Box u;
    for (int side = 0; side < 4; ++side) u.low[side] = Min(a.low[side], b.low[side]);
    return u;
  }
  static Box PointBox(HostRealPoint p) { return Box{{p.h, p.v, -p.h, -p.v}}; }
  // The same in four lanes, for the inline moves: a point arrives as two floats in one
  // register, and becomes its box with one shuffle and one sign flip.
  static __m128 Lanes(const Box& box) { return _mm_loadu_ps(box.low); }
  static __m128 PointLanes(HostRealPoint p) {
    static_assert(sizeof p == sizeof(double));
    double pair;
    std::memcpy(&pair, &p, sizeof pair);
    const __m128 hv = _mm_castpd_ps(_mm_set_sd(pair));
    return _mm_xor_ps(_mm_movelh_ps(hv, hv), _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f));
  }
  static __m128 Union(__m128 a, __m128 b) { return _mm_min_ps(b, a); }  // as Min, lane by lane
  // No side of `inner` reaches a side of `outer`: the four compares at once, and their
  // signs taken together.
  static bool StrictlyInside(__m128 inner, __m128 outer) {
    return _mm_movemask_ps(_mm_cmpgt_ps(inner, outer)) == 15;
  }
  static bool StrictlyInside(const Box& inner, const Box& outer) {
    return StrictlyInside(Lanes(inner), Lanes(outer));
  }
  // When the moved point and the boxes of the leaves it belongs to all lie strictly
  // inside the exact bounds and hold their edges' control points, each leaf takes the
  // point in and waits, and the bounds stay. Otherwise nothing changes.
  // What the inline moves use is read before they store a box (a store through a float
  // pointer might change any member, as far as the compiler knows).
  [[gnu::always_inline]] bool TakeIn(size_t leaf, HostRealPoint to) {
    Box* const tree = tree_.get();
    const uint8_t* const waiting = waiting_.data();
    const size_t block = (leaf - leaves_) >> kBlockBits;
    const __m128 box = Union(Lanes(tree[leaf]), PointLanes(to));
    if (leafBox_[leaf - leaves_] != kControlPoints || !StrictlyInside(box, Lanes(bounds_))) {
      return false;
    }
    _mm_storeu_ps(tree[leaf].low, box);
    if (!waiting[block]) BlockWaits(block);
    return true;
  }
  [[gnu::always_inline]] bool TakeIn(size_t a, size_t b, size_t c, size_t d, HostRealPoint to) {
    Box* const tree = tree_.get();
    const uint8_t* const waiting = waiting_.data();
    const size_t first = leaves_;
    const __m128 point = PointLanes(to);
    const __m128 boxA = Union(Lanes(tree[a]), point), boxB = Union(Lanes(tree[b]), point),
                 boxC = Union(Lanes(tree[c]), point), boxD = Union(Lanes(tree[d]), point);
    if ((leafBox_[a - first] | leafBox_[b - first] | leafBox_[c - first] | leafBox_[d - first]) !=
            kControlPoints ||
        !StrictlyInside(Union(Union(boxA, boxB), Union(boxC, boxD)), Lanes(bounds_))) {
      return false;
    }
    _mm_storeu_ps(tree[a].low, boxA);
    _mm_storeu_ps(tree[b].low, boxB);
    _mm_storeu_ps(tree[c].low, boxC);
    _mm_storeu_ps(tree[d].low, boxD);
    const size_t blockA = (a - first) >> kBlockBits, blockB = (b - first) >> kBlockBits,
                 blockC = (c - first) >> kBlockBits, blockD = (d - first) >> kBlockBits;
    if (!(waiting[blockA] & waiting[blockB] & waiting[blockC] & waiting[blockD])) {
      WaitEach(blockA, blockB, blockC, blockD);
    }
    return true;
  }
  // The moves the inline paths leave: out of line.
  void AnchorMoved(int32_t i, int32_t j, HostRealPoint to);
  void TangentMoved(int32_t i, int32_t j, int32_t slot, size_t leaf);
  // A control point of the edge at `leaf` moved to `to`; `inside`: strictly inside the
  // exact bounds.
  void EdgeMoved(size_t leaf, const Box& to, bool inside);
  // The tree above the leaf waits; the leaf too (its box is taken afresh). Usually its
  // block waits already; the first leaf of a block to wait lists it, out of line.
  void Wait(size_t leaf) {
    const size_t block = (leaf - leaves_) >> kBlockBits;
    if (!waiting_[block]) BlockWaits(block);
  }
  [[gnu::noinline]] void BlockWaits(size_t block);
  [[gnu::noinline]] void WaitEach(size_t blockA, size_t blockB, size_t blockC, size_t blockD);
  void LeafWaits(size_t leaf, int32_t i, int32_t j);  // (i, j): the edge's first vertex
  void EdgeMayMoveBounds(size_t leaf);
  // The sides of the last exact bounds that a leaf's box reached before it changed, or
  // reaches now, are to be found again.
  void FindAgainSidesReached(const Box& before, const Box& now);
  // Brings the node's ancestors up to date, as far as a box changes.
  void Climb(size_t node);
  void BringUpToDate();  // the waiting blocks
  void MakeRootExact();
  // bounds_ into rect_ as the host gives them (a mesh with no edges: its vertex).
  void SetBounds(const Box& bounds);
  HostRealRect LoneVertex() const;

  int32_t ni_ = 0, nj_ = 0;
  // By vertex; taken as it comes, like the tree, so that a new index writes each point
  // once.
  std::unique_ptr<Geometry[]> geometry_;
  size_t vertices_ = 0, geometryCapacity_ = 0;
  size_t iEdges_ = 0;
  // The number of edges rounded up to whole blocks. The tree needs no power of two: every
  // node below leaves_ has two children, so the root is the union of every leaf, and a
  // block's 16 leaves are the whole subtree of one node.
  size_t leaves_ = kBlock;
  // tree_[1] is the root; leaves start at tree_[leaves_]. Every node is written before it
  // is read, so the memory is taken as it comes.
  std::unique_ptr<Box[]> tree_;
  size_t treeCapacity_ = 0;
  std::vector<LeafBox> leafBox_;  // by leaf - leaves_
  struct OutOfDate {
    size_t leaf;
    int32_t i, j;  // the edge's first vertex
  };
  std::vector<OutOfDate> outOfDate_;  // the leaves whose boxes are out of date
  std::vector<uint8_t> waiting_;      // by block: its subtree and ancestors are not up to date
  std::vector<size_t> waitingList_;   // the waiting blocks
  Box bounds_{};                      // the exact bounds, while boundsExact_
  HostRealRect rect_{};               // the bounds as the host gives them
  bool boundsExact_ = false;
  // The sides of bounds_ that may no longer be exact: a bit each, by side.
  static constexpr unsigned kAllSides = 15;
  unsigned sidesToFind_ = kAllSides;
  // By side, the leaf last seen to give it (0: none). While that leaf is exact and still
  // reaches the side, another edge may leave the side without it being found again: on
  // a straight side many edges tie, and most moves off it leave the side where it was.
  // An exact leaf's box is its edge's extent, except while a point of the edge moves:
  // an anchor's edges are then looked at in turn, so one of them may lean on the giver
  // that is another of them, whose own turn judges the side again (the giver never
  // vouches for itself).
  size_t giver_[4] = {};
  bool GivenBy(size_t leaf, int side) const {
    return leaf != 0 && leafBox_[leaf - leaves_] == kExactExtent &&
           tree_[leaf].low[side] == bounds_.low[side];
  }
};

}  // namespace simhost
