// The simulated host's document services on their own: exact and incremental bounds,
// the undo journal, random numbers, real math, the view, references and matching art.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "simhost/DocumentBuilder.h"
#include "simhost/SimHost.h"

namespace {

using simhost::MeshSpec;

// A host without a module; the test holds the suites it calls, as a module would.
class DocumentSuitesTest : public ::testing::Test {
 protected:
  // Records the name and version even when the acquire fails, so TearDown releases every suite it
  // tried.
  template <class Suite>
  const Suite* Hold(const char* name, int32_t version) {
    const void* table = nullptr;
    EXPECT_EQ(host.suites.Acquire(name, version, &table), kHostNoErr) << name;
    held.emplace_back(name, version);
    return static_cast<const Suite*>(table);
  }
  void TearDown() override {
    for (auto& [name, version] : held) host.suites.Release(name.c_str(), version);
  }
  // Each breach becomes "kind: detail" on its own line. Tests compare the whole record as one
  // string, and "" means no breach.
  std::string Breaches() const {
    std::string all;
    for (const simhost::Breach& b : host.suites.Breaches()) all += b.kind + ": " + b.detail + "\n";
    return all;
  }

  simhost::SimHost host;
  // Bound to the host's own document, so art added or edited here is what the suites and
  // DocumentHost calls work on.
  simhost::Document& doc = host.document.doc;
  std::vector<std::pair<std::string, int32_t>> held;
};

// Compares bytes, so -0 and +0 differ and the bounds must match exactly, not just be close.
bool SameRect(const HostRealRect& a, const HostRealRect& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(BezierBoundsTest, IncludeTheCurveNotJustItsEnds) {
  // An arch from (0, 0) to (100, 0) whose control points stand at height 100 peaks at 75.
  HostRealRect arch = simhost::BezierBounds({0, 0}, {0, 100}, {100, 100}, {100, 0});
  EXPECT_FLOAT_EQ(arch.left, 0);
  EXPECT_FLOAT_EQ(arch.right, 100);
  EXPECT_FLOAT_EQ(arch.bottom, 0);
  // At t = 1/2 the height is (0 + 3·100 + 3·100 + 0) / 8 = 75.
  EXPECT_FLOAT_EQ(arch.top, 75);
  // A straight segment is its end points, whatever its control points along it.
  HostRealRect line = simhost::BezierBounds({0, 0}, {1, 1}, {2, 2}, {3, 3});
  // The fields run left, top, right, bottom, as the negative-scale test shows: left 0, top 3,
  // right 3, bottom 0.
  EXPECT_TRUE(SameRect(line, HostRealRect{0, 3, 3, 0}));
}

TEST_F(DocumentSuitesTest, MeshBoundsFollowEveryEdgeAndOnlyRealEdges) {
  MeshSpec(2, 2).Over({0, 200, 200, 0}).Add(doc);
  // Pull the top edge's tangent up: the edge bulges to 3/4 of the pull.
  doc.art[0].mesh.At(0, 2).tangent[simhost::kSegIPlus].v = 400;
  doc.art[0].mesh.At(1, 2).tangent[simhost::kSegIMinus].v = 400;
  // A boundary slot without a neighbour is no geometry.
  doc.art[0].mesh.At(0, 0).tangent[simhost::kSegIMinus] = {-1000, -1000};
  // The stray slot's -1000 would move left and bottom if it counted as geometry, so left and
  // bottom staying at 0 shows it is ignored.
  HostRealRect b = host.document.Bounds(0);
  EXPECT_FLOAT_EQ(b.top, 350);
  EXPECT_FLOAT_EQ(b.left, 0);
  EXPECT_FLOAT_EQ(b.bottom, 0);
}

TEST_F(DocumentSuitesTest, IncrementalBoundsMatchAFreshComputationAfterEveryChange) {
  MeshSpec(6, 5).Over({0, 500, 600, 0}).Add(doc);
  ASSERT_TRUE(SameRect(host.document.Bounds(0), simhost::ComputeArtBounds(doc.art[0])));
  // A fixed seed keeps the 400 random edits the same on every run.
  std::mt19937 rng(42);
  // pickI and pickJ cover every vertex of the 6 by 5 mesh, 7 by 6 of them. A slot of -1 picks the
  // anchor and 0 to 3 a tangent.
  std::uniform_int_distribution<int> pickI(0, 6), pickJ(0, 5), pickSlot(-1, 3);
  // The range reaches beyond the mesh's 0 to 600 on both sides, so edits both grow the bounds and
  // let them shrink.
  std::uniform_real_distribution<float> coord(-300, 900);
  for (int step = 0; step < 400; ++step) {
    simhost::VertexHandle at{0, pickI(rng), pickJ(rng)};
    int slot = pickSlot(rng);
    HostRealPoint to{coord(rng), coord(rng)};
    if (slot < 0) {
      host.document.ChangeAnchor(at, to);
    } else {
      host.document.ChangeTangent(at, slot, to);
    }
    // Compared bit for bit after each step, so the incremental result may not drift even by
    // rounding.
    ASSERT_TRUE(SameRect(host.document.Bounds(0), simhost::ComputeArtBounds(doc.art[0])))
        << "after step " << step;
  }
}

TEST_F(DocumentSuitesTest, ANegativeScaleStillGivesProperBounds) {
  MeshSpec(2, 2).Over({10, 50, 40, 20}).Add(doc);
  // Only h is scaled by -2: left 10 goes to -20 and right 40 to -80, so the bounds must swap their
  // left and right.
  host.document.Transform(0, HostRealMatrix{-2, 0, 0, 1, 0, 0});
  HostRealRect b = host.document.Bounds(0);
  EXPECT_FLOAT_EQ(b.left, -80);
  EXPECT_FLOAT_EQ(b.right, -20);
  EXPECT_FLOAT_EQ(b.top, 50);
  EXPECT_FLOAT_EQ(b.bottom, 20);
}

TEST_F(DocumentSuitesTest, UndoTakesBackOnlyTheCurrentCommandBitForBit) {
  MeshSpec(3, 2).Color(simhost::Gray(0.3f)).Add(doc);
  // Art 1 is a non-mesh object whose otherBounds the second Transform scales and the undo must
  // restore.
  simhost::AddOtherArt(doc, {0, 10, 10, 0});
  simhost::VertexHandle at{0, 1, 1};
  // Made before BeginFilterCommand, so it belongs to an earlier command that UndoChanges must not
  // touch.
  host.document.ChangeColor(at, simhost::Gray(0.9f));  // an earlier command
  host.document.BeginFilterCommand();
  // The snapshot is taken after the command begins, so it holds the earlier colour change.
  const simhost::Document before = doc;

  host.document.ChangeAnchor(at, {5, 5});
  host.document.ChangeAnchor(at, {7, 7});  // the same point twice: the first old value wins
  host.document.ChangeTangent(at, simhost::kSegJPlus, {1, 2});
  host.document.ChangeSmooth(at, simhost::kSegJPlus, true);
  host.document.ChangeColor(at, simhost::Rgb(0.1f, 0.2f, 0.3f));
  host.document.ChangeOpacity(0, 0.25f);
  host.document.ChangeBlendMode(0, 9);
  host.document.Transform(0, HostRealMatrix{0, 1, -1, 0, 3, 4});
  host.document.Transform(1, HostRealMatrix{2, 0, 0, 2, 0, 0});
  host.document.UndoChanges();

  ASSERT_EQ(doc.art.size(), before.art.size());
  for (size_t n = 0; n < doc.art.size(); ++n) {
    const simhost::ArtObject &x = doc.art[n], &y = before.art[n];
    EXPECT_TRUE(quibtest::SameVertices(x.mesh.vertices, y.mesh.vertices)) << n;
    EXPECT_EQ(x.opacity, y.opacity);
    EXPECT_EQ(x.blendMode, y.blendMode);
    EXPECT_TRUE(SameRect(x.otherBounds, y.otherBounds));
  }
  EXPECT_FLOAT_EQ(doc.art[0].mesh.At(1, 1).color.c[0].value, 0.9f) << "the earlier command stays";
  // Undo also empties the journal.
  EXPECT_EQ(host.document.JournalSize(), 0u);
}

// A journal longer than the pieces it is kept in (a few thousand changes each) is taken
// back whole, its last piece partly used, and again when the next command reuses them.
// Each command starts with one more change of the opacity, so that a change of each kind
// opens a piece.
TEST_F(DocumentSuitesTest, UndoTakesBackAJournalOfManyThousandChanges) {
  // The 60 by 40 mesh has 61 × 41 = 2501 vertices.
  MeshSpec(60, 40).Over({0, 400, 600, 0}).Add(doc);
  const simhost::Document before = doc;
  for (int command = 0; command < 3; ++command) {
    host.document.BeginFilterCommand();
    // Command 0 makes no opacity change, command 1 makes one and command 2 makes two.
    for (int n = 0; n < command; ++n) host.document.ChangeOpacity(0, 0.5f);
    for (int32_t i = 0; i <= 60; ++i) {
      for (int32_t j = 0; j <= 40; ++j) {
        const simhost::VertexHandle at{0, i, j};
        const float shift = float(command + 1);
        host.document.ChangeAnchor(at, {float(i) + shift, float(j)});
        host.document.ChangeColor(at, simhost::Gray(0.5f + 0.1f * shift));
        // (i + j) % 4 spreads the edits over all four tangent slots.
        host.document.ChangeTangent(at, (i + j) % 4, {float(j), float(i) - shift});
      }
    }
    // Each vertex takes three changes, and each opacity change counts even when repeated: command
    // 2 journals 3 × 2501 + 2 = 7505 entries.
    EXPECT_EQ(host.document.JournalSize(), 3u * 61u * 41u + unsigned(command));
    host.document.UndoChanges();
    EXPECT_TRUE(quibtest::SameVertices(doc.art[0].mesh.vertices, before.art[0].mesh.vertices))
        << "command " << command;
    EXPECT_EQ(doc.art[0].opacity, before.art[0].opacity);
    EXPECT_EQ(host.document.JournalSize(), 0u);
  }
}

// The identity looks at every coordinate of every point: the anchor and the four
// tangents, each coordinate, with the values on either side of what it may change.
TEST_F(DocumentSuitesTest, AnIdentityTransformFindsEveryCoordinateItMayChange) {
  const float kMax = std::numeric_limits<float>::max();
  // The smallest negative denormal, which must pass through unchanged.
  const float kTiny = -std::numeric_limits<float>::denorm_min();
  const struct {
    float value;
    bool changes;
  } values[] = {{-0.0f, true},     {NAN, true},
                {-NAN, true},      {INFINITY, true},
                {-INFINITY, true}, {0.0f, false},
                {kMax, false},     {-kMax, false},
                {kTiny, false},    {-std::numeric_limits<float>::min(), false}};
  for (int point = 0; point < 5; ++point) {  // the anchor, then the four tangents
    for (int coordinate = 0; coordinate < 2; ++coordinate) {
      for (const auto& c : values) {
        // The mesh is rebuilt each pass, so only this pass's single odd value is present.
        doc.art.clear();
        MeshSpec(2, 3).Over({-5, 10, 10, -5}).Add(doc);
        // With 2 by 3 the i index runs 0 to 2, so vertex (2, 1) lies in the last row.
        simhost::MeshVertex& at = doc.art[0].mesh.At(2, 1);  // the last row
        HostRealPoint& p = point == 0 ? at.anchor : at.tangent[size_t(point - 1)];
        (coordinate == 0 ? p.h : p.v) = c.value;
        // A fresh command each pass, so JournalSize counts only this Transform.
        host.document.BeginFilterCommand();
        host.document.Transform(0, HostRealMatrix{1, 0, 0, 1, 0, 0});
        // A value marked true is expected to leave exactly one journal entry, and one marked false
        // none.
        EXPECT_EQ(host.document.JournalSize(), c.changes ? 1u : 0u)
            << "point " << point << ", coordinate " << coordinate << ", value " << c.value;
      }
    }
  }
}

// The identity changes no bit of a mesh but a negative zero (which comes out as +0) and
// what meets an infinity (a zero times it is a NaN): only then is there anything to take
// back.
TEST_F(DocumentSuitesTest, AnIdentityTransformIsJournalledOnlyWhereItChangesABit) {
  struct Case {
    const char* name;
    // The matrix fields are a, b, c, d, tx, ty, applied as h' = a·h + c·v + tx and v' = b·h + d·v
    // + ty.
    HostRealPoint tangent;  // of vertex (1, 1) towards (1, 0)
    HostRealMatrix matrix;
    bool changes;
  };
  // An infinity in v meets c = 0, and 0 · ∞ makes h NaN. The shift adds 1e-3 to every v, yet still
  // leaves only one entry, so a transform that changes anything is a single journal entry.
  const Case cases[] = {
      {"finite points", {2, 3}, {1, 0, 0, 1, 0, 0}, false},
      {"zeros of either sign", {2, 3}, {1, -0.0f, -0.0f, 1, 0, -0.0f}, false},
      {"a negative zero", {-0.0f, 3}, {1, 0, 0, 1, 0, 0}, true},
      {"an infinity", {2, INFINITY}, {1, 0, 0, 1, 0, 0}, true},
      {"a shift", {2, 3}, {1, 0, 0, 1, 0, 1e-3f}, true},
  };
  for (const Case& c : cases) {
    doc.art.clear();
    MeshSpec(3, 2).Over({-5, 10, 10, -5}).Add(doc);
    doc.art[0].mesh.At(1, 1).tangent[simhost::kSegJMinus] = c.tangent;
    host.document.BeginFilterCommand();
    // Taken after BeginFilterCommand and before the transform, so it is the state the undo must
    // restore.
    const simhost::Document before = doc;
    host.document.Transform(0, c.matrix);
    EXPECT_EQ(host.document.JournalSize(), c.changes ? 1u : 0u) << c.name;
    EXPECT_EQ(quibtest::SameVertices(doc.art[0].mesh.vertices, before.art[0].mesh.vertices),
              !c.changes)
        << c.name;
    const HostRealPoint moved = doc.art[0].mesh.At(1, 1).tangent[simhost::kSegJMinus];
    if (c.tangent.h == 0) {
      // 1 · (-0) + 0 · 3 + 0 is +0, so the sign bit is gone.
      EXPECT_FALSE(std::signbit(moved.h)) << c.name;
    }
    if (std::isinf(c.tangent.v)) {
      EXPECT_TRUE(std::isnan(moved.h)) << c.name;
    }
    // The undo restores bit for bit, the -0 and the infinity included.
    host.document.UndoChanges();
    EXPECT_TRUE(quibtest::SameVertices(doc.art[0].mesh.vertices, before.art[0].mesh.vertices))
        << c.name;
  }
}

TEST(RandomSourceTest, TheSameSeedGivesTheSameDrawsInRange) {
  simhost::RandomSource a, b;
  a.Seed(99);
  b.Seed(99);
  bool differs = false;
  simhost::RandomSource c;
  c.Seed(100);
  for (int n = 0; n < 1000; ++n) {
    float x = a.Next();
    ASSERT_EQ(x, b.Next());
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    // Only one differing draw is needed, so the check cannot fail merely because two seeds happen
    // to agree on some draws.
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs) << "another seed gives other draws";
  // Draws counts every call of Next.
  EXPECT_EQ(a.Draws(), 1000u);
}

TEST(RandomSourceTest, AScriptGivesItsDrawsThenRecordsWhenItRanOut) {
  simhost::RandomSource r;
  // Scripted draws come back verbatim, even 1.0, which a seeded draw never gives.
  r.Script({0.25f, 0.5f, 1.0f});
  EXPECT_EQ(r.Next(), 0.25f);
  EXPECT_EQ(r.Next(), 0.5f);
  EXPECT_EQ(r.Next(), 1.0f);
  // Not exhausted yet, because no draw has gone beyond the script.
  EXPECT_FALSE(r.Exhausted());
  float after = r.Next();
  EXPECT_GE(after, 0.0f);
  EXPECT_LT(after, 1.0f);
  EXPECT_TRUE(r.Exhausted());
  // Exhaustion is recorded after the three scripted draws, and the fourth draw came from the
  // generator instead.
  EXPECT_EQ(r.ExhaustedAfter(), 3u);
  EXPECT_EQ(r.Draws(), 4u);
}

TEST_F(DocumentSuitesTest, RealMathInterpolatesTowardTheFirstPoint) {
  auto math = Hold<HostRealMathSuite>(kHostRealMathSuiteName, kHostRealMathSuiteVersion);
  // The result is b + t·(a − b): for (10, 2, 0.25) that is 2 + 0.25 · 8 = 4, so t = 1 gives the
  // first value.
  EXPECT_FLOAT_EQ(math->RealInterpolate(10, 2, 1), 10);
  EXPECT_FLOAT_EQ(math->RealInterpolate(10, 2, 0), 2);
  EXPECT_FLOAT_EQ(math->RealInterpolate(10, 2, 0.25f), 4);
  HostRealPoint a{10, 20}, b{0, 100}, out;
  math->PointInterpolate(&a, &b, 0.5f, &a);  // the result may be the first point
  EXPECT_FLOAT_EQ(a.h, 5);
  EXPECT_FLOAT_EQ(a.v, 60);
  // With a now (5, 60): h = 0 + (−1)(5 − 0) = −5 and v = 100 + (−1)(60 − 100) = 140.
  math->PointInterpolate(&a, &b, -1, &out);  // a negative fraction mirrors through b
  EXPECT_FLOAT_EQ(out.h, -5);
  EXPECT_FLOAT_EQ(out.v, 140);
  HostRealPoint origin{0, 0}, far{3, 4};
  EXPECT_FLOAT_EQ(math->PointDistance(&origin, &far), 5);
  EXPECT_FLOAT_EQ(math->RealDiv(1, 8), 0.125f);
  EXPECT_FLOAT_EQ(math->DegreeToRadian(180), 3.14159265f);
  EXPECT_FLOAT_EQ(math->RealSqrt(2.25f), 1.5f);
}

// The distance is std::hypot's, rounded to a float, bit for bit: at random over many
// magnitudes, where the exact distance lies on or next to a midpoint between two floats,
// and for tiny, huge, infinite and undefined differences.
TEST_F(DocumentSuitesTest, PointDistanceIsHypotRoundedToAFloat) {
  auto math = Hold<HostRealMathSuite>(kHostRealMathSuiteName, kHostRealMathSuiteVersion);
  std::vector<std::pair<HostRealPoint, HostRealPoint>> pairs;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int n = 0; n < 200000; ++n) {
    // Scales run from 2^-40 to 2^40, and every third pair shrinks one coordinate difference by
    // 1e-3, so the two differences also differ widely in size.
    const float scale = std::ldexp(1.0f, exponent(rng));
    pairs.push_back({{unit(rng) * scale, unit(rng) * scale},
                     {unit(rng) * scale * (n % 3 == 0 ? 1e-3f : 1), unit(rng) * scale}});
  }
  for (int k = -60; k <= 60; ++k) {
    for (int m = 1; m < 64; ++m) {
      // a.h - b.h is (1 + m 2^-23 + 2^-24) 2^k, halfway between two floats; the other
      // difference is 0 or puts the distance a fraction of a double's unit to a few
      // hundred of them above it, where the sum of squares rounds differently.
      const float a = std::ldexp(1.0f + float(m) * 0x1p-23f, k);
      const float b = -std::ldexp(1.0f, k - 24);
      pairs.push_back({{a, 0}, {b, 0}});
      for (int below = 22; below <= 27; ++below) {
        // The fraction lies in [1, 2), so 2^(k − below) scaled by it sets the second difference in
        // a chosen binade.
        const float fraction = 1.0f + float((m * 37 + below * 101) % 1024) / 1024.0f;
        pairs.push_back({{a, std::ldexp(fraction, k - below)}, {b, 0}});
      }
    }
  }
  const float big = std::numeric_limits<float>::max(),
              tiny = std::numeric_limits<float>::denorm_min();
  for (HostRealPoint p : {HostRealPoint{tiny, 0},
                          {tiny, tiny},
                          {0, 0},
                          {-0.0f, 0},
                          {big, big},
                          {big, 0},
                          {INFINITY, 1},
                          {INFINITY, NAN},
                          {NAN, 0},
                          {1e-38f, 3e-39f}}) {
    // The second point is (−p.h, 0), so the h difference is 2·p.h and the v difference is p.v.
    pairs.push_back({p, {-p.h, 0}});
  }
  int differ = 0;
  for (const auto& [a, b] : pairs) {
    const float got = math->PointDistance(&a, &b);
    // The wanted value is the hypot of the differences, computed in double and then rounded to a
    // float.
    const float want = HostReal(std::hypot(double(a.h) - double(b.h), double(a.v) - double(b.v)));
    const bool same =
        std::memcmp(&got, &want, sizeof got) == 0 || (std::isnan(got) && std::isnan(want));
    // Only the first five mismatches are printed, while differ counts them all.
    if (!same && ++differ <= 5) {
      ADD_FAILURE() << "from (" << a.h << ", " << a.v << ") to (" << b.h << ", " << b.v
                    << "): " << got << " instead of " << want;
    }
  }
  EXPECT_EQ(differ, 0);
}

// Where the matrix takes (1, 0) and (0, 0) after a translation by (1, 0) followed by
// each concatenation: each one applies after what the matrix already holds.
TEST_F(DocumentSuitesTest, MatrixConcatenationsApplyAfterWhatTheMatrixHolds) {
  auto math = Hold<HostRealMathSuite>(kHostRealMathSuiteName, kHostRealMathSuiteVersion);
  auto apply = [](const HostRealMatrix& m, HostRealPoint p) {
    return HostRealPoint{m.a * p.h + m.c * p.v + m.tx, m.b * p.h + m.d * p.v + m.ty};
  };
  HostRealMatrix m;
  math->MatrixSetTranslate(&m, 1, 0);
  math->MatrixConcatRotate(&m, 1.57079633f);  // a quarter turn counterclockwise
  // (0, 0) is moved to (1, 0) and then turned a quarter turn to (0, 1).
  HostRealPoint p = apply(m, {0, 0});
  EXPECT_NEAR(p.h, 0, 1e-6);
  EXPECT_NEAR(p.v, 1, 1e-6);
  math->MatrixConcatScale(&m, 3, 2);
  // The scale of (3, 2) then takes (0, 1) to (0, 2).
  p = apply(m, {0, 0});
  EXPECT_NEAR(p.h, 0, 1e-6);
  EXPECT_NEAR(p.v, 2, 1e-6);
  math->MatrixConcatTranslate(&m, 10, 20);
  p = apply(m, {1, 0});  // (2, 0) turned to (0, 2), scaled to (0, 4), moved
  EXPECT_NEAR(p.h, 10, 1e-5);
  EXPECT_NEAR(p.v, 24, 1e-5);
}

TEST_F(DocumentSuitesTest, TheFrontViewConvertsPixelsToArtwork) {
  auto view =
      Hold<HostDocumentViewSuite>(kHostDocumentViewSuiteName, kHostDocumentViewSuiteVersion);
  doc.view.topLeft = {10, 500};
  HostViewRef front = nullptr, other = nullptr;
  // There is one view: index 0 exists and index 1 is refused.
  ASSERT_EQ(view->GetNthView(0, &front), kHostNoErr);
  EXPECT_NE(view->GetNthView(1, &other), kHostNoErr);
  // A zoom of 0 is refused as a bad parameter.
  EXPECT_EQ(view->SetZoom(front, 0), kHostBadParameterErr);
  ASSERT_EQ(view->SetZoom(front, 2), kHostNoErr);
  HostIntPoint pixel{20, 40};
  HostRealPoint art{};
  ASSERT_EQ(view->ViewPointToArtworkPoint(front, &pixel, &art), kHostNoErr);
  // At zoom 2: h = 10 + 20 / 2 = 20 and v = 500 − 40 / 2 = 480, with pixel v running down and
  // artwork v running up.
  EXPECT_FLOAT_EQ(art.h, 20);
  EXPECT_FLOAT_EQ(art.v, 480);
}

TEST_F(DocumentSuitesTest, VertexReferencesAreCheckedOnEveryUse) {
  MeshSpec(2, 2).Add(doc);
  auto mesh = Hold<HostMeshSuite>(kHostMeshSuiteName, kHostMeshSuiteVersion);
  auto vertex = Hold<HostMeshVertexSuite>(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  const HostArtRef art = simhost::DocumentHost::ArtRef(0);
  HostMeshVertexRef corner = nullptr, inner = nullptr, kept = nullptr, outside = nullptr;
  ASSERT_EQ(mesh->GetVertex(art, 0, 2, &corner), kHostNoErr);
  ASSERT_EQ(mesh->GetVertex(art, 1, 1, &inner), kHostNoErr);
  ASSERT_EQ(mesh->GetVertex(art, 2, 2, &kept), kHostNoErr);
  // An i of 3 lies outside the 2 by 2 mesh, and the output stays null.
  EXPECT_NE(mesh->GetVertex(art, 3, 0, &outside), kHostNoErr);
  EXPECT_EQ(outside, nullptr);

  EXPECT_TRUE(vertex->IsOnBoundary(corner));
  EXPECT_FALSE(vertex->IsOnBoundary(inner));
  // The test expects the step (0, 1) to name slot kSegIPlus and the step (1, 0) to name
  // kSegJMinus.
  EXPECT_EQ(vertex->GetSegmentIndex(inner, 0, 1), simhost::kSegIPlus);
  EXPECT_EQ(vertex->GetSegmentIndex(inner, 1, 0), simhost::kSegJMinus);
  EXPECT_EQ(vertex->GetSegmentOpposite(inner, simhost::kSegJMinus), simhost::kSegJPlus);
  // The missing segment of a boundary vertex is a slot like any other.
  HostRealPoint missing{};
  EXPECT_EQ(vertex->GetTangent(corner, simhost::kSegJPlus, &missing), kHostNoErr);
  // The corner's kSegJPlus slot has no neighbour, and it reads back as the vertex's own anchor.
  EXPECT_FLOAT_EQ(missing.h, doc.art[0].mesh.At(0, 2).anchor.h);
  EXPECT_EQ(Breaches(), "");

  ASSERT_EQ(vertex->Release(corner), kHostNoErr);
  ASSERT_EQ(vertex->Release(inner), kHostNoErr);
  HostRealPoint p;
  // Use after release is refused and recorded as a breach, not carried out.
  EXPECT_NE(vertex->GetPoint(inner, &p), kHostNoErr);
  EXPECT_NE(Breaches().find("vertex reference used after release"), std::string::npos);
  host.suites.ClearBreaches();
  // The check after a message reports references still live; only kept, at (2, 2), was never
  // released.
  host.document.CheckAfterMessage();
  EXPECT_NE(Breaches().find("vertex reference never released"), std::string::npos);
  EXPECT_NE(Breaches().find("1 left, the first at (2, 2)"), std::string::npos) << Breaches();
  host.suites.ClearBreaches();
}

// References live at once (more than the host first makes room for) each keep their own
// vertex; once all are released their numbers are refused as released, and a number not
// yet handed out as unknown, while new references go on counting.
TEST_F(DocumentSuitesTest, ManyLiveReferencesKeepTheirVerticesAndTheirNumbers) {
  MeshSpec(6, 5).Add(doc);
  auto mesh = Hold<HostMeshSuite>(kHostMeshSuiteName, kHostMeshSuiteVersion);
  auto vertex = Hold<HostMeshVertexSuite>(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  const HostArtRef art = simhost::DocumentHost::ArtRef(0);
  std::vector<HostMeshVertexRef> refs;
  // 7 × 6 = 42 references, asked for in the same i-major order the mesh stores its vertices.
  for (int32_t i = 0; i <= 6; ++i) {
    for (int32_t j = 0; j <= 5; ++j) {
      refs.push_back(nullptr);
      ASSERT_EQ(mesh->GetVertex(art, i, j, &refs.back()), kHostNoErr);
    }
  }
  EXPECT_EQ(host.document.LiveVertexReferences(), refs.size());
  for (size_t n = 0; n < refs.size(); ++n) {
    HostRealPoint p{};
    ASSERT_EQ(vertex->GetPoint(refs[n], &p), kHostNoErr);
    const HostRealPoint& anchor = doc.art[0].mesh.vertices[n].anchor;
    EXPECT_TRUE(p.h == anchor.h && p.v == anchor.v) << n;
  }
  // Reference 40 is released before the rest, so releases out of order are exercised too.
  ASSERT_EQ(vertex->Release(refs[40]), kHostNoErr);
  for (size_t n = 0; n < refs.size(); ++n) {
    if (n != 40) {
      ASSERT_EQ(vertex->Release(refs[n]), kHostNoErr);
    }
  }
  HostMeshVertexRef next = nullptr;
  ASSERT_EQ(mesh->GetVertex(art, 6, 5, &next), kHostNoErr);
  const uintptr_t last = reinterpret_cast<uintptr_t>(refs.back());
  // Reference numbers keep counting after every release: the next one is last + 1, never a reused
  // number.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(next), last + 1);
  HostRealPoint p{};
  // refs[3] was handed out and released, while last + 2 was never handed out, so the two are
  // refused with different breaches.
  EXPECT_EQ(vertex->GetPoint(refs[3], &p), kHostBadParameterErr);
  EXPECT_EQ(vertex->GetPoint(reinterpret_cast<HostMeshVertexRef>(last + 2), &p),
            kHostBadParameterErr);
  EXPECT_EQ(vertex->GetPoint(next, &p), kHostNoErr);
  EXPECT_EQ(p.h, doc.art[0].mesh.At(6, 5).anchor.h);
  EXPECT_EQ(vertex->Release(next), kHostNoErr);
  // A second release of the same reference is refused and recorded as use after release.
  EXPECT_EQ(vertex->Release(next), kHostBadParameterErr);
  EXPECT_EQ(Breaches(), "vertex reference used after release: GetPoint with reference " +
                            std::to_string(reinterpret_cast<uintptr_t>(refs[3])) +
                            "\nunknown vertex reference: GetPoint with " +
                            std::to_string(last + 2) +
                            "\nvertex reference used after release: Release with reference " +
                            std::to_string(last + 1) + "\n");
  EXPECT_EQ(host.document.LiveVertexReferences(), 0u);
}

// A reference finds its own vertex in a mesh that is neither the first art nor square,
// reads and writes only that vertex, and is refused once released or once its art is
// gone or is no longer a mesh.
TEST_F(DocumentSuitesTest, AVertexReferenceReachesItsOwnVertexWhileItsArtIsThere) {
  // Art 0 is not a mesh, so the meshes sit at indices 1 and 2 and their references must not assume
  // index 0.
  simhost::AddOtherArt(doc, {0, 10, 10, 0});
  MeshSpec(3, 2).Over({0, 30, 20, 0}).Add(doc);
  MeshSpec(2, 4).Over({50, 90, 70, 10}).Add(doc);
  auto mesh = Hold<HostMeshSuite>(kHostMeshSuiteName, kHostMeshSuiteVersion);
  auto vertex = Hold<HostMeshVertexSuite>(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  for (size_t art : {size_t(1), size_t(2)}) {
    const simhost::Mesh& m = doc.art[art].mesh;
    for (int32_t i = 0; i <= m.ni; ++i) {
      for (int32_t j = 0; j <= m.nj; ++j) {
        HostMeshVertexRef v = nullptr;
        ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(art), i, j, &v), kHostNoErr);
        HostRealPoint anchor{}, tangent{};
        HostColor color{};
        EXPECT_EQ(vertex->GetPoint(v, &anchor), kHostNoErr);
        EXPECT_EQ(vertex->GetTangent(v, simhost::kSegJPlus, &tangent), kHostNoErr);
        EXPECT_EQ(vertex->GetColor(v, &color), kHostNoErr);
        const simhost::MeshVertex& at = m.At(i, j);
        EXPECT_TRUE(anchor.h == at.anchor.h && anchor.v == at.anchor.v) << art << " " << i << j;
        EXPECT_TRUE(tangent.h == at.tangent[simhost::kSegJPlus].h &&
                    tangent.v == at.tangent[simhost::kSegJPlus].v);
        EXPECT_EQ(std::memcmp(&color, &at.color, sizeof color), 0);
        // A vertex is on the boundary exactly when i or j is at either end of its range.
        EXPECT_EQ(vertex->IsOnBoundary(v) != 0, i == 0 || i == m.ni || j == 0 || j == m.nj);
        EXPECT_EQ(vertex->Release(v), kHostNoErr);
      }
    }
  }
  HostMeshVertexRef v = nullptr;
  ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(2), 1, 3, &v), kHostNoErr);
  const std::vector<simhost::MeshVertex> before = doc.art[2].mesh.vertices;
  const HostRealPoint to{60, 80}, control{61, 82};
  const HostColor gray = simhost::Gray(0.25f);
  ASSERT_EQ(vertex->SetPoint(v, &to), kHostNoErr);
  ASSERT_EQ(vertex->SetTangent(v, simhost::kSegIMinus, &control), kHostNoErr);
  ASSERT_EQ(vertex->SetColor(v, &gray), kHostNoErr);
  ASSERT_EQ(vertex->SetSmooth(v, simhost::kSegIMinus, 1), kHostNoErr);
  for (int32_t i = 0; i <= 2; ++i) {
    for (int32_t j = 0; j <= 4; ++j) {
      const simhost::MeshVertex& now = doc.art[2].mesh.At(i, j);
      // The 2 by 4 mesh stores 5 vertices per i, so (i, j) is at i · 5 + j.
      const simhost::MeshVertex& was = before[size_t(i) * 5 + size_t(j)];
      const bool same = std::memcmp(&now.anchor, &was.anchor, sizeof now.anchor) == 0 &&
                        std::memcmp(&now.tangent, &was.tangent, sizeof now.tangent) == 0 &&
                        std::memcmp(&now.color, &was.color, sizeof now.color) == 0 &&
                        now.smooth == was.smooth;
      // Only vertex (1, 3) may differ from the snapshot.
      EXPECT_EQ(same, !(i == 1 && j == 3)) << i << ", " << j;
    }
  }
  EXPECT_EQ(doc.art[2].mesh.At(1, 3).anchor.h, 60);
  EXPECT_EQ(doc.art[2].mesh.At(1, 3).tangent[simhost::kSegIMinus].v, 82);
  EXPECT_EQ(doc.art[2].mesh.At(1, 3).color.c[0].value, 0.25f);
  EXPECT_TRUE(doc.art[2].mesh.At(1, 3).smooth[simhost::kSegIMinus]);
  EXPECT_EQ(Breaches(), "");

