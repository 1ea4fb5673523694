// The engine run: per-run values, the order in which objects and vertices are visited,
// the isolation filters, the random gates and mode picks, and the running products that
// the stages use. The stages' input records are filled member by member, by name, so
// that two fields of one type cannot change places unseen.
#include <cmath>
#include <cstring>
#include <utility>

#include "EngineStages.h"
#include "MeshEngine.h"
#include "MeshParams.h"
#include "PluginGlobals.h"
#include "SuiteTable.h"

namespace {

// A coin flip opens when the draw is greater than 0.5.
bool CoinFlip() { return Draw() > 0.5; }

int32_t PickMode(bool random, int32_t fixed, int32_t count) {
  int32_t mode = random ? int32_t(std::trunc(Draw() * count)) : fixed;
  return mode > count - 1 ? count - 1 : mode;
}

RunValues PrepareRunValues(const MeshParams& r) {
  RunValues run{};
  run.color = PlanColorOperation(r);
  run.scaleH = sRealMath->RealDiv(r.scaleX, 100.0f);
  run.scaleV = sRealMath->RealDiv(r.scaleY, 100.0f);
  run.angle = sRealMath->DegreeToRadian(r.angle);
  run.fi = Percent(r.colorNodeFactorI);
  run.fj = Percent(r.colorNodeFactorJ);
  run.gi = Percent(r.pointNodeFactorI);
  run.gj = Percent(r.pointNodeFactorJ);
  run.t = Percent(r.interpolation);
  run.target = TargetModeOf(r.interpolationTarget);
  return run;
}

// State carried across the vertices and objects of one run.
struct Run {
  const MeshParams& record;
  RunValues values;
  float carriedWeight = 1;
};

// State of one mesh object. The stage inputs take the object's own values at its start;
// each visit fills in the vertex's.
struct Object {
  HostArtRef art;
  ColorMode colorMode;
  PointMode pointMode;
  TangentMode tangentMode;
  HostColor color;  // of the visited vertex
  HostColorField previous[4];
  ColorModeInput colorIn;  // runningCentre: the centre of the bounds as last read
  DisplacementInput pointIn;
  TangentInput tangentIn;  // target: T, kept from one vertex to the next
};

// The record's switches that every visit looks at.
struct VisitSwitches {
  bool colorCoin, positionCoin;  // the inner random gates
  bool swap;                     // swapNode: (i, j) names vertex (j, i)
};

HostErr VisitVertex(Run& run, Object& obj, VisitSwitches sw, int32_t i, int32_t j, bool outerColor,
                    bool outerPosition, float ci, float cj, float gi, float gj) {
  const bool colorGate = sw.colorCoin ? CoinFlip() : true;
  const bool positionGate = sw.positionCoin ? CoinFlip() : true;

  HostMeshVertexRef vertex = nullptr;
  if (sw.swap ? sMesh->GetVertex(obj.art, j, i, &vertex) : sMesh->GetVertex(obj.art, i, j, &vertex))
    return kHostNoErr;  // no such vertex: nothing to edit
  if (!vertex) return kHostNoErr;

  HostColor& color = obj.color;
  ColorModeInput& colorIn = obj.colorIn;
  color = HostColor{};
  colorIn.anchor = HostRealPoint{0, 0};
  sMeshVertex->GetColor(vertex, &color);
  sMeshVertex->GetPoint(vertex, &colorIn.anchor);

  colorIn.i = i;
  colorIn.j = j;
  colorIn.vertex = vertex;
  colorIn.ci = ci;
  colorIn.cj = cj;
  const float p = ComputeColorModeValue(obj.colorMode, colorIn, &run.carriedWeight);
  run.values.color.apply(&color, p, run.values.color, obj.previous);
  std::memcpy(obj.previous, color.c, sizeof obj.previous);
  if (outerColor && colorGate) sMeshVertex->SetColor(vertex, &color);

  HostRealRect bounds;
  if (HostErr err = sArt->GetArtBounds(obj.art, &bounds)) {
    sMeshVertex->Release(vertex);
    return err;
  }
  DisplacementInput& pointIn = obj.pointIn;
  pointIn.centre = PointStageCentre(bounds, &pointIn.width, &pointIn.height);
  colorIn.runningCentre = pointIn.centre;
  pointIn.i = i;
  pointIn.j = j;
  pointIn.s = Single(double(gj) * gi);
  pointIn.p = p;
  TangentInput& tangentIn = obj.tangentIn;
  tangentIn.d = obj.pointMode(pointIn);
  run.values.target(bounds, pointIn.centre, run.values, &tangentIn.target);
  tangentIn.vertex = vertex;
  tangentIn.store = outerPosition && positionGate;
  return obj.tangentMode(tangentIn, &colorIn.runningCentre);
}

HostErr VisitObject(Run& run, HostArtRef art) {
  const MeshParams& r = run.record;
  Object obj{};
  obj.art = art;
  int32_t ni, nj;
  HostRealRect startBounds;
  // Art that is not a mesh (the other selectable type) has no size: skipped whole.
  if (sMesh->GetSize(art, &ni, &nj) != kHostNoErr) return kHostNoErr;
  if (HostErr err = sArt->GetArtBounds(art, &startBounds)) return err;
  if (r.swapNode) std::swap(ni, nj);
  obj.colorMode = ColorModeOf(PickMode(r.randomColorCombo != 0, r.colorMode, 30));

  ColorModeInput& colorIn = obj.colorIn;
  colorIn.ni = ni;
  colorIn.nj = nj;
  colorIn.left = startBounds.left;
  colorIn.bottom = startBounds.bottom;
  colorIn.centre = ObjectCentre(startBounds);
  const double cx = colorIn.centre.h, cy = colorIn.centre.v;
  colorIn.centreSquared = Single(cy * cy + cx * cx);
  colorIn.runningCentre = colorIn.centre;

  DisplacementInput& pointIn = obj.pointIn;
  obj.pointMode = PointModeOf(PickMode(r.randomJitterCombos != 0, r.pointMode, 20));
  pointIn.jitterX = r.jitterX;
  pointIn.jitterY = r.jitterY;
  pointIn.ni = ni;
  pointIn.nj = nj;
  pointIn.color = &obj.color;

  TangentInput& tangentIn = obj.tangentIn;
  tangentIn.art = art;
  obj.tangentMode = TangentModeOf(PickMode(r.randomJitterCombos != 0, r.tangentMode, 14));
  tangentIn.t = run.values.t;

  const VisitSwitches sw{r.randomApplyColor2 != 0, r.randomApplyJitter2 != 0, r.swapNode != 0};
  const int32_t onlyJ = r.isolateNodeJ;
  const float fj = run.values.fj, gjFactor = run.values.gj;
  float ci = 1, gi = 1;
  for (int32_t i = 0; i <= ni; ++i) {
    if (r.isolateNodeI == -1 || r.isolateNodeI == i) {
      const bool outerColor = r.randomApplyColor1 ? CoinFlip() : true;
      const bool outerPosition = r.randomApplyJitter1 ? CoinFlip() : true;
      float cj = 1, gj = 1;
      for (int32_t j = 0; j <= nj; ++j) {
        if (onlyJ == -1 || onlyJ == j) {
          if (HostErr err =
                  VisitVertex(run, obj, sw, i, j, outerColor, outerPosition, ci, cj, gi, gj))
            return err;
        }
        cj = Single(double(fj) * cj);
        gj = Single(double(gj) * gjFactor);
      }
    }
    ci = Single(double(run.values.fi) * ci);
    gi = Single(double(gi) * run.values.gi);
  }
  return FinishObject(art, r, run.values, &colorIn.runningCentre);
}

HostErr Fail(HostErr err) {
  ReleaseSelection();
  return err;
}

}  // namespace

