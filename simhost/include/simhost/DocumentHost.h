// The current document and the drawing services over it: art, meshes, bounds,
// transforms, blending, undo, random numbers and the view.
//
// Every change the module makes through the suites goes through the Change... methods
// below: they journal the old value (so UndoChanges can take it back bit for bit) and
// keep each mesh's bounds current in O(log n), so a run that asks for the bounds once
// per vertex stays linear. Tests and tools may edit `doc` directly between messages:
// the host forgets its vertex references at the end of every message, and checks a
// mesh's bounds index against the mesh at the first bounds query of a message (and at
// every query outside one), rebuilding it only when the mesh changed behind its back.
// An undo of many moves gives the index back as it was when the journal began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "simhost/Document.h"

namespace simhost {

// The Random Suite's numbers: a fixed, portable PCG generator (the same seed gives the
// same document on every platform), or a script of exact draws for tests.
class RandomSource {
 public:
  RandomSource() { Seed(1); }
  // Restarts the generator; also drops any script.
  void Seed(uint64_t seed);
  // The next draws, in order; once they are used up the seeded generator answers again
  // and the source records that the script ran out.
  void Script(std::vector<float> draws);
  HostReal Next() {
    ++draws_;
    return scripted_ ? NextScripted() : NextGenerated();
  }

  // Draws made since the last Seed or Script.
  uint64_t Draws() const { return draws_; }
  // Whether a script ran out, and after how many draws it did.
  bool Exhausted() const { return exhausted_; }
  uint64_t ExhaustedAfter() const { return exhaustedAfter_; }

 private:
  HostReal NextScripted();
  HostReal NextGenerated() {
    return float(NextBits() >> 8) * (1.0f / 16777216.0f);  // 24 bits: exactly in [0, 1)
  }
  // PCG-XSH-RR 64/32: small, fast and the same on every platform.
  uint32_t NextBits() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  uint64_t state_ = 0;
  std::vector<float> script_;
  size_t scriptNext_ = 0;
  bool scripted_ = false;
  uint64_t draws_ = 0;
  bool exhausted_ = false;
  uint64_t exhaustedAfter_ = 0;
};

// A vertex of a mesh, as the Change... methods take it.
struct VertexHandle {
  uint32_t art = 0;
  int32_t i = 0;
  int32_t j = 0;
};

// A vertex reference as the host keeps it: 16 bytes, checked on every use.
struct VertexRef {
  static constexpr uint32_t kReleased = ~uint32_t(0);  // no art has this index
  uint32_t art = 0;                                    // kReleased once released
  uint32_t vertex = 0;                                 // index in the mesh's vertices
  int32_t i = 0;
  int32_t j = 0;
};

// Exact bounds of a mesh's Bezier edges, kept in a tree over the edges so a change of
// one vertex updates the whole object's bounds in O(log n).
class MeshBoundsIndex;
struct BoundsSlot {
  BoundsSlot();
  BoundsSlot(BoundsSlot&&) noexcept;
  ~BoundsSlot();
  std::unique_ptr<MeshBoundsIndex> index;
  bool checked = false;  // the index is known to describe the mesh as it is now
  uint32_t builds = 0;   // how often the index was built: it describes another mesh since
  // While startKept, `start` is the index as it was when the journal was last empty in
  // this message: an undo of the whole journal gives it back in one copy.
  std::unique_ptr<MeshBoundsIndex> start;
  bool startKept = false;
};

class DocumentHost {
 public:
  DocumentHost();
  ~DocumentHost();
  DocumentHost(const DocumentHost&) = delete;
  DocumentHost& operator=(const DocumentHost&) = delete;

  // Between messages a caller may change the document at will. During a message only
  // the suites change it, and a caller (a test's hook) may retype an art object or drop
  // the last one, which the vertex suite then refuses, but must not shrink a mesh or drop
  // art whose changes are journalled: references and the journal keep vertex indices.
  Document doc;
  RandomSource random;
  int redraws = 0;  // Document Suite RedrawDocument calls