  HostRealPoint p{};
  doc.art[2].type = kHostArtTypeOther;  // no longer a mesh
  // Once the art is no longer a mesh, the reference is refused. Restoring the type makes the same
  // reference work again, with no breach.
  EXPECT_EQ(vertex->GetPoint(v, &p), kHostBadParameterErr);
  doc.art[2].type = kHostArtTypeMesh;
  EXPECT_EQ(vertex->GetPoint(v, &p), kHostNoErr);
  // Removing art 2 leaves the reference pointing at art that no longer exists.
  doc.art.pop_back();  // gone
  EXPECT_EQ(vertex->SetPoint(v, &to), kHostBadParameterErr);
  EXPECT_EQ(vertex->Release(v), kHostBadParameterErr);
  EXPECT_EQ(Breaches(),
            "vertex of vanished art: GetPoint\nvertex of vanished art: SetPoint\n"
            "vertex of vanished art: Release\n");
  host.suites.ClearBreaches();
  // The refused Release left the reference counted as live, so the check after the message has one
  // left to report.
  EXPECT_EQ(host.document.LiveVertexReferences(), 1u);
  host.document.CheckAfterMessage();
  host.suites.ClearBreaches();
}

// A point stored as an anchor or a tangent must be finite in both coordinates: anything
// else is refused as a breach and changes nothing; every finite value is stored, the
// largest, the smallest and the zeros of either sign included.
TEST_F(DocumentSuitesTest, PointStoresRefuseWhatIsNotFinite) {
  MeshSpec(1, 1).Add(doc);
  auto mesh = Hold<HostMeshSuite>(kHostMeshSuiteName, kHostMeshSuiteVersion);
  auto vertex = Hold<HostMeshVertexSuite>(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  HostMeshVertexRef v = nullptr;
  // In a 1 by 1 mesh, vertex (1, 0) is a corner.
  ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(0), 1, 0, &v), kHostNoErr);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float notFinite[] = {kInf, -kInf, nan, -nan};
  const float finite[] = {0.0f,
                          -0.0f,
                          kMax,
                          -kMax,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          -1.5f};
  using Store = std::function<HostErr(const HostRealPoint&)>;
  const std::pair<const char*, Store> stores[] = {
      {"SetPoint", [&](const HostRealPoint& p) { return vertex->SetPoint(v, &p); }},
      {"SetTangent",
       [&](const HostRealPoint& p) { return vertex->SetTangent(v, simhost::kSegJPlus, &p); }},
  };
  for (const auto& [name, store] : stores) {
    for (float bad : notFinite) {
      // A bad value is tried in each coordinate in turn, the other coordinate set to a finite 1.
      for (const HostRealPoint p : {HostRealPoint{bad, 1}, HostRealPoint{1, bad}}) {
        const std::vector<simhost::MeshVertex> before = doc.art[0].mesh.vertices;
        EXPECT_EQ(store(p), kHostBadParameterErr) << name << " " << p.h << ", " << p.v;
        EXPECT_TRUE(quibtest::SameVertices(doc.art[0].mesh.vertices, before));
        // Each refusal records one breach named after the store that refused it, so the breaches
        // are cleared after each one.
        EXPECT_EQ(Breaches(), std::string("point not finite: ") + name + "\n");
        host.suites.ClearBreaches();
      }
    }
    for (float good : finite) {
      for (const HostRealPoint p : {HostRealPoint{good, 1}, HostRealPoint{1, good}}) {
        ASSERT_EQ(store(p), kHostNoErr) << name << " " << p.h << ", " << p.v;
        const simhost::MeshVertex& at = doc.art[0].mesh.At(1, 0);
        const HostRealPoint& stored =
            std::string(name) == "SetPoint" ? at.anchor : at.tangent[simhost::kSegJPlus];
        // Finite values are stored bit for bit, the sign of zero and denormals included.
        EXPECT_EQ(std::memcmp(&stored, &p, sizeof p), 0) << name;
      }
    }
  }
  EXPECT_EQ(Breaches(), "");
  EXPECT_EQ(vertex->Release(v), kHostNoErr);
}

