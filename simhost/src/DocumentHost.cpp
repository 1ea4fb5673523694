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

HostErr DocumentHost::RefuseArt(HostArtRef ref, const char* operation) {
  Host().suites.RecordBreach(
      "unknown art reference",
      std::string(operation) + " with " + std::to_string(reinterpret_cast<uintptr_t>(ref)));
  return kHostBadParameterErr;
}

HostErr DocumentHost::RefuseVertex(HostMeshVertexRef ref, const char* operation) {
  uintptr_t n = reinterpret_cast<uintptr_t>(ref);
  if (n == 0 || n >= refFirst_ + refCount_) {
    Host().suites.RecordBreach("unknown vertex reference",
                               std::string(operation) + " with " + std::to_string(n));
  } else if (n < refFirst_) {
    Host().suites.RecordBreach("vertex reference used after release",
                               std::string(operation) + " with reference " + std::to_string(n));
  } else if (const VertexRef& at = vertexRefs_[n - refFirst_]; at.art == VertexRef::kReleased) {
    Host().suites.RecordBreach("vertex reference used after release",
                               std::string(operation) + " on vertex (" + std::to_string(at.i) +
                                   ", " + std::to_string(at.j) + ")");
  } else {
    Host().suites.RecordBreach("vertex of vanished art", operation);
  }
  return kHostBadParameterErr;
}

size_t DocumentHost::LiveVertexReferences() const { return liveRefs_; }

HostErr DocumentHost::NewVertexRefAfterGrowing(size_t art, int32_t i, int32_t j,
                                               HostMeshVertexRef* out) {
  vertexRefs_.resize(std::max<size_t>(16, 2 * vertexRefs_.size()));
  return NewVertexRef(art, i, j, out);
}

void DocumentHost::CheckAfterMessage() {
  size_t live = LiveVertexReferences();
  if (live > 0) {
    for (size_t n = 0; n < refCount_; ++n) {
      const VertexRef& at = vertexRefs_[n];
      if (at.art == VertexRef::kReleased) continue;
      Host().suites.RecordBreach("vertex reference never released",
                                 std::to_string(live) + " left, the first at (" +
                                     std::to_string(at.i) + ", " + std::to_string(at.j) + ")");
      break;
    }
  }
  refFirst_ = 1;
  refCount_ = 0;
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
  if (art < indexes_.size() && indexes_[art].checked) {
    if (const HostRealRect* exact = indexes_[art].index->ExactBounds()) return *exact;
  }
  return FindBounds(art);
}

HostRealRect DocumentHost::FindBounds(size_t art) {
  if (MeshBoundsIndex* index = CheckedIndex(art)) return index->Bounds();
  if (MeshBoundsIndex* index = IndexFor(art)) return index->Bounds();
  return doc.art[art].otherBounds;
}

void DocumentHost::UncheckIndexes() {
  // The document may change before the next message: what was kept describes nothing.
  for (BoundsSlot& slot : indexes_) slot.checked = slot.startKept = false;
}

BoundsSlot::BoundsSlot() = default;
BoundsSlot::BoundsSlot(BoundsSlot&&) noexcept = default;
BoundsSlot::~BoundsSlot() = default;

void DocumentHost::RenewIndex(size_t art) {
  BoundsSlot& slot = indexes_[art];
  const Mesh& mesh = doc.art[art].mesh;
  if (slot.startKept && slot.start->Shaped(mesh)) {
    slot.index->CopyFrom(*slot.start);
  } else {
    slot.index->Rebuild(mesh);
    slot.index->Bounds();  // exact, so that the moves after it mostly take the inline path
    if (slot.start) {
      slot.start->CopyFrom(*slot.index);
    } else {
      slot.start = std::make_unique<MeshBoundsIndex>(*slot.index);
    }
    slot.startKept = true;
  }
  slot.checked = true;
}

// --- Journalled changes ---------------------------------------------------------------

void DocumentHost::AddJournalChunk() {
  const size_t chunk = journalSize_ / kJournalChunk;
  if (chunk == journalChunks_.size()) journalChunks_.emplace_back(new Change[kJournalChunk]);
  journalNext_ = journalChunks_[chunk].get();
  journalChunkEnd_ = journalNext_ + kJournalChunk;
}

