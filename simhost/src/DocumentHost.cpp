#include "simhost/DocumentHost.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "DocumentBounds.h"
#include "simhost/SimHost.h"

namespace simhost {

// --- Random numbers -------------------------------------------------------------------

void RandomSource::Seed(uint64_t seed) {
  state_ = 0;
  NextBits();
  state_ += seed;
  NextBits();
  script_.clear();
  scriptNext_ = 0;
  scripted_ = false;
  draws_ = 0;
  exhausted_ = false;
  exhaustedAfter_ = 0;
}

void RandomSource::Script(std::vector<float> draws) {
  script_ = std::move(draws);
  scriptNext_ = 0;
  scripted_ = true;
  draws_ = 0;
  exhausted_ = false;
  exhaustedAfter_ = 0;
}

HostReal RandomSource::NextScripted() {
  if (scriptNext_ < script_.size()) return script_[scriptNext_++];
  if (!exhausted_) {
    exhausted_ = true;
    exhaustedAfter_ = draws_ - 1;
  }
  return NextGenerated();
}

// --- References -----------------------------------------------------------------------

DocumentHost::DocumentHost() = default;
DocumentHost::~DocumentHost() = default;

HostArtRef DocumentHost::ArtRef(size_t index) {
  return reinterpret_cast<HostArtRef>(uintptr_t(index) + 1);
}

void DocumentHost::RefuseArt(HostArtRef ref, const char* operation) {
  Host().suites.RecordBreach(
      "unknown art reference",
      std::string(operation) + " with " + std::to_string(reinterpret_cast<uintptr_t>(ref)));
}

HostMeshVertexRef DocumentHost::NewVertexRef(size_t art, int32_t i, int32_t j) {
  vertexRefs_.push_back(VertexHandle{uint32_t(art), i, j, false});
  ++liveRefs_;
  return reinterpret_cast<HostMeshVertexRef>(refBase_ + vertexRefs_.size());
}

void DocumentHost::RefuseVertex(HostMeshVertexRef ref, const char* operation) {
  uintptr_t n = reinterpret_cast<uintptr_t>(ref);
  if (n == 0 || n > refBase_ + vertexRefs_.size()) {
    Host().suites.RecordBreach("unknown vertex reference",
                               std::string(operation) + " with " + std::to_string(n));
  } else if (n <= refBase_) {
    Host().suites.RecordBreach("vertex reference used after release",
                               std::string(operation) + " with reference " + std::to_string(n));
  } else if (const VertexHandle& handle = vertexRefs_[n - refBase_ - 1]; handle.released) {
    Host().suites.RecordBreach("vertex reference used after release",
                               std::string(operation) + " on vertex (" + std::to_string(handle.i) +
                                   ", " + std::to_string(handle.j) + ")");
  } else {
    Host().suites.RecordBreach("vertex of vanished art", operation);
  }
}

void DocumentHost::ReleaseVertex(VertexHandle* handle) {
  handle->released = true;
  if (--liveRefs_ == 0) {
    refBase_ += vertexRefs_.size();
    vertexRefs_.clear();
  }
}

size_t DocumentHost::LiveVertexReferences() const { return liveRefs_; }

void DocumentHost::CheckAfterMessage() {
  size_t live = LiveVertexReferences();
  if (live > 0) {
    for (const VertexHandle& handle : vertexRefs_) {
      if (handle.released) continue;
      Host().suites.RecordBreach("vertex reference never released",
                                 std::to_string(live) + " left, the first at (" +
                                     std::to_string(handle.i) + ", " + std::to_string(handle.j) +
                                     ")");
      break;
    }
  }
  vertexRefs_.clear();
  refBase_ = 0;
  liveRefs_ = 0;
  UncheckIndexes();
}

// --- Bounds ---------------------------------------------------------------------------

MeshBoundsIndex* DocumentHost::IndexFor(size_t art) {
  if (art >= doc.art.size() || doc.art[art].type != kHostArtTypeMesh) return nullptr;
  if (indexes_.size() < doc.art.size()) indexes_.resize(doc.art.size());
  BoundsSlot& slot = indexes_[art];
  const Mesh& mesh = doc.art[art].mesh;
  if (!slot.index) {
    slot.index = std::make_unique<MeshBoundsIndex>(mesh);
    ++slot.builds;
  } else if (!slot.checked || Host().MessageDepth() == 0) {
    if (!slot.index->Describes(mesh)) {
      slot.index->Rebuild(mesh);
      ++slot.builds;
    }
  }
  // Within a message only the suites change the document, and they keep the index.
  slot.checked = Host().MessageDepth() > 0;
  return slot.index.get();
}

MeshBoundsIndex* DocumentHost::CheckedIndex(size_t art) {
  return art < indexes_.size() && indexes_[art].checked ? indexes_[art].index.get() : nullptr;
}

HostRealRect DocumentHost::Bounds(size_t art) {
  if (MeshBoundsIndex* index = CheckedIndex(art)) return index->Bounds();
  if (MeshBoundsIndex* index = IndexFor(art)) return index->Bounds();
  return doc.art[art].otherBounds;
}

void DocumentHost::UncheckIndexes() {
  for (BoundsSlot& slot : indexes_) slot.checked = false;
}

// --- Journalled changes ---------------------------------------------------------------

void DocumentHost::AddJournalChunk() {
  journalChunks_.emplace_back(new Change[kJournalChunk]);  // filled as used
}

inline DocumentHost::Change& DocumentHost::Journal(Change::Kind kind, size_t art) {
  if (journalSize_ == journalChunks_.size() * kJournalChunk) AddJournalChunk();
  Change& change = JournalAt(journalSize_++);
  change.kind = kind;
  change.art = uint32_t(art);
  return change;
}

void DocumentHost::ChangeColor(const VertexHandle& at, const HostColor& color) {
  MeshVertex& vertex = VertexAt(at);
  Change& change = Journal(Change::Kind::kColor, at.art);
  change.i = at.i;
  change.j = at.j;
  change.color = vertex.color;
  vertex.color = color;
}

void DocumentHost::ChangeAnchor(const VertexHandle& at, HostRealPoint point) {
  MeshVertex& vertex = VertexAt(at);
  Change& change = Journal(Change::Kind::kAnchor, at.art);
  change.i = at.i;
  change.j = at.j;
  change.point = vertex.anchor;
  vertex.anchor = point;
  if (MeshBoundsIndex* index = CheckedIndex(at.art)) index->MoveAnchor(at.i, at.j, point);
}

void DocumentHost::ChangeTangent(const VertexHandle& at, int32_t slot, HostRealPoint point) {
  MeshVertex& vertex = VertexAt(at);
  Change& change = Journal(Change::Kind::kTangent, at.art);
  change.i = at.i;
  change.j = at.j;
  change.slot = uint8_t(slot);
  change.point = vertex.tangent[size_t(slot)];
  vertex.tangent[size_t(slot)] = point;
  if (MeshBoundsIndex* index = CheckedIndex(at.art)) index->MoveTangent(at.i, at.j, slot, point);
}

void DocumentHost::ChangeSmooth(const VertexHandle& at, int32_t slot, bool smooth) {
  MeshVertex& vertex = VertexAt(at);
  Change& change = Journal(Change::Kind::kSmooth, at.art);
  change.i = at.i;
  change.j = at.j;
  change.slot = uint8_t(slot);
  change.smooth = vertex.smooth[size_t(slot)];
  vertex.smooth[size_t(slot)] = smooth;
}

void DocumentHost::ChangeOpacity(size_t art, HostReal opacity) {
  Journal(Change::Kind::kOpacity, art).opacity = doc.art[art].opacity;
  doc.art[art].opacity = opacity;
}

void DocumentHost::ChangeBlendMode(size_t art, int32_t mode) {
  Journal(Change::Kind::kBlend, art).blendMode = doc.art[art].blendMode;
  doc.art[art].blendMode = mode;
}

namespace {

HostRealPoint Apply(const HostRealMatrix& m, HostRealPoint p) {
  return HostRealPoint{float(double(m.a) * p.h + double(m.c) * p.v + m.tx),
                       float(double(m.b) * p.h + double(m.d) * p.v + m.ty)};
}

}  // namespace

namespace {

// A coordinate the identity may change: a negative zero (it may come out as +0), an
// infinity or a NaN (a zero times an infinity is a NaN).
bool IdentityMayChange(HostReal x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits == 0x80000000u || (bits & 0x7f800000u) == 0x7f800000u;
}

// Whether the transform leaves every bit of a mesh as it is: the identity (its zeros of
// either sign) on finite points with no negative zero.
bool LeavesMeshAsItIs(const Mesh& mesh, const HostRealMatrix& m) {
  if (!(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0)) return false;
  for (const MeshVertex& vertex : mesh.vertices)
    for (const HostRealPoint* p : {&vertex.anchor, &vertex.tangent[0], &vertex.tangent[1],
                                   &vertex.tangent[2], &vertex.tangent[3]})
      if (IdentityMayChange(p->h) || IdentityMayChange(p->v)) return false;
  return true;
}

}  // namespace

void DocumentHost::Transform(size_t art, const HostRealMatrix& matrix) {
  ArtObject& object = doc.art[art];
  // Nothing to take back and nothing for the bounds to learn.
  if (object.type == kHostArtTypeMesh && LeavesMeshAsItIs(object.mesh, matrix)) return;
  Journal(Change::Kind::kGeometry, art).snapshot = uint32_t(snapshots_.size());
  snapshots_.push_back(GeometrySnapshot{object.mesh.vertices, object.otherBounds});
  if (object.type == kHostArtTypeMesh) {
    for (MeshVertex& vertex : object.mesh.vertices) {
      vertex.anchor = Apply(matrix, vertex.anchor);
      for (HostRealPoint& tangent : vertex.tangent) tangent = Apply(matrix, tangent);
    }
    if (art < indexes_.size() && indexes_[art].checked) {
      indexes_[art].checked = false;
      snapshots_.back().indexDescribed = true;
      snapshots_.back().indexBuilds = indexes_[art].builds;
    }
  } else {
    // Other art is its bounding box: the box around the four transformed corners.
    const HostRealRect& b = object.otherBounds;
    HostRealPoint corners[4] = {Apply(matrix, {b.left, b.bottom}),
                                Apply(matrix, {b.right, b.bottom}), Apply(matrix, {b.left, b.top}),
                                Apply(matrix, {b.right, b.top})};
    HostRealRect box{corners[0].h, corners[0].v, corners[0].h, corners[0].v};
    for (const HostRealPoint& c : corners) {
      box.left = std::min(box.left, c.h);
      box.right = std::max(box.right, c.h);
      box.bottom = std::min(box.bottom, c.v);
      box.top = std::max(box.top, c.v);
    }
    object.otherBounds = box;
  }
}

void DocumentHost::BeginFilterCommand() {
  journalSize_ = 0;
  snapshots_.clear();
}

void DocumentHost::UndoChanges() {
  if (onUndo) onUndo();
  for (size_t n = journalSize_; n-- > 0;) {
    const Change* change = &JournalAt(n);
    ArtObject& object = doc.art[change->art];
    switch (change->kind) {
      case Change::Kind::kColor:
        object.mesh.At(change->i, change->j).color = change->color;
        break;
      case Change::Kind::kAnchor:
        object.mesh.At(change->i, change->j).anchor = change->point;
        if (MeshBoundsIndex* index = CheckedIndex(change->art)) {
          index->MoveAnchor(change->i, change->j, change->point);
        }
        break;
      case Change::Kind::kTangent:
        object.mesh.At(change->i, change->j).tangent[size_t(change->slot)] = change->point;
        if (MeshBoundsIndex* index = CheckedIndex(change->art)) {
          index->MoveTangent(change->i, change->j, change->slot, change->point);
        }
        break;
      case Change::Kind::kSmooth:
        object.mesh.At(change->i, change->j).smooth[size_t(change->slot)] = change->smooth;
        break;
      case Change::Kind::kOpacity:
        object.opacity = change->opacity;
        break;
      case Change::Kind::kBlend:
        object.blendMode = change->blendMode;
        break;
      case Change::Kind::kGeometry: {
        GeometrySnapshot& snapshot = snapshots_[change->snapshot];
        object.mesh.vertices = std::move(snapshot.vertices);
        object.otherBounds = snapshot.otherBounds;
        if (change->art < indexes_.size()) {
          // Within a message only the suites change the document: an index that described
          // these vertices and was not built since describes the mesh again.
          BoundsSlot& slot = indexes_[change->art];
          slot.checked = snapshot.indexDescribed && slot.builds == snapshot.indexBuilds &&
                         Host().MessageDepth() > 0 && slot.index->Shaped(object.mesh);
        }
        break;
      }
    }
  }
  journalSize_ = 0;
  snapshots_.clear();
}

}  // namespace simhost