// Every operation of the vertex suite refuses a released reference, changes nothing and
// records the breach under its own name.
TEST_F(DocumentSuitesTest, EveryVertexOperationRefusesAReleasedReference) {
  MeshSpec(2, 2).Add(doc);
  auto mesh = Hold<HostMeshSuite>(kHostMeshSuiteName, kHostMeshSuiteVersion);
  auto vertex = Hold<HostMeshVertexSuite>(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  HostRealPoint p{1, 2};
  HostColor color = simhost::Gray(0.5f);
  using Call = std::function<bool(HostMeshVertexRef)>;  // true: the call answered a refusal
  const std::pair<const char*, Call> calls[] = {
      {"Release", [&](HostMeshVertexRef v) { return vertex->Release(v) != kHostNoErr; }},
      {"GetColor", [&](HostMeshVertexRef v) { return vertex->GetColor(v, &color) != kHostNoErr; }},
      {"SetColor", [&](HostMeshVertexRef v) { return vertex->SetColor(v, &color) != kHostNoErr; }},
      {"GetPoint", [&](HostMeshVertexRef v) { return vertex->GetPoint(v, &p) != kHostNoErr; }},
      {"SetPoint", [&](HostMeshVertexRef v) { return vertex->SetPoint(v, &p) != kHostNoErr; }},
      {"GetSegmentIndex",
       [&](HostMeshVertexRef v) { return vertex->GetSegmentIndex(v, 0, 1) == -1; }},
      {"GetSegmentOpposite",
       [&](HostMeshVertexRef v) { return vertex->GetSegmentOpposite(v, 1) == -1; }},
      {"GetTangent",
       [&](HostMeshVertexRef v) { return vertex->GetTangent(v, 1, &p) != kHostNoErr; }},
      {"SetTangent",
       [&](HostMeshVertexRef v) { return vertex->SetTangent(v, 1, &p) != kHostNoErr; }},
      {"SetSmooth", [&](HostMeshVertexRef v) { return vertex->SetSmooth(v, 1, 1) != kHostNoErr; }},
      {"IsOnBoundary", [&](HostMeshVertexRef v) { return vertex->IsOnBoundary(v) == 0; }},
  };
  const simhost::Document before = doc;
  for (const auto& [name, call] : calls) {
    HostMeshVertexRef v = nullptr, other = nullptr;
    ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(0), 2, 1, &v), kHostNoErr);
    ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(0), 0, 0, &other), kHostNoErr);
    // Releasing v while other stays live checks the refusal while the host still holds live
    // references.
    ASSERT_EQ(vertex->Release(v), kHostNoErr);  // another stays live: the list is kept
    EXPECT_TRUE(call(v)) << name;
    EXPECT_EQ(Breaches(),
              std::string("vertex reference used after release: ") + name + " on vertex (2, 1)\n");
    host.suites.ClearBreaches();
    ASSERT_EQ(vertex->Release(other), kHostNoErr);
  }
  EXPECT_TRUE(quibtest::SameVertices(doc.art[0].mesh.vertices, before.art[0].mesh.vertices));
  // No refused call wrote the mesh or journalled anything.
  EXPECT_EQ(host.document.JournalSize(), 0u);
}