  // Starts a new filter command: an empty journal. UndoChanges takes back, in reverse
  // order, every change journalled since then.
  void BeginFilterCommand();
  void UndoChanges();
  // Called first thing when the module asks for its changes to be undone.
  std::function<void()> onUndo;
  size_t JournalSize() const { return journalSize_; }

  // Called by the host after PluginMain returns: records a breach for every vertex
  // reference the message left unreleased, forgets all references, and marks the bounds
  // indexes to be checked against the document before their next use.
  void CheckAfterMessage();
  size_t LiveVertexReferences() const;

  // References the suites hand out: small numbers, validated on every use.
  static HostArtRef ArtRef(size_t index);
  // The art behind a reference, or null after recording a breach naming `operation`.
  ArtObject* FindArt(HostArtRef ref, const char* operation, size_t* index = nullptr) {
    if (ArtObject* art = KnownArt(ref, index)) return art;
    (void)RefuseArt(ref, operation);
    return nullptr;
  }
  // The art behind a reference, or null; the caller then answers RefuseArt.
  ArtObject* KnownArt(HostArtRef ref, size_t* index = nullptr) {
    uintptr_t n = reinterpret_cast<uintptr_t>(ref) - 1;  // 0 wraps round
    if (__builtin_expect(HasArt(n), true)) {
      if (index) *index = n;
      return &doc.art[n];
    }
    return nullptr;
  }
  // Records the breach of using `ref`, which names no art, in `operation`, and answers
  // the operation's error.
  [[gnu::cold]] HostErr RefuseArt(HostArtRef ref, const char* operation);
  // Hands out a new reference to vertex (i, j) of `art`, a mesh that has it, into `out`.
  HostErr NewVertexRef(size_t art, int32_t i, int32_t j, HostMeshVertexRef* out) {
    // No room left: out of line, so that the usual call keeps nothing for a call.
    if (__builtin_expect(refCount_ == vertexRefs_.size(), false)) {
      return NewVertexRefAfterGrowing(art, i, j, out);
    }
    const uint32_t vertex = uint32_t(size_t(i) * size_t(doc.art[art].mesh.nj + 1) + size_t(j));
    vertexRefs_[refCount_] = VertexRef{uint32_t(art), vertex, i, j};
    ++liveRefs_;
    *out = reinterpret_cast<HostMeshVertexRef>(refFirst_ + refCount_++);
    return kHostNoErr;
  }
  // Finds the vertex behind a live reference (into `vertex`, and the reference into
  // `found`), or answers false; the caller then answers RefuseVertex. A released
  // reference names no art, so one compare finds it.
  bool LookUpVertex(HostMeshVertexRef ref, MeshVertex** vertex, VertexRef** found = nullptr) {
    uintptr_t n = reinterpret_cast<uintptr_t>(ref) - refFirst_;
    if (__builtin_expect(n < refCount_, true)) {
      VertexRef& at = vertexRefs_[n];
      if (HasArt(at.art)) {
        ArtObject& object = doc.art[at.art];
        if (__builtin_expect(object.type == kHostArtTypeMesh, true)) {
          if (vertex) *vertex = &object.mesh.vertices[at.vertex];
          if (found) *found = &at;
          return true;
        }
      }
    }
    return false;
  }
  // Records the breach of using `ref`, which LookUpVertex did not find, in `operation`,
  // and answers the operation's error. Out of line, so that the usual call needs no frame.
  [[gnu::cold]] HostErr RefuseVertex(HostMeshVertexRef ref, const char* operation);
  // Marks a live reference released. Once none is live the list is emptied while the
  // numbers go on counting, so a message that makes and releases millions of references
  // (a long dialog script previews again and again) keeps little memory.
  void ReleaseVertex(VertexRef* ref) {
    ref->art = VertexRef::kReleased;
    if (--liveRefs_ == 0) {
      refFirst_ += refCount_;
      refCount_ = 0;
    }
  }

