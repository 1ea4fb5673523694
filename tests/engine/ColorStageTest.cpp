// The colour stage through PluginMain: colour operations, brightness, wrap and clamp
// for every colour kind, and the pattern weight of the colour modes.
#include <cmath>
#include <functional>

#include "EngineFixture.h"

namespace enginetest {
namespace {

using simhost::Custom;
using simhost::Gray;
using simhost::MeshSpec;
using simhost::Pattern;
using simhost::Process;
using simhost::Rgb;

// One recolouring case: the colour of a one-patch mesh before the run, the settings laid over
// neutral parameters, the draws the case scripts and the colour the visited vertex must end with.
struct ColorCase {
  const char* name;
  HostColor before;
  std::function<void(MeshParams&)> settings;
  std::vector<float> draws;  // after the run's two
  HostColor after;
};

// Googletest prints parameters through PrintTo, so a failing case is reported by its name instead
// of a byte dump of the struct and its std::function.
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

// Compares by colour kind. A custom colour must keep its reference in c[0] and match its tint in
// c[1]. Grey, process and RGB match all four values within 1e-6. Any other kind must come back
// byte for byte unchanged. The ASSERT on the kind returns only from this helper, not from the
// calling test.
void ExpectColor(const HostColor& actual, const HostColor& expected) {
  ASSERT_EQ(actual.kind, expected.kind);
  switch (expected.kind) {
    case kHostColorCustom:
      EXPECT_EQ(actual.c[0].ref, expected.c[0].ref) << "the custom colour reference is kept";
      EXPECT_NEAR(actual.c[1].value, expected.c[1].value, 1e-6);
      break;
    case kHostColorGray:
    case kHostColorProcess:
    case kHostColorRGB:
      // All four slots are compared even for grey and RGB, so the slots those kinds leave unused
      // must agree as well.
      for (int n = 0; n < 4; ++n) EXPECT_NEAR(actual.c[n].value, expected.c[n].value, 1e-6) << n;
      break;
    default:
      EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << "passed through untouched";
  }
}

// The engine fixture with one ColorCase as its parameter.
class ColorOperationTest : public EngineTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorOperationTest, RecolorsTheVisitedVertex) {
  const ColorCase& c = GetParam();
  // Every case gets this one custom colour in the document, whatever its own colour kind.
  doc().customColors.push_back({"Spot", 0.9f, 0.1f, 0.1f});
  MeshSpec(1, 1).Color(c.before).Add(doc());
  MeshParams p = NeutralParams();
  // Isolating node (0, 0) limits the run to that one vertex, so the opposite corner (1, 1) must
  // keep its starting colour.
  p.isolateNodeI = p.isolateNodeJ = 0;
  c.settings(p);
  // The run's own two draws come first and are scripted as zeros. The case's draws follow them in
  // order.
  std::vector<float> draws{0, 0};
  draws.insert(draws.end(), c.draws.begin(), c.draws.end());
  Draws(draws);