TEST_F(DocumentSuitesTest, SetColorRejectsWhatTheDocumentCannotHold) {
  MeshSpec(1, 1).Add(doc);
  auto mesh = Hold<HostMeshSuite>(kHostMeshSuiteName, kHostMeshSuiteVersion);
  auto vertex = Hold<HostMeshVertexSuite>(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  HostMeshVertexRef v = nullptr;
  ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(0), 0, 0, &v), kHostNoErr);
  // An infinite gray and a Custom colour with spot 3 are both expected to be refused.
  HostColor infinite = simhost::Gray(INFINITY), missingSpot = simhost::Custom(3, 0.5f);
  EXPECT_NE(vertex->SetColor(v, &infinite), kHostNoErr);
  EXPECT_NE(vertex->SetColor(v, &missingSpot), kHostNoErr);
  HostRealPoint nan{NAN, 0};
  EXPECT_NE(vertex->SetPoint(v, &nan), kHostNoErr);
  // After the refused stores, the vertex's colour is still 0.5 and nothing has been journalled.
  EXPECT_FLOAT_EQ(doc.art[0].mesh.At(0, 0).color.c[0].value, 0.5f);
  EXPECT_EQ(host.document.JournalSize(), 0u);
  vertex->Release(v);
  // The three refusals recorded breaches, which are cleared here.
  host.suites.ClearBreaches();
}