  // The exact bounds of an art object (every Bezier edge of a mesh).
  HostRealRect Bounds(size_t art);

  // Journalled changes.
  void ChangeColor(const VertexHandle& at, const HostColor& color);
  void ChangeAnchor(const VertexHandle& at, HostRealPoint point);
  void ChangeTangent(const VertexHandle& at, int32_t slot, HostRealPoint point);
  void ChangeSmooth(const VertexHandle& at, int32_t slot, bool smooth);
  // The same for the vertex behind a live reference, found by LookUpVertex.
  void ChangeColor(const VertexRef& at, MeshVertex& vertex, const HostColor& color) {
    // A chunk to open: out of line, so that the usual change keeps nothing for a call.
    if (__builtin_expect(journalNext_ == journalChunkEnd_, false)) {
      return ChangeColorInNewChunk(at, vertex, color);
    }
    Journal(Change::Kind::kColor, at).color = vertex.color;
    vertex.color = color;
  }
  void ChangeAnchor(const VertexRef& at, MeshVertex& vertex, HostRealPoint point) {
    if (__builtin_expect(journalNext_ == journalChunkEnd_, false)) {
      return ChangeAnchorInNewChunk(at, vertex, point);
    }
    Journal(Change::Kind::kAnchor, at).point = vertex.anchor;
    vertex.anchor = point;
    MoveAnchorInIndex(at, point);
  }
  void ChangeTangent(const VertexRef& at, MeshVertex& vertex, int32_t slot, HostRealPoint point) {
    if (__builtin_expect(journalNext_ == journalChunkEnd_, false)) {
      return ChangeTangentInNewChunk(at, vertex, slot, point);
    }
    Change& change = Journal(Change::Kind::kTangent, at);
    change.slot = uint8_t(slot);
    change.point = vertex.tangent[size_t(slot)];
    vertex.tangent[size_t(slot)] = point;
    MoveTangentInIndex(at, slot, point);
  }
  void ChangeSmooth(const VertexRef& at, MeshVertex& vertex, int32_t slot, bool smooth);
  void ChangeOpacity(size_t art, HostReal opacity);
  void ChangeBlendMode(size_t art, int32_t mode);
  void Transform(size_t art, const HostRealMatrix& matrix);