HostErr RunMeshEngine(MeshParams* record, bool* documentChanged) {
  if (documentChanged) *documentChanged = false;
  Run run{*record, PrepareRunValues(*record), 1.0f};

  HostDocumentSetup setup{};
  if (HostErr err = sDocument->GetDocumentSetup(&setup)) return Fail(err);
  run.values.docWidth = setup.width;
  run.values.docHeight = setup.height;

  if (record->fromGo && record->previewShown) {
    record->previewShown = 0;  // the preview in the document is the result
    ReleaseSelection();
    return kHostNoErr;
  }
  if (HostErr err = sUndo->UndoChanges()) return Fail(err);
  if (documentChanged) *documentChanged = true;
  if (gGlobals->selectionCount == -1) GatherSelection();

  const double r1 = Draw();
  const double r2 = Draw();
  run.values.randomPoint = {Single(r1 * setup.height), Single(r2 * setup.width)};

  for (int32_t k = gGlobals->selectionCount - 1; k >= 0; --k) {
    HostArtRef art = static_cast<HostArtRef*>(*gGlobals->selectionHandle)[k];
    if (!art) continue;
    if (HostErr err = VisitObject(run, art)) return Fail(err);
  }

  if (record->fromGo) {
    ReleaseSelection();
  } else {
    sDocument->RedrawDocument();
  }
  return kHostNoErr;
}