TEST_F(DocumentSuitesTest, MatchingArtFindsSelectedArtInDocumentOrder) {
  auto matching =
      Hold<HostMatchingArtSuite>(kHostMatchingArtSuiteName, kHostMatchingArtSuiteVersion);
  auto memory = Hold<HostMemorySuite>(kHostMemorySuiteName, kHostMemorySuiteVersion);
  const HostArtMatchSpec specs[2] = {{kHostArtTypeMesh, kHostArtSelected, kHostArtSelected},
                                     {kHostArtTypeOther, kHostArtSelected, kHostArtSelected}};
  HostMemHandle found = nullptr;
  int32_t count = -1;
  // With no art, success comes with a null handle and a count of 0.
  ASSERT_EQ(matching->GetMatchingArt(specs, 2, &found, &count), kHostNoErr);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(count, 0);

  MeshSpec(1, 1).Add(doc);
  // This mesh is not selected, so of the four arts only indices 0, 2 and 3 match.
  MeshSpec(1, 1).Selected(false).Add(doc);
  simhost::AddOtherArt(doc, {0, 1, 1, 0});
  MeshSpec(1, 1).Add(doc);
  ASSERT_EQ(matching->GetMatchingArt(specs, 2, &found, &count), kHostNoErr);
  ASSERT_EQ(count, 3);
  // The handle is dereferenced once to reach the array of art references, in document order.
  const HostArtRef* list = static_cast<const HostArtRef*>(*found);
  EXPECT_EQ(list[0], simhost::DocumentHost::ArtRef(0));
  EXPECT_EQ(list[1], simhost::DocumentHost::ArtRef(2));
  EXPECT_EQ(list[2], simhost::DocumentHost::ArtRef(3));
  // The handle is freed through the memory suite.
  EXPECT_EQ(memory->DisposeHandle(found), kHostNoErr);
}

}  // namespace
