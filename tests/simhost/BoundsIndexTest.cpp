// The bounds the host keeps while a message runs: after any sequence of journalled
// changes they are the exact bounds of every edge, computed here edge by edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "simhost/DocumentBuilder.h"
#include "simhost/SimHost.h"

namespace {

using quibtest::HostFixture;
using simhost::MeshSpec;

// The union of the exact extents of every edge of a mesh.
HostRealRect EdgeByEdge(const simhost::Mesh& mesh) {
  HostRealRect all{0, 0, 0, 0};
  bool first = true;
  auto add = [&](const simhost::MeshVertex& from, int fromSlot, const simhost::MeshVertex& to,
                 int toSlot) {
    HostRealRect edge = simhost::BezierBounds(from.anchor, from.tangent[size_t(fromSlot)],
                                              to.tangent[size_t(toSlot)], to.anchor);
    if (first) {
      all = edge;
      first = false;
      return;
    }
    all.left = std::min(all.left, edge.left);
    all.bottom = std::min(all.bottom, edge.bottom);
    all.right = std::max(all.right, edge.right);
    all.top = std::max(all.top, edge.top);
  };
  for (int32_t i = 0; i <= mesh.ni; ++i) {
    for (int32_t j = 0; j <= mesh.nj; ++j) {
      if (i < mesh.ni)
        add(mesh.At(i, j), simhost::kSegIPlus, mesh.At(i + 1, j), simhost::kSegIMinus);
      if (j < mesh.nj)
        add(mesh.At(i, j), simhost::kSegJPlus, mesh.At(i, j + 1), simhost::kSegJMinus);
    }
  }
  return all;
}

std::string Rect(const HostRealRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

// Notes in `wrong` when the bounds the host keeps for art 0 are not the exact ones.
void CheckBounds(simhost::DocumentHost& document, const std::string& when,
                 std::vector<std::string>* wrong) {
  const HostRealRect kept = document.Bounds(0), exact = EdgeByEdge(document.doc.art[0].mesh);
  if (!(kept.left == exact.left && kept.top == exact.top && kept.right == exact.right &&
        kept.bottom == exact.bottom)) {
    wrong->push_back(when + ": kept " + Rect(kept) + ", exact " + Rect(exact));
  }
}

// Runs `changes` inside a message (the parameter dialog's first step), where the index
// is checked once and then kept current by the changes.
void InsideAMessage(simhost::SimHost& host, const std::function<void()>& changes) {
  host.dialogs.onStep = [&](const simhost::DialogRecord&, const simhost::StepRecord& done) {
    if (done.action == 0) changes();
  };
  host.dialogs.QueueScript("Quib_Mesh", {simhost::user::Move({10, 10}), simhost::user::Cancel()});
  host.Send(kCallerFilter, kSelectorGetParameters);
  host.dialogs.onStep = nullptr;
}

struct ChangeMix {
  const char* name;
  float near;  // moves within this distance of where a point is
  float far;   // some moves jump anywhere within this distance of the page
  // The bounds are asked for after every queryEvery-th change, so that moves, undo and
  // transforms also follow one another with no query between.
  int queryEvery = 1;
  float turn = 0;     // transforms turn by up to this many radians as well
  bool shift = true;  // transforms move (else they are the identity)
};

class BoundsInsideAMessage : public HostFixture, public ::testing::WithParamInterface<ChangeMix> {};

// Inside a message the index is checked once and then only kept current by the changes,
// so this exercises the incremental path: waiting moves inside the bounds, moves that
// grow them, moves of the edge that gave a side inward (the bounds shrink), undo, and
// transforms, on a mesh whose tangents bulge beyond the anchors.
TEST_P(BoundsInsideAMessage, AreTheExactBoundsAfterEveryChange) {
  const ChangeMix mix = GetParam();
  simhost::Document& doc = host().document.doc;
  MeshSpec(9, 7).Over({0, 400, 500, 0}).Selected(false).Add(doc);
  doc.art[0].mesh.At(4, 7).tangent[simhost::kSegIPlus].v = 520;  // a top edge bulges
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pickI(0, 9), pickJ(0, 7), pickSlot(0, 3), pickKind(0, 99);
  std::uniform_real_distribution<float> nearBy(-mix.near, mix.near), anywhere(-mix.far, mix.far);
  int checks = 0;
  host().dialogs.onStep = [&](const simhost::DialogRecord&, const simhost::StepRecord& done) {
    if (done.action != 0) return;
    simhost::DocumentHost& document = host().document;
    for (int step = 0; step < 3000; ++step) {
      simhost::VertexHandle at{0, pickI(rng), pickJ(rng)};
      simhost::MeshVertex& vertex = doc.art[0].mesh.At(at.i, at.j);
      int kind = pickKind(rng);
      int slot = pickSlot(rng);
      HostRealPoint from = kind < 45 ? vertex.anchor : vertex.tangent[size_t(slot)];
      HostRealPoint to = kind % 9 == 0 ? HostRealPoint{250 + anywhere(rng), 200 + anywhere(rng)}
                                       : HostRealPoint{from.h + nearBy(rng), from.v + nearBy(rng)};
      if (kind < 45) {
        document.ChangeAnchor(at, to);
      } else if (kind < 97) {
        document.ChangeTangent(at, slot, to);
      } else if (kind < 98) {
        const float dx = mix.shift ? nearBy(rng) : 0, dy = mix.shift ? nearBy(rng) : 0;
        if (mix.turn == 0) {
          document.Transform(0, HostRealMatrix{1, 0, 0, 1, dx, dy});
        } else {
          const float angle = mix.turn * nearBy(rng) / mix.near;
          document.Transform(0, HostRealMatrix{std::cos(angle), std::sin(angle), -std::sin(angle),
                                               std::cos(angle), dx, dy});
        }
      } else {
        document.UndoChanges();
      }
      if ((step + 1) % mix.queryEvery != 0) continue;
      HostRealRect kept = document.Bounds(0), exact = EdgeByEdge(doc.art[0].mesh);
      ASSERT_TRUE(kept.left == exact.left && kept.top == exact.top && kept.right == exact.right &&
                  kept.bottom == exact.bottom)
          << "after change " << step << " (kind " << kind << "): kept " << Rect(kept) << ", exact "
          << Rect(exact);
      ++checks;
    }
  };
  host().dialogs.QueueScript("Quib_Mesh", {simhost::user::Move({10, 10}), simhost::user::Cancel()});
  host().Send(kCallerFilter, kSelectorGetParameters);
  host().dialogs.onStep = nullptr;
  EXPECT_EQ(checks, 3000 / mix.queryEvery);
}

INSTANTIATE_TEST_SUITE_P(Mixes, BoundsInsideAMessage,
                         ::testing::Values(ChangeMix{"SmallMoves", 3, 300},
                                           ChangeMix{"LargeMoves", 60, 600},
                                           ChangeMix{"TinyMovesNearTheEdges", 0.01f, 260},
                                           ChangeMix{"FewQueriesAndTurns", 3, 300, 7, 0.5f},
                                           ChangeMix{"IdentityTransforms", 20, 300, 3, 0, false}),
                         [](const ::testing::TestParamInfo<ChangeMix>& mix) {
                           return std::string(mix.param.name);
                         });

// An undo that restores the vertices a transform replaced, with no query between, leaves
// an index that describes the mesh again; one built after the transform does not.
TEST_F(HostFixture, BoundsFollowAnUndoOfTransformsWithNoQueryBetween) {
  simhost::Document& doc = host().document.doc;
  MeshSpec(6, 5).Over({0, 300, 400, 0}).Selected(false).Add(doc);
  doc.art[0].mesh.At(2, 5).tangent[simhost::kSegIPlus].v = 380;
  const HostRealMatrix turn{0.6f, 0.8f, -0.8f, 0.6f, 40, -30};
  std::vector<std::string> wrong;
  simhost::DocumentHost& document = host().document;
  auto check = [&](const char* when) { CheckBounds(document, when, &wrong); };
  InsideAMessage(host(), [&] {
    check("first");
    document.ChangeAnchor({0, 6, 0}, {450, -20});  // grows the bounds
    document.ChangeAnchor({0, 3, 2}, {150, 140});
    document.Transform(0, turn);
    document.ChangeTangent({0, 1, 1}, simhost::kSegIPlus, {-500, 20});
    document.Transform(0, turn);
    document.UndoChanges();
    check("after an undo of two transforms");
    document.ChangeAnchor({0, 0, 0}, {-60, 10});
    document.ChangeAnchor({0, 6, 0}, {390, 5});  // the corner that grew goes back in
    check("after moves");
    document.Transform(0, turn);
    check("after a transform");  // built afresh
    document.ChangeAnchor({0, 2, 2}, {0, 0});
    document.UndoChanges();
    check("after an undo past a rebuild");
  });
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Moves chosen to reach the cases the index treats apart: a side given by a tangent's
// bulge (an exact leaf) while another side is found again, a side that grows and goes
// back in, two sides changed with no query between, and undo of a few moves (taken
// back one by one) and of many (the index is built afresh).
struct Step {
  // 'a' anchor, 't' tangent, 'u' undo; 'm' every anchor moved by `to` (as many moves as
  // the mesh has vertices), 'x' a transform moving the mesh by `to`, 'b' a new command
  // (the journal is dropped: what it held stays)
  char kind;
  int32_t i, j, slot;
  HostRealPoint to;
  bool query;  // ask for the bounds after this step
};
struct MoveCase {
  const char* name;
  std::vector<Step> steps;
};

void MoveEveryAnchor(simhost::DocumentHost& document, HostRealPoint by) {
  const simhost::Mesh& mesh = document.doc.art[0].mesh;
  for (int32_t i = 0; i <= mesh.ni; ++i) {
    for (int32_t j = 0; j <= mesh.nj; ++j) {
      const HostRealPoint at = mesh.At(i, j).anchor;
      document.ChangeAnchor({0, i, j}, {at.h + by.h, at.v + by.v});
    }
  }
}

class BoundsAfterChosenMoves : public HostFixture,
                               public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BoundsAfterChosenMoves, AreTheExactBounds) {
  simhost::Document& doc = host().document.doc;
  MeshSpec(4, 3).Over({0, 300, 400, 0}).Selected(false).Add(doc);
  doc.art[0].mesh.At(2, 3).tangent[simhost::kSegIPlus].v = 360;  // the top is a bulge
  std::vector<std::string> wrong;
  simhost::DocumentHost& document = host().document;
  auto check = [&](size_t step) {
    CheckBounds(document, "after step " + std::to_string(step), &wrong);
  };
  InsideAMessage(host(), [&] {
    check(0);
    for (size_t n = 0; n < GetParam().steps.size(); ++n) {
      const Step& step = GetParam().steps[n];
      const simhost::VertexHandle at{0, step.i, step.j};
      if (step.kind == 'a') document.ChangeAnchor(at, step.to);
      if (step.kind == 't') document.ChangeTangent(at, step.slot, step.to);
      if (step.kind == 'u') document.UndoChanges();
      if (step.kind == 'm') MoveEveryAnchor(document, step.to);
      if (step.kind == 'x') document.Transform(0, {1, 0, 0, 1, step.to.h, step.to.v});
      if (step.kind == 'b') document.BeginFilterCommand();
      if (step.query) check(n + 1);
    }
  });
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

constexpr int32_t kIPlus = simhost::kSegIPlus, kJMinus = simhost::kSegJMinus,
                  kJPlus = simhost::kSegJPlus;

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundsAfterChosenMoves,
    ::testing::Values(
        // The left side grows with a corner, goes back, then loses its holders one by one.
        MoveCase{"ASideOutAndBackIn",
                 {{'a', 0, 0, 0, {-50, 0}, true},
                  {'a', 0, 0, 0, {0, 0}, true},
                  {'a', 0, 0, 0, {20, 0}, true},
                  {'a', 0, 1, 0, {25, 100}, true},
                  {'a', 0, 2, 0, {30, 200}, true},
                  {'a', 0, 3, 0, {35, 300}, true},
                  {'a', 0, 1, 0, {-5, 100}, true}}},
        // The top comes from the bulge's exact extent while the bottom is found again.
        MoveCase{"TheBulgeKeepsTheTop",
                 {{'a', 1, 0, 0, {100, 40}, true},
                  {'a', 2, 0, 0, {200, 40}, true},
                  {'a', 0, 0, 0, {0, 40}, true},
                  {'a', 3, 0, 0, {300, 40}, true},
                  {'a', 4, 0, 0, {400, 40}, true},
                  {'t', 2, 3, kIPlus, {230, 330}, true},
                  {'t', 2, 3, kIPlus, {230, 420}, true},
                  {'t', 2, 3, kIPlus, {230, 280}, true}}},
        // A handle that gave the left side swings up: the left is found again, and so is
        // the top, which the box of its control points now passes and its curve does not.
        MoveCase{"AHandleLeavesOneSideForAnother",
                 {{'t', 0, 1, kJPlus, {-60, 150}, true},
                  {'t', 0, 1, kJPlus, {5, 400}, true},
                  {'t', 0, 1, kJPlus, {0, 133}, true}}},
        // One side goes in and another out, with no query between.
        MoveCase{"TwoSidesBetweenQueries",
                 {{'a', 4, 1, 0, {450, 100}, false},
                  {'a', 0, 1, 0, {10, 100}, false},
                  {'t', 1, 0, kJMinus, {100, -30}, true},
                  {'a', 4, 1, 0, {380, 100}, false},
                  {'t', 1, 0, kJMinus, {100, 10}, true}}},
        // The top goes in, and before the next query an inner handle swings out past the
        // left and another edge leaves the bottom: each of the three sides is found again.
        MoveCase{"ThreeSidesBetweenQueries",
                 {{'t', 2, 3, kIPlus, {230, 300}, false},
                  {'t', 1, 1, kJPlus, {-60, 150}, false},
                  {'a', 2, 0, 0, {200, 30}, true},
                  {'t', 1, 1, kJPlus, {100, 133}, false},
                  {'a', 2, 0, 0, {200, 0}, true}}},
        // An undo of many moves (at least half as many as the mesh has vertices): the
        // next query builds the index afresh.
        MoveCase{"UndoOfManyMoves",
                 {{'a', 1, 1, 0, {120, 90}, false},
                  {'a', 2, 1, 0, {210, 110}, false},
                  {'a', 3, 1, 0, {290, 95}, false},
                  {'a', 1, 2, 0, {95, 210}, false},
                  {'a', 2, 2, 0, {190, 190}, false},
                  {'a', 3, 2, 0, {305, 205}, false},
                  {'a', 4, 1, 0, {440, 100}, true},
                  {'t', 2, 3, kIPlus, {230, 300}, false},
                  {'a', 0, 2, 0, {20, 200}, false},
                  {'a', 2, 0, 0, {200, -15}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'a', 4, 3, 0, {430, 310}, true},
                  {'u', 0, 0, 0, {0, 0}, true}}},
        // A side held by two points that let go one after the other, with the edge that
        // joins them giving it: the first lets go (the other holds the side), then the
        // second (the side goes back in).
        MoveCase{"ASideHeldByTwoPointsLetGo",
                 {{'t', 2, 3, kIPlus, {230, 330}, false},
                  {'a', 4, 1, 0, {450, 100}, true},
                  {'a', 4, 2, 0, {450, 200}, true},
                  {'a', 4, 1, 0, {400, 100}, true},
                  {'a', 4, 2, 0, {400, 200}, true}}},
        // A few moves taken back one by one: the index follows the undo.
        MoveCase{"UndoOfAFewMoves",
                 {{'a', 2, 1, 0, {180, 120}, true},
                  {'a', 4, 3, 0, {430, 330}, true},
                  {'t', 2, 3, kIPlus, {230, 250}, true},
                  {'a', 0, 0, 0, {30, 30}, true},
                  {'a', 1, 1, 0, {-20, 90}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'a', 4, 0, 0, {380, 20}, true}}},
        // Previews one after another: each undo of a whole run gives the bounds of the
        // mesh as it was, also when a few moves were taken back one by one between, or
        // when the first undo came with no query before it.
        MoveCase{"RepeatedPreviews",
                 {{'m', 0, 0, 0, {40, 30}, false},
                  {'u', 0, 0, 0, {0, 0}, false},
                  {'m', 0, 0, 0, {-25, 10}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'m', 0, 0, 0, {15, -35}, true},
                  {'a', 4, 3, 0, {470, 330}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'a', 0, 0, 0, {-30, -10}, true},
                  {'t', 2, 3, kIPlus, {230, 250}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'m', 0, 0, 0, {0, 60}, true},
                  {'u', 0, 0, 0, {0, 0}, true}}},
        // A new command keeps what the dropped journal held: an undo after it goes back
        // to the mesh as the command began, not as the one before began.
        MoveCase{"UndoAcrossTwoCommands",
                 {{'m', 0, 0, 0, {20, 0}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'m', 0, 0, 0, {30, 0}, true},
                  {'b', 0, 0, 0, {0, 0}, false},
                  {'m', 0, 0, 0, {0, 20}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'m', 0, 0, 0, {-50, 5}, false},
                  {'u', 0, 0, 0, {0, 0}, true}}},
        // An inner handle within the bounds (its curve lower than its handle) swings out
        // and gives the top, then is taken back with a preview; once the bulge that gave
        // the top goes flat, the top is the highest curve, not that handle's box.
        MoveCase{"AnEdgeThatGaveASideUndone",
                 {{'t', 1, 2, kJPlus, {100, 320}, true},
                  {'b', 0, 0, 0, {0, 0}, false},
                  {'m', 0, 0, 0, {0, 0}, false},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'t', 1, 2, kJPlus, {100, 400}, true},
                  {'m', 0, 0, 0, {0, 0}, false},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'t', 2, 3, kIPlus, {230, 300}, true}}},
        // Transforms taken back with the moves around them, with and without a query
        // between, and after an undo of a few moves only.
        MoveCase{"TransformsUndone",
                 {{'m', 0, 0, 0, {10, 10}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'x', 0, 0, 0, {70, -20}, true},
                  {'m', 0, 0, 0, {5, 5}, false},
                  {'x', 0, 0, 0, {-15, 90}, false},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'x', 0, 0, 0, {-40, 0}, false},
                  {'a', 1, 1, 0, {-80, 90}, true},
                  {'u', 0, 0, 0, {0, 0}, true},
                  {'m', 0, 0, 0, {0, -30}, false},
                  {'u', 0, 0, 0, {0, 0}, true}}}),
    [](const ::testing::TestParamInfo<MoveCase>& c) { return std::string(c.param.name); });

