// Art-level suites of the simulated host: matching art, bounds, transform, blend style,
// and the path and gradient suites (the document holds no paths and no gradients).
#include <cmath>
#include <cstring>
#include <string>

#include "DocumentSuites.h"
#include "simhost/SimHost.h"

namespace simhost {
namespace {

constexpr const char* kMatching = kHostMatchingArtSuiteName;
constexpr const char* kArt = kHostArtSuiteName;
constexpr const char* kTransform = kHostTransformArtSuiteName;
constexpr const char* kBlend = kHostBlendStyleSuiteName;
constexpr const char* kPath = kHostPathSuiteName;
constexpr const char* kPathStyle = kHostPathStyleSuiteName;
constexpr const char* kGradient = kHostGradientSuiteName;

// Selection is the only attribute reported, so every other attribute bit reads as 0. A spec that
// masks another bit matches only when its value has that bit clear.
int32_t Attributes(const ArtObject& art) { return art.selected ? kHostArtSelected : 0; }

// Art matches when it meets any one spec: the same type, with its attributes equal to the spec's
// value under the spec's mask. For example, mask and value both set to the selected bit match only
// selected art of that type, while mask 0 matches all art of that type.
HostErr HOSTAPI GetMatchingArt(const HostArtMatchSpec* specs, int16_t specCount,
                               HostMemHandle* matches, int32_t* count) {
  SIM_ENTER(kMatching, "GetMatchingArt");
  // A spec count of zero or less matches nothing and returns no error.
  if (!matches || !count || (specCount > 0 && !specs)) return NullArgument("GetMatchingArt");
  *matches = nullptr;
  *count = 0;
  DocumentHost& document = Host().document;
  std::vector<HostArtRef> found;
  for (size_t n = 0; n < document.doc.art.size(); ++n) {
    const ArtObject& art = document.doc.art[n];
    for (int16_t s = 0; s < specCount; ++s) {
      if (art.type == specs[s].type &&
          (Attributes(art) & specs[s].mask) == (specs[s].value & specs[s].mask)) {
        // The break keeps each art object from being listed twice. References follow document
        // order.
        found.push_back(DocumentHost::ArtRef(n));
        break;
      }
    }
  }
  if (found.empty()) return kHostNoErr;  // no handle: nothing for the caller to dispose
  // The handle holds the matched references contiguously, and the caller disposes of it.
  HostMemHandle handle = Host().memory.NewHandle(found.size() * sizeof(HostArtRef));
  // When allocation fails, the outputs keep the null handle and zero count set above.
  if (!handle) return kHostOutOfMemoryErr;
  std::memcpy(*handle, found.data(), found.size() * sizeof(HostArtRef));
  *matches = handle;
  *count = int32_t(found.size());
  return kHostNoErr;
}

HostErr HOSTAPI GetArtBounds(HostArtRef art, HostRealRect* bounds) {
  SIM_ENTER_HOT(kArt, "GetArtBounds", GetArtBounds, (art, bounds));
  if (!bounds) return NullArgument("GetArtBounds");
  DocumentHost& document = HostOfCall().document;
  size_t index = 0;
  // An unknown reference is refused through RefuseArt, and its error code is returned.
  if (!document.KnownArt(art, &index)) return document.RefuseArt(art, "GetArtBounds");
  *bounds = document.Bounds(index);
  return kHostNoErr;
}

HostErr HOSTAPI GetArtType(HostArtRef art, int16_t* type) {
  SIM_ENTER(kArt, "GetArtType");
  if (!type) return NullArgument("GetArtType");
  const ArtObject* object = Host().document.FindArt(art, "GetArtType");
  if (!object) return kHostBadParameterErr;
  *type = object->type;
  return kHostNoErr;
}

// All six matrix entries must be finite, so a NaN or an infinity anywhere is rejected before the
// art is changed.
bool Finite(const HostRealMatrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

HostErr HOSTAPI TransformArt(HostArtRef art, const HostRealMatrix* matrix, HostReal lineScale,
                             int32_t flags) {
  SIM_ENTER(kTransform, "TransformArt");
  (void)lineScale;  // the document has no strokes to scale
  (void)flags;
  if (!matrix) return NullArgument("TransformArt");
  size_t index = 0;
  if (!Host().document.FindArt(art, "TransformArt", &index)) return kHostBadParameterErr;
  // The checks run in order: a null matrix first, then an unknown art object, then a non-finite
  // matrix.
  if (!Finite(*matrix)) return kHostBadParameterErr;
  Host().document.Transform(index, *matrix);
  return kHostNoErr;
}

HostErr HOSTAPI SetBlendingMode(HostArtRef art, int32_t mode) {
  SIM_ENTER(kBlend, "SetBlendingMode");
  size_t index = 0;
  if (!Host().document.FindArt(art, "SetBlendingMode", &index)) return kHostBadParameterErr;
  // Valid modes run from 0 up to, but not including, kHostBlendModeCount.
  if (mode < 0 || mode >= kHostBlendModeCount) return kHostBadParameterErr;
  Host().document.ChangeBlendMode(index, mode);
  return kHostNoErr;
}

HostErr HOSTAPI SetOpacity(HostArtRef art, HostReal opacity) {
  SIM_ENTER(kBlend, "SetOpacity");
  size_t index = 0;
  if (!Host().document.FindArt(art, "SetOpacity", &index)) return kHostBadParameterErr;
  // The negated form also rejects NaN, since any comparison with NaN is false. Values such as 1.5
  // and -0.1 are rejected as well.
  if (!(opacity >= 0 && opacity <= 1)) return kHostBadParameterErr;
  Host().document.ChangeOpacity(index, opacity);
  return kHostNoErr;
}

// The document holds meshes and other art, never a path.
HostErr HOSTAPI GetPathSegmentCount(HostArtRef art, int16_t* count) {
  SIM_ENTER(kPath, "GetPathSegmentCount");
  if (!count) return NullArgument("GetPathSegmentCount");
  if (!Host().document.FindArt(art, "GetPathSegmentCount")) return kHostBadParameterErr;
  // Even known art reports not found, and the count is left unwritten.
  return kHostNotFoundErr;
}

HostErr HOSTAPI GetPathPaint(HostArtRef art, int32_t* filled, int32_t* stroked) {
  SIM_ENTER(kPathStyle, "GetPathPaint");
  if (!filled || !stroked) return NullArgument("GetPathPaint");
  if (!Host().document.FindArt(art, "GetPathPaint")) return kHostBadParameterErr;
  // Neither paint output is written.
  return kHostNotFoundErr;
}

HostErr HOSTAPI CountGradients(int32_t* count) {
  SIM_ENTER(kGradient, "CountGradients");
  if (!count) return NullArgument("CountGradients");
  *count = 0;
  return kHostNoErr;
}

const HostMatchingArtSuite kMatchingSuite = {GetMatchingArt};
const HostArtSuite kArtSuite = {GetArtBounds, GetArtType};
const HostTransformArtSuite kTransformSuite = {TransformArt};
const HostBlendStyleSuite kBlendSuite = {SetBlendingMode, SetOpacity};
const HostPathSuite kPathSuite = {GetPathSegmentCount};
const HostPathStyleSuite kPathStyleSuite = {GetPathPaint};
const HostGradientSuite kGradientSuite = {CountGradients};

}  // namespace

// Each art-level table is published under its suite's name and version.
void PublishArtSuites(SuiteRegistry& registry) {
  registry.Publish(kMatching, kHostMatchingArtSuiteVersion, &kMatchingSuite);
  registry.Publish(kArt, kHostArtSuiteVersion, &kArtSuite);
  registry.Publish(kTransform, kHostTransformArtSuiteVersion, &kTransformSuite);
  registry.Publish(kBlend, kHostBlendStyleSuiteVersion, &kBlendSuite);
  registry.Publish(kPath, kHostPathSuiteVersion, &kPathSuite);
  registry.Publish(kPathStyle, kHostPathStyleSuiteVersion, &kPathStyleSuite);
  registry.Publish(kGradient, kHostGradientSuiteVersion, &kGradientSuite);
}

}  // namespace simhost