VertexRef DocumentHost::RefOf(const VertexHandle& at) {
  const uint32_t vertex =
      uint32_t(size_t(at.i) * size_t(doc.art[at.art].mesh.nj + 1) + size_t(at.j));
  return VertexRef{at.art, vertex, at.i, at.j};
}

void DocumentHost::ChangeColorInNewChunk(const VertexRef& at, MeshVertex& vertex,
                                         const HostColor& color) {
  AddJournalChunk();
  ChangeColor(at, vertex, color);
}

void DocumentHost::ChangeAnchorInNewChunk(const VertexRef& at, MeshVertex& vertex,
                                          HostRealPoint point) {
  AddJournalChunk();
  ChangeAnchor(at, vertex, point);
}

void DocumentHost::ChangeTangentInNewChunk(const VertexRef& at, MeshVertex& vertex, int32_t slot,
                                           HostRealPoint point) {
  AddJournalChunk();
  ChangeTangent(at, vertex, slot, point);
}

void DocumentHost::MoveAnchorInIndex(const VertexRef& at, HostRealPoint point) {
  if (MeshBoundsIndex* index = CheckedIndex(at.art)) index->MoveAnchor(at.i, at.j, point);
}

void DocumentHost::MoveTangentInIndex(const VertexRef& at, int32_t slot, HostRealPoint point) {
  if (MeshBoundsIndex* index = CheckedIndex(at.art)) index->MoveTangent(at.i, at.j, slot, point);
}

void DocumentHost::ChangeSmooth(const VertexRef& at, MeshVertex& vertex, int32_t slot,
                                bool smooth) {
  Change& change = Journal(Change::Kind::kSmooth, at);
  change.slot = uint8_t(slot);
  change.smooth = vertex.smooth[size_t(slot)];
  vertex.smooth[size_t(slot)] = smooth;
}

void DocumentHost::ChangeColor(const VertexHandle& at, const HostColor& color) {
  VertexRef ref = RefOf(at);
  ChangeColor(ref, doc.art[at.art].mesh.vertices[ref.vertex], color);
}

void DocumentHost::ChangeAnchor(const VertexHandle& at, HostRealPoint point) {
  VertexRef ref = RefOf(at);
  ChangeAnchor(ref, doc.art[at.art].mesh.vertices[ref.vertex], point);
}

void DocumentHost::ChangeTangent(const VertexHandle& at, int32_t slot, HostRealPoint point) {
  VertexRef ref = RefOf(at);
  ChangeTangent(ref, doc.art[at.art].mesh.vertices[ref.vertex], slot, point);
}

