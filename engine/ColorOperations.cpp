// The seven colour operations, brightness, wrap and clamp, for every colour kind.
#include <cmath>
#include <cstring>

#include "EngineStages.h"
#include "MeshParams.h"
#include "SuiteTable.h"

namespace {

// A colour field read as a real, whatever it holds (a custom colour's reference too).
float FieldValue(const HostColorField& field) {
  float value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

// Operation 2 makes the colour channels of process and RGB colours their mean; black
// keeps its own value. Grey and tint keep the value of the tweak.
void Average(int32_t kind, float w[4]) {
  if (kind == kHostColorProcess) {
    float m = Single((double(w[3]) + w[2] + w[1] + w[0]) * kThird);
    w[0] = w[1] = w[2] = m;
  } else if (kind == kHostColorRGB) {
    float m = Single((double(w[2]) + w[1] + w[0]) * kThird);
    w[0] = w[1] = w[2] = m;
  }
}

}  // namespace

ColorPlan PlanColorOperation(const MeshParams& r) {
  ColorPlan plan{};
  plan.operation = r.colorOperation;
  plan.drawFactor = r.randomColors && plan.operation >= 0 && plan.operation <= 6 &&
                    plan.operation != 3 && plan.operation != 4;
  plan.wrap = r.wrap != 0;
  plan.brightness = Percent(r.brightness);

  ColorKindChannels& process = plan.kinds[kHostColorProcess];
  process.count = 4;
  const float processAmounts[4] = {Percent(r.channel1), Percent(r.channel2), Percent(r.channel3),
                                   Percent(r.channel4)};
  for (int n = 0; n < 4; ++n) process.channel[n] = {n, processAmounts[n], n == 3};

  ColorKindChannels& rgb = plan.kinds[kHostColorRGB];
  rgb.count = 3;
  const float rgbAmounts[3] = {Single(double(r.channel1) * kOver255),
                               Single(double(r.channel2) * kOver255),
                               Single(double(r.channel3) * kOver255)};
  for (int n = 0; n < 3; ++n) rgb.channel[n] = {n, rgbAmounts[n], false};

  plan.kinds[kHostColorGray].count = 1;
  plan.kinds[kHostColorGray].channel[0] = {0, Percent(r.channel1), false};
  plan.kinds[kHostColorCustom].count = 1;
  plan.kinds[kHostColorCustom].channel[0] = {1, Percent(r.channel1),
                                             false};  // the tint; c[0] is the reference
  return plan;  // pattern, gradient and none have no channels: passed through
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

// The working values live for one vertex only: every operation in the list writes all
// the channels of the kind before anything reads them, and one outside the list writes
// none, so they keep the 0 they start the run with (scaled by brightness they are 0, -0
// or NaN, all of which clamp to 0). Scaling the other kinds' values, as a run that keeps
// all nine would, changes nothing any vertex reads.
void ApplyColorOperation(HostColor* color, float p, const ColorPlan& plan,
                         const HostColorField previous[4]) {
  if (color->kind < 0 || color->kind >= kColorKinds) return;
  const ColorKindChannels& kind = plan.kinds[color->kind];
  const int count = kind.count;
  const ColorChannel* ch = kind.channel;
  const double pd = p;

  // The factor of operations 0, 1, 2, 5 and 6: p, or with random colours a draw times p,
  // one for each channel.
  auto factor = [&]() { return plan.drawFactor ? Draw() * pd : pd; };
  // Brightness, the wrap when asked and the clamp turn a working value into the field.
  auto store = [&](int n, float w) {
    float x = Single(double(w) * plan.brightness);
    if (plan.wrap) x = WrapChannel(x);
    color->c[ch[n].field].value = ClampChannel(x);
  };

  // The channel operation gives one working value per channel of the kind, in order.
  switch (plan.operation) {
    case 0:  // Color tweak
      for (int n = 0; n < count; ++n) {
        const double c = color->c[ch[n].field].value;
        store(n, Single(c + factor() * ch[n].amount));
      }
      break;
    case 1:  // Reverse
      for (int n = 0; n < count; ++n) {
        const double c = color->c[ch[n].field].value;
        store(n, Single(factor() * ch[n].amount - c));
      }
      break;
    case 2: {  // Average: the tweak, then the mean
      float w[4];
      for (int n = 0; n < count; ++n) {
        const double c = color->c[ch[n].field].value;
        w[n] = Single(c + factor() * ch[n].amount);
      }
      Average(color->kind, w);
      for (int n = 0; n < count; ++n) store(n, w[n]);
      break;
    }
    case 3:  // Total random
      for (int n = 0; n < count; ++n) {
        double r = Draw();
        store(n, Single(ch[n].black ? r * pd * kThird : r * pd));
      }
      break;
    case 4:  // Random swap
      for (int n = 0; n < count; ++n) {
        double r = Draw();
        store(n, Single(ch[n].black ? 1 - r * pd * kThird : 1 - r * pd));
      }
      break;
    case 5:  // Accumulate
      for (int n = 0; n < count; ++n) {
        const double c = FieldValue(previous[ch[n].field]);
        store(n, Single(c + factor() * ch[n].amount));
      }
      break;
    case 6:  // Ignore original
      for (int n = 0; n < count; ++n) store(n, Single(factor() * ch[n].amount));
      break;
    default:  // no such operation: the working values stay 0
      for (int n = 0; n < count; ++n) store(n, 0);
      break;
  }
}
