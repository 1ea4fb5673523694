// The Mesh and Mesh Vertex suites of the simulated host.
//
// Segment indices are the slots of Document.h: axis * 2 + sense, so the opposite of a
// segment is its index with the sense bit flipped. A boundary vertex keeps all four
// slots: a slot with no neighbour holds a point that is read and written like any other
// tangent but belongs to no edge, so it never moves the mesh's bounds.
#include <cstdint>
#include <cstring>
#include <string>

#include "DocumentSuites.h"
#include "simhost/SimHost.h"

namespace simhost {
namespace {

// Each entry point passes one of these names with its own operation name, and PublishMeshSuites
// publishes the two suite tables under the same pointers.
constexpr const char* kMesh = kHostMeshSuiteName;
constexpr const char* kVertex = kHostMeshVertexSuiteName;

// Both coordinates at once: a coordinate's magnitude plus the lowest exponent bit carries
// into its sign bit only when its exponent is all ones (an infinity or a NaN), and the
// first coordinate's sum never carries into the second's.
bool Finite(const HostRealPoint& p) {
  // The test below reads both coordinates as one 64-bit word, so the point must be exactly two
  // 4-byte floats with no padding, one in each half.
  static_assert(sizeof p == sizeof(uint64_t));
  uint64_t bits;
  std::memcpy(&bits, &p, sizeof bits);
  // Worked values: an infinite coordinate has magnitude 0x7f800000, and adding 0x00800000 gives
  // 0x80000000, which sets the sign bit. The largest finite magnitude, 0x7f7fffff, gives
  // 0x7fffffff and leaves it clear. Sign bits are masked off first, so a negative coordinate is
  // judged by its magnitude alone. The largest possible low half, 0x7fffffff + 0x00800000 =
  // 0x807fffff, stays below 2^32, so nothing spills into the second coordinate.
  constexpr uint64_t kMagnitudes = 0x7fffffff7fffffffu, kExponentLows = 0x0080000000800000u;
  constexpr uint64_t kSigns = 0x8000000080000000u;
  return (((bits & kMagnitudes) + kExponentLows) & kSigns) == 0;
}

// This range check is what keeps tangent[size_t(segment)] in GetTangent and SetTangent in bounds.
// A negative segment fails the lower bound before any cast to size_t happens.
bool ValidSlot(int32_t segment) { return segment >= kSegIMinus && segment <= kSegJPlus; }

// The breaches, out of the way of the usual call.
[[gnu::cold]] HostErr NotFinite(const char* operation) {
  // The breach is recorded and the error returned; the vertex is left unchanged because the caller
  // returns before any Change call.
  Host().suites.RecordBreach("point not finite", operation);
  return kHostBadParameterErr;
}

// The segment functions return an index rather than a HostErr, so the refusal's error code is
// dropped and the caller sees -1, which lies outside every slot.
[[gnu::cold]] int32_t SegmentOfNoVertex(HostMeshVertexRef vertex, const char* operation) {
  (void)Host().document.RefuseVertex(vertex, operation);
  return -1;
}

// The kind names the fault in the breach record; -1 is returned so a bad request never yields a
// usable slot.
[[gnu::cold]] int32_t BadSegment(const char* kind, const char* operation) {
  Host().suites.RecordBreach(kind, operation);
  return -1;
}

// The breach detail carries the colour kind and the vertex's grid position, e.g. "SetColor of kind
// 7 at (1, 3)", so a refused colour can be traced to its vertex.
[[gnu::cold]] HostErr BadColor(const HostColor& color, const VertexRef& at) {
  Host().suites.RecordBreach("colour out of range",
                             "SetColor of kind " + std::to_string(color.kind) + " at (" +
                                 std::to_string(at.i) + ", " + std::to_string(at.j) + ")");
  return kHostBadParameterErr;
}

HostErr HOSTAPI GetSize(HostArtRef mesh, int32_t* i, int32_t* j) {
  SIM_ENTER(kMesh, "GetSize");
  // Both outputs are checked before the art lookup, and nothing is written unless the art is a
  // mesh.
  if (!i || !j) return NullArgument("GetSize");
  const ArtObject* art = Host().document.FindArt(mesh, "GetSize");
  if (!art) return kHostBadParameterErr;
  if (art->type != kHostArtTypeMesh) return kHostNotMeshErr;
  *i = art->mesh.ni;
  *j = art->mesh.nj;
  return kHostNoErr;
}

HostErr HOSTAPI GetVertex(HostArtRef mesh, int32_t i, int32_t j, HostMeshVertexRef* vertex) {
  // The out reference is cleared first, so every failure after the null check leaves the caller
  // holding null.
  SIM_ENTER_HOT(kMesh, "GetVertex", GetVertex, (mesh, i, j, vertex));
  if (!vertex) return NullArgument("GetVertex");
  *vertex = nullptr;
  DocumentHost& document = HostOfCall().document;
  size_t index = 0;
  // KnownArt reports the art's position in the document as well, and that index, not the pointer,
  // is what NewVertexRef receives.
  const ArtObject* art = document.KnownArt(mesh, &index);
  if (!art) return document.RefuseArt(mesh, "GetVertex");
  if (art->type != kHostArtTypeMesh) return kHostNotMeshErr;
  // Indices run from 0 through ni and nj inclusive. With ni = 2, i = 0, 1 and 2 are accepted,
  // while -1 and 3 are refused.
  if (i < 0 || i > art->mesh.ni || j < 0 || j > art->mesh.nj) return kHostBadParameterErr;
  return document.NewVertexRef(index, i, j, vertex);
}

HostErr HOSTAPI Release(HostMeshVertexRef vertex) {
  SIM_ENTER_HOT(kVertex, "Release", Release, (vertex));
  DocumentHost& document = HostOfCall().document;
  VertexRef* at = nullptr;
  // Only the VertexRef is asked for here; the vertex data itself is not needed to release the
  // reference.
  if (!document.LookUpVertex(vertex, nullptr, &at)) return document.RefuseVertex(vertex, "Release");
  document.ReleaseVertex(at);
  return kHostNoErr;
}

HostErr HOSTAPI GetColor(HostMeshVertexRef vertex, HostColor* color) {
  SIM_ENTER_HOT(kVertex, "GetColor", GetColor, (vertex, color));
  if (!color) return NullArgument("GetColor");
  DocumentHost& document = HostOfCall().document;
  MeshVertex* at = nullptr;
  if (!document.LookUpVertex(vertex, &at)) return document.RefuseVertex(vertex, "GetColor");
  *color = at->color;
  return kHostNoErr;
}

// A colour the document can hold: a known kind, components from 0 to 1, and a custom
// colour that exists. Other kinds (pattern, gradient, none) are stored as they come.
bool ValidColor(const HostColor& color, const std::vector<CustomColor>& customColors) {
  // NaN fails both comparisons, so a NaN component is refused like one outside 0 to 1.
  auto inRange = [](HostReal x) { return x >= 0 && x <= 1; };
  switch (color.kind) {
    case kHostColorGray:
      return inRange(color.c[0].value);
    case kHostColorProcess:
      return inRange(color.c[0].value) && inRange(color.c[1].value) && inRange(color.c[2].value) &&
             inRange(color.c[3].value);
    case kHostColorCustom:
      // The first component of a custom colour is an index into the document's custom colours, so
      // it must name an existing entry; the second is range-checked like any other component.
      return color.c[0].ref >= 0 && size_t(color.c[0].ref) < customColors.size() &&
             inRange(color.c[1].value);
    case kHostColorRGB:
      return inRange(color.c[0].value) && inRange(color.c[1].value) && inRange(color.c[2].value);
    case kHostColorPattern:
    case kHostColorGradient:
    case kHostColorNone:
      return true;
    default:
      // A kind number outside the known kinds is refused rather than stored.
      return false;
  }
}

HostErr HOSTAPI SetColor(HostMeshVertexRef vertex, const HostColor* color) {
  SIM_ENTER_HOT(kVertex, "SetColor", SetColor, (vertex, color));
  if (!color) return NullArgument("SetColor");
  DocumentHost& document = HostOfCall().document;
  MeshVertex* at = nullptr;
  VertexRef* ref = nullptr;
  if (!document.LookUpVertex(vertex, &at, &ref)) return document.RefuseVertex(vertex, "SetColor");
  // The colour is checked only after the vertex is found, so a stale reference is reported as a
  // refused vertex. The found ref also supplies the position for BadColor.
  if (!ValidColor(*color, document.doc.customColors)) return BadColor(*color, *ref);
  document.ChangeColor(*ref, *at, *color);
  return kHostNoErr;
}

HostErr HOSTAPI GetPoint(HostMeshVertexRef vertex, HostRealPoint* point) {
  SIM_ENTER_HOT(kVertex, "GetPoint", GetPoint, (vertex, point));
  if (!point) return NullArgument("GetPoint");
  DocumentHost& document = HostOfCall().document;
  MeshVertex* at = nullptr;
  if (!document.LookUpVertex(vertex, &at)) return document.RefuseVertex(vertex, "GetPoint");
  *point = at->anchor;
  return kHostNoErr;
}

HostErr HOSTAPI SetPoint(HostMeshVertexRef vertex, const HostRealPoint* point) {
  SIM_ENTER_HOT(kVertex, "SetPoint", SetPoint, (vertex, point));
  if (!point) return NullArgument("SetPoint");
  DocumentHost& document = HostOfCall().document;
  MeshVertex* at = nullptr;
  VertexRef* ref = nullptr;
  if (!document.LookUpVertex(vertex, &at, &ref)) return document.RefuseVertex(vertex, "SetPoint");
  // A non-finite anchor is refused before ChangeAnchor, so no infinite or NaN coordinate is ever
  // stored.
  if (!Finite(*point)) return NotFinite("SetPoint");
  document.ChangeAnchor(*ref, *at, *point);
  return kHostNoErr;
}

int32_t HOSTAPI GetSegmentIndex(HostMeshVertexRef vertex, int32_t axis, int32_t sense) {
  SIM_NOTE_HOT(kVertex, "GetSegmentIndex", GetSegmentIndex, (vertex, axis, sense));
  if (!HostOfCall().document.LookUpVertex(vertex, nullptr))
    return SegmentOfNoVertex(vertex, "GetSegmentIndex");
  // Only 0 and 1 are accepted for each, so the result stays within slots 0 to 3; an axis of 2
  // would otherwise give 4 or 5.
  if ((axis != 0 && axis != 1) || (sense != 0 && sense != 1)) {
    return BadSegment("bad segment direction", "GetSegmentIndex");
  }
  // Worked value: axis 1, sense 0 gives slot 2, and its opposite from GetSegmentOpposite is 3.
  return axis * 2 + sense;
}

int32_t HOSTAPI GetSegmentOpposite(HostMeshVertexRef vertex, int32_t segment) {
  SIM_NOTE_HOT(kVertex, "GetSegmentOpposite", GetSegmentOpposite, (vertex, segment));
  if (!HostOfCall().document.LookUpVertex(vertex, nullptr)) {
    return SegmentOfNoVertex(vertex, "GetSegmentOpposite");
  }
  if (!ValidSlot(segment)) return BadSegment("bad segment index", "GetSegmentOpposite");
  // Flipping the low bit swaps the two senses of one axis: 0 ↔ 1 and 2 ↔ 3.
  return segment ^ 1;
}

HostErr HOSTAPI GetTangent(HostMeshVertexRef vertex, int32_t segment, HostRealPoint* point) {
  SIM_ENTER_HOT(kVertex, "GetTangent", GetTangent, (vertex, segment, point));
  if (!point) return NullArgument("GetTangent");
  DocumentHost& document = HostOfCall().document;
  MeshVertex* at = nullptr;
  if (!document.LookUpVertex(vertex, &at)) return document.RefuseVertex(vertex, "GetTangent");
  // A bad slot here returns the error without recording a breach, unlike the segment-index
  // functions.
  if (!ValidSlot(segment)) return kHostBadParameterErr;
  *point = at->tangent[size_t(segment)];
  return kHostNoErr;
}

HostErr HOSTAPI SetTangent(HostMeshVertexRef vertex, int32_t segment, const HostRealPoint* point) {
  SIM_ENTER_HOT(kVertex, "SetTangent", SetTangent, (vertex, segment, point));
  if (!point) return NullArgument("SetTangent");
  DocumentHost& document = HostOfCall().document;
  MeshVertex* at = nullptr;
  VertexRef* ref = nullptr;
  if (!document.LookUpVertex(vertex, &at, &ref)) return document.RefuseVertex(vertex, "SetTangent");
  if (!ValidSlot(segment)) return kHostBadParameterErr;
  // The slot is checked before finiteness, so a bad slot reports a bad parameter even when the
  // point is also not finite.
  if (!Finite(*point)) return NotFinite("SetTangent");
  document.ChangeTangent(*ref, *at, segment, *point);
  return kHostNoErr;
}

HostErr HOSTAPI SetSmooth(HostMeshVertexRef vertex, int32_t segment, int32_t smooth) {
  SIM_ENTER(kVertex, "SetSmooth");
  DocumentHost& document = Host().document;
  MeshVertex* at = nullptr;
  VertexRef* ref = nullptr;
  if (!document.LookUpVertex(vertex, &at, &ref)) return document.RefuseVertex(vertex, "SetSmooth");
  if (!ValidSlot(segment)) return kHostBadParameterErr;
  // Any nonzero value counts as smooth.
  document.ChangeSmooth(*ref, *at, segment, smooth != 0);
  return kHostNoErr;
}

int32_t HOSTAPI IsOnBoundary(HostMeshVertexRef vertex) {
  SIM_NOTE(kVertex, "IsOnBoundary");
  DocumentHost& document = Host().document;
  VertexRef* at = nullptr;
  if (!document.LookUpVertex(vertex, nullptr, &at)) {
    (void)document.RefuseVertex(vertex, "IsOnBoundary");
    // An unknown vertex is refused and reported as not on the boundary, so a 0 result alone does
    // not prove the vertex is interior.
    return 0;
  }
  const Mesh& mesh = document.doc.art[at->art].mesh;
  // With ni = 3 and nj = 2, vertex (1, 2) is on the boundary because j equals nj, while (1, 1) is
  // interior.
  return at->i == 0 || at->i == mesh.ni || at->j == 0 || at->j == mesh.nj;
}

// Aggregate initialisation is positional, so these functions must appear in the order of the suite
// structure's members.
const HostMeshSuite kMeshSuite = {GetSize, GetVertex};
const HostMeshVertexSuite kVertexSuite = {
    Release,    GetColor,   SetColor,  GetPoint,    SetPoint, GetSegmentIndex, GetSegmentOpposite,
    GetTangent, SetTangent, SetSmooth, IsOnBoundary};

}  // namespace

void PublishMeshSuites(SuiteRegistry& registry) {
  // Each table is published with its suite's version constant; Acquire later refuses any other
  // version.
  registry.Publish(kMesh, kHostMeshSuiteVersion, &kMeshSuite);
  registry.Publish(kVertex, kHostMeshVertexSuiteVersion, &kVertexSuite);
}

}  // namespace simhost