void DocumentHost::ChangeSmooth(const VertexHandle& at, int32_t slot, bool smooth) {
  VertexRef ref = RefOf(at);
  ChangeSmooth(ref, doc.art[at.art].mesh.vertices[ref.vertex], slot, smooth);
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

// Whether the transform leaves every bit of a mesh as it is: the identity (its zeros of
// either sign) on points with no coordinate the identity may change: a negative zero (it
// may come out as +0), an infinity or a NaN (a zero times an infinity is a NaN).
//
// The points are looked at in four lanes at once, with no branch per vertex: a
// coordinate's magnitude plus the lowest exponent bit carries into the sign bit only
// when its exponent is all ones, and the compare with a negative zero sets every bit.
bool LeavesMeshAsItIs(const Mesh& mesh, const HostRealMatrix& m) {
  if (!(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0)) return false;
  using Lanes = uint32_t __attribute__((vector_size(16)));
  constexpr uint32_t kMagnitude = 0x7fffffffu, kExponentLow = 0x00800000u;
  constexpr uint32_t kNegativeZero = 0x80000000u;
  auto flags = [](Lanes x) {
    return ((x & kMagnitude) + kExponentLow) | Lanes(x == kNegativeZero);
  };
  Lanes flagged = {0, 0, 0, 0};
  for (const MeshVertex& vertex : mesh.vertices) {
    Lanes anchor, low, high;
    uint32_t point[2];
    std::memcpy(point, &vertex.anchor, sizeof point);
    anchor = Lanes{point[0], point[1], point[0], point[1]};
    static_assert(sizeof vertex.tangent == 2 * sizeof(Lanes));
    std::memcpy(&low, &vertex.tangent[0], sizeof low);
    std::memcpy(&high, &vertex.tangent[2], sizeof high);
    flagged |= flags(anchor) | flags(low) | flags(high);
  }
  return ((flagged[0] | flagged[1] | flagged[2] | flagged[3]) & 0x80000000u) == 0;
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
  // A journal dropped with changes in it: no undo takes the meshes back to a kept start.
  if (journalSize_ > 0) {
    for (BoundsSlot& slot : indexes_) slot.startKept = false;
  }
  journalSize_ = 0;
  journalNext_ = journalChunkEnd_ = nullptr;
  snapshots_.clear();
}

[[gnu::always_inline]] inline void DocumentHost::Undo(const Change& change, UndoTarget& target) {
  if (change.art != target.art) {
    target.art = change.art;
    target.object = &doc.art[change.art];
    target.vertices = target.object->mesh.vertices.data();
    target.index = CheckedIndex(change.art);
  }
  ArtObject& object = *target.object;
  switch (change.kind) {
    case Change::Kind::kColor:
      target.vertices[change.vertex].color = change.color;
      break;
    case Change::Kind::kAnchor:
      target.vertices[change.vertex].anchor = change.point;
      if (target.index) target.index->MoveAnchor(change.i, change.j, change.point);
      break;
    case Change::Kind::kTangent:
      target.vertices[change.vertex].tangent[size_t(change.slot)] = change.point;
      if (target.index) target.index->MoveTangent(change.i, change.j, change.slot, change.point);
      break;
    case Change::Kind::kSmooth:
      target.vertices[change.vertex].smooth[size_t(change.slot)] = change.smooth;
      break;
    case Change::Kind::kOpacity:
      object.opacity = change.opacity;
      break;
    case Change::Kind::kBlend:
      object.blendMode = change.blendMode;
      break;
    case Change::Kind::kGeometry: {
      target.art = UndoTarget::kNone;  // new vertices, and perhaps a checked index again
      GeometrySnapshot& snapshot = snapshots_[change.snapshot];
      object.mesh.vertices = std::move(snapshot.vertices);
      object.otherBounds = snapshot.otherBounds;
      if (change.art < indexes_.size()) {
        // Within a message only the suites change the document: an index that described
        // these vertices and was not built since describes the mesh again.
        BoundsSlot& slot = indexes_[change.art];
        slot.checked = snapshot.indexDescribed && slot.builds == snapshot.indexBuilds &&
                       Host().MessageDepth() > 0 && slot.index->Shaped(object.mesh);
      }
      break;
    }
  }
}

void DocumentHost::UndoChanges() {
  if (onUndo) onUndo();
  // Taking back many moves one by one costs more than giving a mesh's index back as it
  // was when the journal began, or even than building it afresh: an index the journal
  // moved at least half as often as the mesh has vertices follows none of them, and is
  // renewed once the mesh is as it was then. Meanwhile it counts as built again: the
  // undo of a transform it described must not take it as describing the mesh once more.
  const size_t arts = std::min(indexes_.size(), doc.art.size());
  renewing_.clear();
  for (size_t art = 0; art < arts; ++art) {
    BoundsSlot& slot = indexes_[art];
    if (slot.checked && journalSize_ >= doc.art[art].mesh.vertices.size() / 2) {
      slot.checked = false;
      ++slot.builds;
      renewing_.push_back(art);
    }
  }
  // Chunk by chunk from the last change back to the first.
  UndoTarget target;
  for (size_t left = journalSize_; left > 0;) {
    const size_t inChunk = (left - 1) % kJournalChunk + 1;
    const Change* first = journalChunks_[(left - 1) / kJournalChunk].get();
    for (const Change* change = first + inChunk; change-- != first;) Undo(*change, target);
    left -= inChunk;
  }
  journalSize_ = 0;
  journalNext_ = journalChunkEnd_ = nullptr;
  snapshots_.clear();
  // Within a message every change is journalled, so each mesh is now as it was when the
  // journal began. A kept index also gives back one that the undo left unchecked.
  for (size_t art : renewing_) {
    if (art < doc.art.size() && doc.art[art].type == kHostArtTypeMesh) RenewIndex(art);
  }
  for (size_t art = 0; art < std::min(indexes_.size(), doc.art.size()); ++art) {
    BoundsSlot& slot = indexes_[art];
    if (slot.startKept && !slot.checked && doc.art[art].type == kHostArtTypeMesh) RenewIndex(art);
  }
}

}  // namespace simhost