 private:
  // One journalled change: the old value of one field. 40 bytes, so that a run's
  // journal stays small.
  struct Change {
    enum class Kind : uint8_t { kColor, kAnchor, kTangent, kSmooth, kOpacity, kBlend, kGeometry };
    Kind kind;
    uint8_t slot;  // kTangent, kSmooth
    uint32_t art;
    uint32_t vertex;  // changes of a vertex: its index in the mesh's vertices, and (i, j),
    int32_t i, j;     // in the order of a VertexRef, so that one copy journals them
    union {
      HostColor color;      // kColor
      HostRealPoint point;  // kAnchor, kTangent
      bool smooth;          // kSmooth
      HostReal opacity;     // kOpacity
      int32_t blendMode;    // kBlend
      uint32_t snapshot;    // kGeometry: index into snapshots_
    };
  };
  struct GeometrySnapshot {
    std::vector<MeshVertex> vertices;
    HostRealRect otherBounds;
    // The mesh's bounds index described these vertices, and is built `indexBuilds` times:
    // while no build follows, it describes the mesh again once they are restored.
    bool indexDescribed = false;
    uint32_t indexBuilds = 0;
  };
  Change& Journal(Change::Kind kind, size_t art) {
    if (journalNext_ == journalChunkEnd_) AddJournalChunk();
    ++journalSize_;
    Change& change = *journalNext_++;
    change.kind = kind;
    change.art = uint32_t(art);
    return change;
  }
  Change& Journal(Change::Kind kind, const VertexRef& at) {
    Change& change = Journal(kind, at.art);
    change.vertex = at.vertex;
    change.i = at.i;
    change.j = at.j;
    return change;
  }
  void AddJournalChunk();
  [[gnu::cold]] void ChangeColorInNewChunk(const VertexRef& at, MeshVertex& vertex,
                                           const HostColor& color);
  [[gnu::cold]] void ChangeAnchorInNewChunk(const VertexRef& at, MeshVertex& vertex,
                                            HostRealPoint point);
  [[gnu::cold]] void ChangeTangentInNewChunk(const VertexRef& at, MeshVertex& vertex, int32_t slot,
                                             HostRealPoint point);
  // The bounds index learns of a moved point: out of line, where the index is known.
  void MoveAnchorInIndex(const VertexRef& at, HostRealPoint point);
  void MoveTangentInIndex(const VertexRef& at, int32_t slot, HostRealPoint point);
  // The art an undo works on, looked up again only when a change names another art or
  // replaces its vertices.
  struct UndoTarget {
    static constexpr uint32_t kNone = ~uint32_t(0);
    uint32_t art = kNone;
    ArtObject* object = nullptr;
    MeshVertex* vertices = nullptr;
    MeshBoundsIndex* index = nullptr;  // while it describes the mesh
  };
  void Undo(const Change& change, UndoTarget& target);
  VertexRef RefOf(const VertexHandle& at);
  // Whether art index `art` names an object: its offset against the array's length in
  // bytes, with no division.
  bool HasArt(size_t art) const {
    return art < SIZE_MAX / sizeof(ArtObject) &&
           art * sizeof(ArtObject) <
               size_t(reinterpret_cast<const char*>(doc.art.data() + doc.art.size()) -
                      reinterpret_cast<const char*>(doc.art.data()));
  }
  MeshBoundsIndex* IndexFor(size_t art);  // null for art that is not a mesh
  HostRealRect FindBounds(size_t art);    // Bounds when they are not known at once
  // The index of a mesh while it is known to describe the mesh, for changes to keep it
  // so; null otherwise (the next query checks it against the mesh anyway).
  MeshBoundsIndex* CheckedIndex(size_t art);
  void UncheckIndexes();
  // After an undo of many moves, within a message: the index the mesh's slot kept at the
  // journal's start, else one built afresh (which is kept for the next undo).
  void RenewIndex(size_t art);

  // The journal in chunks that stay allocated from one command to the next, so that it
  // never moves what it holds.
  static constexpr size_t kJournalChunk = size_t(1) << 12;
  std::vector<std::unique_ptr<Change[]>> journalChunks_;
  size_t journalSize_ = 0;
  // Where the next change goes and the end of its chunk (equal: the next chunk to take).
  Change* journalNext_ = nullptr;
  Change* journalChunkEnd_ = nullptr;
  std::vector<GeometrySnapshot> snapshots_;
  // Reference n is vertexRefs_[n - refFirst_] for n - refFirst_ below refCount_; the
  // references below refFirst_ were all released. The vector is only where they are
  // kept: it grows when they fill it, and keeps its length.
  std::vector<VertexRef> vertexRefs_;
  uintptr_t refFirst_ = 1;
  size_t refCount_ = 0;
  size_t liveRefs_ = 0;
  [[gnu::cold]] HostErr NewVertexRefAfterGrowing(size_t art, int32_t i, int32_t j,
                                                 HostMeshVertexRef* out);
  // By art index, built at the first bounds query; a stale index is rebuilt in its own
  // memory.
  std::vector<BoundsSlot> indexes_;
  std::vector<size_t> renewing_;  // the arts an undo renews the indexes of
};

// Exact bounds of a cubic Bezier curve from p0 to p3 with control points p1, p2.
HostRealRect BezierBounds(HostRealPoint p0, HostRealPoint p1, HostRealPoint p2, HostRealPoint p3);
// Exact bounds of an art object computed from scratch (meshes: every edge).
HostRealRect ComputeArtBounds(const ArtObject& art);

}  // namespace simhost