  ASSERT_EQ(Go(p), kHostNoErr);
  ExpectColor(vertex(0, 0, 0).color, c.after);
  ExpectColor(vertex(0, 1, 1).color, c.before);  // not visited
  // The count of draws taken must equal the script length, so a case that scripts nothing also
  // proves its operation drew nothing beyond the run's two.
  EXPECT_EQ(host().document.random.Draws(), draws.size());
  ExpectScriptSufficed();
}

// The float nearest one third, so averaged cases can name the exact stored value.
const float kThirdF = 0.333333343f;

// Worked cases: a grey of 0.2 tweaked by channel 45 becomes 0.2 + 0.45 = 0.65. RGB (0.3, 0.6, 0.9)
// averages to 0.6 in each channel. A custom tint of 0.3 tweaked by 20 becomes 0.5. Total random
// takes its black as a third of the fourth draw, 0.9 / 3 = 0.3.
INSTANTIATE_TEST_SUITE_P(
    Operations, ColorOperationTest,
    ::testing::Values(
        ColorCase{"TweakGrey", Gray(0.2f), [](MeshParams& p) { p.channel1 = 45; }, {}, Gray(0.65f)},
        ColorCase{"TweakRgbClamps",
                  Rgb(0.2f, 0.5f, 0.5f),
                  [](MeshParams& p) { p.channel1 = 255; },
                  {},
                  Rgb(1, 0.5f, 0.5f)},
        ColorCase{"TweakRgbWraps",
                  Rgb(0.2f, 0.5f, 0.5f),
                  [](MeshParams& p) {
                    // The same full tweak as the clamping case, but with wrap on the red comes
                    // back to its starting 0.2 instead of being held at 1.
                    p.channel1 = 255;
                    p.wrap = 1;
                  },
                  {},
                  Rgb(0.2f, 0.5f, 0.5f)},
        ColorCase{"ReverseWithoutWrapClears",
                  Process(0.1f, 0.2f, 0.3f, 0.4f),
                  [](MeshParams& p) { p.colorOperation = 1; },
                  {},
                  Process(0, 0, 0, 0)},
        ColorCase{"ReverseWithWrapInverts",
                  Process(0, 0.2f, 0.3f, 0.4f),
                  [](MeshParams& p) {
                    // With wrap the reverse gives the inverted components shown, while the zero
                    // cyan stays zero.
                    p.colorOperation = 1;
                    p.wrap = 1;
                  },
                  {},
                  Process(0, 0.8f, 0.7f, 0.6f)},
        ColorCase{"AverageProcessKeepsBlack",
                  Process(0.1f, 0.2f, 0.3f, 0.4f),
                  [](MeshParams& p) { p.colorOperation = 2; },
                  {},
                  Process(kThirdF, kThirdF, kThirdF, 0.4f)},
        ColorCase{"AverageRgb",
                  Rgb(0.3f, 0.6f, 0.9f),
                  [](MeshParams& p) { p.colorOperation = 2; },
                  {},
                  Rgb(0.6f, 0.6f, 0.6f)},
        ColorCase{"IgnoreOriginalAtHalfBrightness",
                  Process(0.1f, 0.2f, 0.3f, 0.4f),
                  [](MeshParams& p) {
                    // Every channel at 100 with brightness 50 gives 0.5 in each component,
                    // whatever the original colour was.
                    p.colorOperation = 6;
                    p.channel1 = p.channel2 = p.channel3 = p.channel4 = 100;
                    p.brightness = 50;
                  },
                  {},
                  Process(0.5f, 0.5f, 0.5f, 0.5f)},
        ColorCase{"TotalRandomBlackIsAThird",
                  Process(0.1f, 0.2f, 0.3f, 0.4f),
                  [](MeshParams& p) { p.colorOperation = 3; },
                  {0.9f, 0.6f, 0.3f, 0.9f},
                  Process(0.9f, 0.6f, 0.3f, 0.3f)},
        ColorCase{"RandomSwapWithNoWeight",
                  Process(0.1f, 0.2f, 0.3f, 0.4f),
                  [](MeshParams& p) {
                    // With no pattern weight at the visited vertex, the swap's four draws still
                    // leave every component at 1.
                    p.colorOperation = 4;
                    p.colorMode = 17;  // 0 where i = j
                  },
                  {0.3f, 0.6f, 0.2f, 0.8f},
                  Process(1, 1, 1, 1)},
        ColorCase{"RandomColorsScaleTheAmount",
                  Gray(0.2f),
                  [](MeshParams& p) {
                    // randomColors scales the 0.5 amount by the one scripted draw: 0.2 + 0.5 x 0.5
                    // = 0.45.
                    p.channel1 = 50;
                    p.randomColors = 1;
                  },
                  {0.5f},
                  Gray(0.45f)},
        ColorCase{"CustomColourChangesOnlyItsTint",
                  Custom(0, 0.3f),
                  [](MeshParams& p) { p.channel1 = 20; },
                  {},
                  Custom(0, 0.5f)},
        ColorCase{"OperationOutsideTheListClearsWithoutDrawing",
                  Rgb(0.3f, 0.6f, 0.9f),
                  [](MeshParams& p) {
                    // Operation 9 is outside the list and gives all zeros. Because no draws are
                    // scripted, the draw count check shows that neither randomColors nor
                    // brightness drew anything.
                    p.colorOperation = 9;
                    p.randomColors = 1;
                    p.brightness = -50;
                  },
                  {},
                  Rgb(0, 0, 0)},
        ColorCase{"PatternPassesThrough",
                  Pattern(7),
                  [](MeshParams& p) {
                    // A pattern colour passes through even a full tweak under total random, and
                    // uses no draws.
                    p.channel1 = 100;
                    p.colorOperation = 3;
                  },
                  {},
                  Pattern(7)}),
    CaseName());

// " Ignore original" with the whole amount in channel 1 makes the grey exactly the
// amount, so the wrap and clamp of every range can be read off one vertex.
class WrapTest : public EngineTest,
                 public ::testing::WithParamInterface<std::pair<float, float>> {};

// The starting grey of 0.5 does not matter here: ignore original with wrap sets the grey from the
// amount alone.
TEST_P(WrapTest, BringsTheValueBackByWholeNumbersThenClamps) {
  MeshSpec(1, 1).Color(Gray(0.5f)).Add(doc());
  MeshParams p = NeutralParams();
  p.isolateNodeI = p.isolateNodeJ = 0;
  p.colorOperation = 6;
  p.wrap = 1;
  // channel1 holds hundredths of the amount, so 2.5 becomes 250 and -0.25 becomes -25.
  p.channel1 = GetParam().first * 100;
  ASSERT_EQ(Go(p), kHostNoErr);
  // c[0] holds the grey value of a grey colour.
  EXPECT_NEAR(vertex(0, 0, 0).color.c[0].value, GetParam().second, 1e-5) << GetParam().first;
}

// Each pair gives the amount, then the grey. 2.5 drops by two to 0.5, and -0.25 rises by one to
// 0.75. 5.5 ends clamped at 1.0 and -4.5 at 0.0. Exact 1.0 and -1.0 land on 1 and 0.
INSTANTIATE_TEST_SUITE_P(Table, WrapTest,
                         ::testing::Values(std::pair{2.5f, 0.5f}, std::pair{-0.25f, 0.75f},
                                           std::pair{-2.5f, 0.5f}, std::pair{5.5f, 1.0f},
                                           std::pair{4.5f, 0.5f}, std::pair{-3.5f, 0.5f},
                                           std::pair{1.0f, 1.0f}, std::pair{-1.0f, 0.0f},
                                           std::pair{-4.5f, 0.0f}));

// Two identical one-by-four meshes are built, and only the i = 0 line of each is visited.
TEST_F(EngineTest, AccumulateGrowsAlongALineAndRestartsWithEachObject) {
  for (int n = 0; n < 2; ++n) {
    // One by four patches give 2 x 5 = 10 vertices, one grey for each.
    MeshSpec(1, 4).Grays({0.9f, 0.1f, 0.5f, 0.0f, 0.7f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}).Add(doc());
  }
  MeshParams p = NeutralParams();
  p.colorOperation = 5;
  p.channel1 = 30;
  p.isolateNodeI = 0;
  ASSERT_EQ(Go(p), kHostNoErr);
  // With channel 30 the visited greys read 0.3, 0.6 and 0.9, then stay at 1.0. The second object
  // starts again at 0.3, so nothing carries from one object to the next.
  const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
  for (size_t object = 0; object < 2; ++object) {
    for (int32_t j = 0; j <= 4; ++j) {
      EXPECT_NEAR(vertex(object, 0, j).color.c[0].value, expected[j], 1e-6)
          << "object " << object << " j " << j;
    }
  }
}

// The colour stage's pattern weight p, read off the displacement of point mode 9
// (" Shift based on nodes", dx = jitterX x p) on one visited vertex.
struct WeightCase {
  // The colour mode, the patch counts along i and j, the mesh bounds, the one visited vertex, and
  // the weight expected as that vertex's x displacement.
  const char* name;
  int32_t mode;
  int32_t ni, nj;
  HostRealRect bounds;
  int32_t i, j;
  std::vector<float> draws;  // after the run's two
  double weight;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class ColorModeTest : public EngineTest, public ::testing::WithParamInterface<WeightCase> {};

// Point mode 9 with jitterX 1 moves the visited vertex across by exactly the weight. Its vertical
// position must not change.
TEST_P(ColorModeTest, GivesTheWeight) {
  const WeightCase& c = GetParam();
  MeshSpec(c.ni, c.nj).Over(c.bounds).Add(doc());
  const HostRealPoint before = vertex(0, c.i, c.j).anchor;
  MeshParams p = NeutralParams();
  p.colorMode = c.mode;
  p.pointMode = 9;
  p.jitterX = 1;
  p.isolateNodeI = c.i;
  p.isolateNodeJ = c.j;
  std::vector<float> draws{0, 0};
  draws.insert(draws.end(), c.draws.begin(), c.draws.end());
  Draws(draws);

  ASSERT_EQ(Go(p), kHostNoErr);
  // Both values are widened to double before subtracting, so the difference keeps its precision
  // for weights near 1e4.
  const double dx = double(vertex(0, c.i, c.j).anchor.h) - before.h;
  EXPECT_TRUE(std::isfinite(dx));
  // The tolerance grows with the weight's size, so the large origin-centred case is held to
  // relative rather than absolute accuracy.
  EXPECT_NEAR(dx, c.weight, 1e-4 * std::max(1.0, std::fabs(c.weight)));
  EXPECT_EQ(vertex(0, c.i, c.j).anchor.v, before.v);
  ExpectScriptSufficed();
}

// A 200-unit square with one corner at the origin, and a square of the same size centred on the
// origin.
constexpr HostRealRect kSquare{0, 200, 200, 0};
constexpr HostRealRect kAroundOrigin{-100, 100, 100, -100};

// Most weights are 0 or 1. Zero patch counts and a centre on the axis must give 0, never an
// infinity or a NaN. The far-out case expects 200 / 1100, and the inner case expects the corner
// distance hypot(100, 100) times 100.
INSTANTIATE_TEST_SUITE_P(
    Modes, ColorModeTest,
    ::testing::Values(
        WeightCase{"AllPoints", 0, 2, 2, kSquare, 1, 1, {}, 1},
        WeightCase{"HorizontalLinesOddRow", 1, 2, 2, kSquare, 1, 1, {}, 0},
        WeightCase{"DiagonalsThroughNiMinusI", 10, 4, 4, kSquare, 1, 3, {}, 1},
        WeightCase{"DiagonalsOff", 10, 4, 4, kSquare, 1, 2, {}, 0},
        WeightCase{"CrossColumn", 29, 5, 4, kSquare, 2, 0, {}, 1},
        WeightCase{"CrossRow", 29, 5, 4, kSquare, 1, 2, {}, 1},
        WeightCase{"CrossElsewhere", 29, 5, 4, kSquare, 1, 1, {}, 0},
        WeightCase{"HorizontalInfluencedRight", 5, 2, 2, {100, 300, 300, 100}, 2, 0, {}, 1},
        WeightCase{"HorizontalInfluencedLeft", 5, 2, 2, {100, 300, 300, 100}, 0, 0, {}, 0},
        WeightCase{"HorizontalInfluencedFarOut",
                   5,
                   2,
                   2,
                   {1000, 300, 1200, 100},
                   2,
                   0,
                   {},
                   200.0 / 1100.0},
        WeightCase{"VerticalInfluencedTop", 6, 2, 2, {100, 300, 300, 100}, 0, 2, {}, 1},
        WeightCase{"InnerCentredOnTheOrigin",
                   11,
                   2,
                   2,
                   kAroundOrigin,
                   0,
                   0,
                   {},
                   std::hypot(100.0, 100.0) * 100},
        WeightCase{"RandomJitterDown", 13, 2, 2, kSquare, 1, 1, {0.7f, 0.4f}, 0.8},
        WeightCase{"RandomJitterAtOneHalf", 13, 2, 2, kSquare, 1, 1, {0.5f, 0.4f}, 1.2},
        WeightCase{"Grid3", 20, 4, 4, kSquare, 2, 1, {}, 1},
        WeightCase{"Grid3Off", 20, 4, 4, kSquare, 2, 0, {}, 0},
        WeightCase{"Grad1", 21, 2, 4, kSquare, 0, 4, {}, 2},
        WeightCase{"Grad6", 26, 8, 8, kSquare, 7, 0, {}, 3},
        WeightCase{"Grad7", 27, 8, 8, kSquare, 7, 4, {}, 2},
        WeightCase{"OutsideTheListCarriesTheStartWeight", -1, 2, 2, kSquare, 1, 1, {}, 1},
        // A zero divisor gives no weight, never an infinite one.
        WeightCase{"HorizontalInfluencedCentreOnTheAxis", 5, 2, 2, kAroundOrigin, 2, 0, {}, 0},
        WeightCase{"VerticalInfluencedCentreOnTheAxis", 6, 2, 2, kAroundOrigin, 0, 2, {}, 0},
        WeightCase{"CylinderCentreOnTheAxis", 14, 2, 2, kAroundOrigin, 2, 0, {}, 0},
        WeightCase{"Grad1WithoutPatchesAlongI", 21, 0, 2, kSquare, 0, 1, {}, 0},
        WeightCase{"Grad2WithoutPatchesAlongJ", 22, 2, 0, kSquare, 1, 0, {}, 0},
        WeightCase{"Grad3OfASingleVertex", 23, 0, 0, kSquare, 0, 0, {}, 0},
        WeightCase{"Grad4WithoutPatchesAlongI", 24, 0, 2, kSquare, 0, 1, {}, 0},
        WeightCase{"Grad5WithoutPatchesAlongI", 25, 0, 2, kSquare, 0, 1, {}, 0}),
    CaseName());

// Weights along one line of constant i, read as the grey of " Ignore original" with the
// whole amount: the running j-product and the carried weight of the previous vertex.
struct LineCase {
  // A colour mode and j factor, with the weight expected at each vertex of the i = 0 line.
  const char* name;
  int32_t mode;
  float colorNodeFactorJ;
  std::vector<float> weights;  // j = 0, 1, ...
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class WeightAlongALineTest : public EngineTest, public ::testing::WithParamInterface<LineCase> {};

// One patch along i and as many along j as the weights list allows, so the line has exactly one
// vertex for each listed weight.
TEST_P(WeightAlongALineTest, FollowsTheProductsAndTheCarriedWeight) {
  const LineCase& c = GetParam();
  const int32_t nj = int32_t(c.weights.size()) - 1;
  MeshSpec(1, nj).Add(doc());
  MeshParams p = NeutralParams();
  p.colorMode = c.mode;
  p.colorNodeFactorJ = c.colorNodeFactorJ;
  // Ignore original with the whole amount makes each vertex's grey equal to its weight.
  p.colorOperation = 6;
  p.channel1 = 100;
  p.isolateNodeI = 0;
  ASSERT_EQ(Go(p), kHostNoErr);
  for (int32_t j = 0; j <= nj; ++j) {
    // EXPECT_FLOAT_EQ allows only a few units in the last place, so the products must come out as
    // these exact powers of two.
    EXPECT_FLOAT_EQ(vertex(0, 0, j).color.c[0].value, c.weights[size_t(j)]) << "j " << j;
  }
}

// A factor of 50 halves the running product at each step: all points gives 1, 0.5, 0.25, 0.125.
// The carried mode multiplies the previous vertex's weight by that product: 0.5 x 0.25 = 0.125,
// then 0.125 x 0.125 = 0.015625.
INSTANTIATE_TEST_SUITE_P(
    Lines, WeightAlongALineTest,
    ::testing::Values(LineCase{"Flow", 12, 100, {1, 0.5f, 0.5f, 1, 0.5f, 0.5f}},
                      LineCase{"FlowWithHalfFactor", 12, 50, {1, 0.25f, 0.0625f, 0.125f}},
                      LineCase{"CarriedWithHalfFactor", -1, 50, {1, 0.5f, 0.125f, 0.015625f}},
                      LineCase{"AllPointsWithHalfFactor", 0, 50, {1, 0.5f, 0.25f, 0.125f}}),
    CaseName());

}  // namespace
}  // namespace enginetest
