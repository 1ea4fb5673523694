// The seven colour operations, brightness, wrap and clamp, for every colour kind.
#include <cmath>
#include <cstring>

#include "EngineStages.h"
#include "MeshParams.h"
#include "SuiteTable.h"

namespace {

enum : int32_t {
  kTweak = 0,
  kReverse = 1,
  kAverage = 2,
  kTotalRandom = 3,
  kRandomSwap = 4,
  kAccumulate = 5,
  kIgnoreOriginal = 6,
  kNoOperation = -1,  // a number outside the list
};

// Where a colour kind's channels lie: `count` fields from `first`. Process black, the
// fourth channel, is the one operations 3 and 4 scale by a third.
template <int32_t kKind>
struct Channels;
template <>
struct Channels<kHostColorGray> {
  static constexpr int first = 0, count = 1;
};
template <>
struct Channels<kHostColorProcess> {
  static constexpr int first = 0, count = 4;
};
template <>
struct Channels<kHostColorCustom> {
  static constexpr int first = 1, count = 1;  // the tint; c[0] is the reference
};
template <>
struct Channels<kHostColorRGB> {
  static constexpr int first = 0, count = 3;
};

// A colour field read as a real, whatever it holds (a custom colour's reference too).
float FieldValue(const HostColorField& field) {
  float value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

// Operation 2 makes the colour channels of process and RGB colours their mean; black
// keeps its own value. Grey and tint keep the value of the tweak.
template <int32_t kKind>
void Average(float w[4]) {
  if (kKind == kHostColorProcess) {
    float m = Single((double(w[3]) + w[2] + w[1] + w[0]) * kThird);
    w[0] = w[1] = w[2] = m;
  } else if (kKind == kHostColorRGB) {
    float m = Single((double(w[2]) + w[1] + w[0]) * kThird);
    w[0] = w[1] = w[2] = m;
  }
}

// The operation on the channels of one colour kind. Every channel's working value is
// formed (with its draws, in channel order) before any is stored: no operation reads a
// field another channel writes. Brightness, the wrap when asked and the clamp turn a
// working value into the field. An operation outside the list leaves the working values
// at 0 (scaled by brightness they are 0, -0 or NaN, all of which clamp to 0).
template <int32_t kOperation, bool kDrawFactor, bool kWrap, int32_t kKind>
void Recolor(HostColor* color, double pd, const ColorPlan& plan, const HostColorField previous[4]) {
  constexpr int first = Channels<kKind>::first, count = Channels<kKind>::count;
  const float* amount = plan.amount[kKind];
  float w[4];
#pragma GCC unroll 4
  for (int n = 0; n < count; ++n) {
    const int field = first + n;
    const bool black = kKind == kHostColorProcess && n == 3;
    // The factor of operations 0, 1, 2, 5 and 6: p, or with random colours a draw times
    // p, one for each channel.
    double factor = pd;
    if (kDrawFactor) factor = Draw() * pd;
    switch (kOperation) {
      case kTweak:
      case kAverage:  // the tweak, then the mean
        w[n] = Single(double(color->c[field].value) + factor * amount[n]);
        break;
      case kReverse:
        w[n] = Single(factor * amount[n] - color->c[field].value);
        break;
      case kTotalRandom: {
        double r = Draw();
        w[n] = Single(black ? r * pd * kThird : r * pd);
        break;
      }
      case kRandomSwap: {
        double r = Draw();
        w[n] = Single(black ? 1 - r * pd * kThird : 1 - r * pd);
        break;
      }
      case kAccumulate:
        w[n] = Single(double(FieldValue(previous[field])) + factor * amount[n]);
        break;
      case kIgnoreOriginal:
        w[n] = Single(factor * amount[n]);
        break;
      default:
        w[n] = 0;
        break;
    }
  }
  if (kOperation == kAverage) Average<kKind>(w);
#pragma GCC unroll 4
  for (int n = 0; n < count; ++n) {
    float x = Single(double(w[n]) * plan.brightness);
    if (kWrap) x = WrapChannel(x);
    color->c[first + n].value = ClampChannel(x);
  }
}

// One operation with its switches, for a colour of any kind. Pattern, gradient and none
// have no channels, and kinds outside the list are not touched: passed through.
template <int32_t kOperation, bool kDrawFactor, bool kWrap>
void Apply(HostColor* color, float p, const ColorPlan& plan, const HostColorField previous[4]) {
  const double pd = p;
  switch (color->kind) {
    case kHostColorGray:
      return Recolor<kOperation, kDrawFactor, kWrap, kHostColorGray>(color, pd, plan, previous);
    case kHostColorProcess:
      return Recolor<kOperation, kDrawFactor, kWrap, kHostColorProcess>(color, pd, plan, previous);
    case kHostColorCustom:
      return Recolor<kOperation, kDrawFactor, kWrap, kHostColorCustom>(color, pd, plan, previous);
    case kHostColorRGB:
      return Recolor<kOperation, kDrawFactor, kWrap, kHostColorRGB>(color, pd, plan, previous);
    default:
      return;
  }
}

template <int32_t kOperation, bool kDrawFactor>
ColorOperation WithWrap(bool wrap) {
  return wrap ? Apply<kOperation, kDrawFactor, true> : Apply<kOperation, kDrawFactor, false>;
}

// Operations 3 and 4 draw for themselves and one outside the list draws nothing: only
// the others have a factor to draw.
template <int32_t kOperation>
ColorOperation WithSwitches(bool drawFactor, bool wrap) {
  return drawFactor ? WithWrap<kOperation, true>(wrap) : WithWrap<kOperation, false>(wrap);
}

ColorOperation ChooseOperation(int32_t operation, bool drawFactor, bool wrap) {
  switch (operation) {
    case kTweak:
      return WithSwitches<kTweak>(drawFactor, wrap);
    case kReverse:
      return WithSwitches<kReverse>(drawFactor, wrap);
    case kAverage:
      return WithSwitches<kAverage>(drawFactor, wrap);
    case kTotalRandom:
      return WithWrap<kTotalRandom, false>(wrap);
    case kRandomSwap:
      return WithWrap<kRandomSwap, false>(wrap);
    case kAccumulate:
      return WithSwitches<kAccumulate>(drawFactor, wrap);
    case kIgnoreOriginal:
      return WithSwitches<kIgnoreOriginal>(drawFactor, wrap);
    default:
      return WithWrap<kNoOperation, false>(wrap);
  }
}

}  // namespace

ColorPlan PlanColorOperation(const MeshParams& r) {
  ColorPlan plan{};
  const int32_t operation = r.colorOperation;
  const bool drawFactor =
      r.randomColors && operation >= 0 && operation <= 6 && operation != 3 && operation != 4;
  plan.apply = ChooseOperation(operation, drawFactor, r.wrap != 0);
  plan.brightness = Percent(r.brightness);

  float* process = plan.amount[kHostColorProcess];
  process[0] = Percent(r.channel1);
  process[1] = Percent(r.channel2);
  process[2] = Percent(r.channel3);
  process[3] = Percent(r.channel4);
  float* rgb = plan.amount[kHostColorRGB];
  rgb[0] = Single(double(r.channel1) * kOver255);
  rgb[1] = Single(double(r.channel2) * kOver255);
  rgb[2] = Single(double(r.channel3) * kOver255);
  plan.amount[kHostColorGray][0] = Percent(r.channel1);
  plan.amount[kHostColorCustom][0] = Percent(r.channel1);  // the tint
  return plan;
}

float WrapChannel(float x) {
  if (x > 4) return Single(double(x) - 4);
  if (x > 3) return Single(double(x) - 3);
  if (x > 2) return Single(double(x) - 2);
  if (x > 1) return Single(double(x) - 1);
  if (x < -3) return Single(double(x) + 4);
  if (x < -2) return Single(double(x) + 3);
  if (x < -1) return Single(double(x) + 2);
  if (x < 0) return Single(double(x) + 1);
  return x;
}

float ClampChannel(float x) {
  if (!(x > 0)) return 0;  // 0 or below (-0 too), or not a number
  if (x > 1) return 1;
  return x;
}