// A transform that changes no bit is still journalled when it is not the identity, and
// a query after it finds the index still describes the mesh. An undo of many moves made
// after it leaves the index to be built afresh; taking the transform back must not
// count the index as describing the mesh again.
TEST_F(HostFixture, BoundsAfterAnUndoOfManyMovesPastATransformThatChangedNoBit) {
  simhost::Document& doc = host().document.doc;
  MeshSpec(3, 3).Over({10, 310, 310, 10}).Selected(false).Add(doc);  // no zero anywhere
  std::vector<std::string> wrong;
  simhost::DocumentHost& document = host().document;
  auto check = [&](const char* when) { CheckBounds(document, when, &wrong); };
  InsideAMessage(host(), [&] {
    check("first");
    document.Transform(0, HostRealMatrix{1, 0, 0, 1, 1e-30f, 0});  // every point stays
    check("after the transform");
    for (int32_t i = 0; i <= 3; ++i) {
      for (int32_t j = 0; j <= 3; ++j) {
        document.ChangeAnchor({0, i, j}, {float(20 + 90 * i), float(25 + 80 * j)});
      }
    }
    check("after the moves");
    document.UndoChanges();
    check("after the undo");
  });
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A mesh of one vertex has no edge: its bounds are that vertex wherever it moves.
TEST_F(HostFixture, BoundsOfAMeshOfOneVertexFollowItsMoves) {
  simhost::Document& doc = host().document.doc;
  MeshSpec(0, 0).Over({40, 60, 40, 60}).Selected(false).Add(doc);
  std::vector<std::string> kept;
  simhost::DocumentHost& document = host().document;
  InsideAMessage(host(), [&] {
    kept.push_back(Rect(document.Bounds(0)));
    document.ChangeAnchor({0, 0, 0}, {-5, 7});
    kept.push_back(Rect(document.Bounds(0)));
    document.ChangeAnchor({0, 0, 0}, {12, 3});
    kept.push_back(Rect(document.Bounds(0)));
    document.UndoChanges();
    kept.push_back(Rect(document.Bounds(0)));
  });
  EXPECT_EQ(kept, (std::vector<std::string>{Rect({40, 60, 40, 60}), Rect({-5, 7, -5, 7}),
                                            Rect({12, 3, 12, 3}), Rect({40, 60, 40, 60})}));
}

// A bounds query from outside any message sees a mesh edited directly since.
TEST_F(HostFixture, BoundsFollowADocumentEditedBetweenQueries) {
  simhost::Document& doc = host().document.doc;
  MeshSpec(3, 3).Over({0, 30, 30, 0}).Add(doc);
  EXPECT_EQ(host().document.Bounds(0).right, 30);
  doc.art[0].mesh.At(3, 1).anchor.h = 45;
  EXPECT_EQ(host().document.Bounds(0).right, 45);
  doc.art[0] = simhost::ArtObject{};
  MeshSpec(1, 1).Over({5, 6, 7, 2}).Add(doc);
  doc.art.erase(doc.art.begin());
  EXPECT_EQ(host().document.Bounds(0).left, 5);
}

// A mesh replaced between two messages by another of the same shape: what the host knew
// of the first one, during the first message, says nothing of the second, whether the
// second message asks for the bounds before its undo or not.
TEST_F(HostFixture, BoundsAfterAnUndoOfAMeshReplacedBetweenMessages) {
  simhost::Document& doc = host().document.doc;
  simhost::DocumentHost& document = host().document;
  std::vector<std::string> wrong;
  auto check = [&](const std::string& when) { CheckBounds(document, when, &wrong); };
  for (bool queryFirst : {true, false}) {
    const std::string round = queryFirst ? "asked first: " : "not asked first: ";
    doc.art.clear();
    MeshSpec(4, 3).Over({0, 300, 400, 0}).Selected(false).Add(doc);
    InsideAMessage(host(), [&] {
      check(round + "first message");
      MoveEveryAnchor(document, {30, 10});
      document.UndoChanges();
      check(round + "first message, after an undo");
      MoveEveryAnchor(document, {-20, 5});
      document.UndoChanges();
      check(round + "first message, after another undo");
    });
    doc.art.clear();
    MeshSpec(4, 3).Over({100, 700, 900, 200}).Selected(false).Add(doc);
    InsideAMessage(host(), [&] {
      if (queryFirst) check(round + "second message");
      MoveEveryAnchor(document, {10, 10});
      document.UndoChanges();
      check(round + "second message, after an undo");
    });
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
