// The simulated dialog manager on its own: templates, item values and limits, scripted
// users, tracking and the checks it makes on the module's references.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "simhost/SimHost.h"

namespace {

using namespace simhost;

// The suites as a module would hold them, and the init procedure's body for a test.
const DlgDialogSuite* gDialog = nullptr;
const DlgItemSuite* gItem = nullptr;
const DlgTrackerSuite* gTracker = nullptr;
// Each test sets this before Run, and TearDown clears it, so one test's init body never runs in
// the next test.
std::function<void(DlgDialogRef)> gInit;

// Modal takes a plain function, which cannot capture, so it gets this one and this one forwards to
// gInit. With no gInit set it does nothing and still reports success.
HostErr HOSTAPI RunInit(DlgDialogRef dialog) {
  if (gInit) gInit(dialog);
  return kHostNoErr;
}

// SetUp registers template 500: a default OK button with id 1 and a static label. It then acquires
// the three suites into the globals, so the captureless callbacks in the tests can reach them.
class DialogManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DialogTemplate box;
    box.resourceId = 500;
    box.caption = "Box";
    box.width = 100;
    box.height = 80;
    DialogItemTemplate ok;
    ok.id = 1;
    ok.kind = "button";
    ok.style = 1;  // default push button
    ok.text = "OK";
    ok.x = 10, ok.y = 50, ok.width = 40, ok.height = 14;
    DialogItemTemplate label;
    // The first test expects this item to read back as id -1.
    label.id = 65535;
    label.kind = "static";
    label.text = "Message";
    box.items = {ok, label};
    // Modal finds templates by resource id, so Run's 500 gets this template and the
    // missing-template test's 999 gets none.
    host_.module.resources.dialogs[500] = box;
    gDialog =
        static_cast<const DlgDialogSuite*>(Acquire(kDlgDialogSuiteName, kDlgDialogSuiteVersion));
    gItem = static_cast<const DlgItemSuite*>(Acquire(kDlgItemSuiteName, kDlgItemSuiteVersion));
    gTracker =
        static_cast<const DlgTrackerSuite*>(Acquire(kDlgTrackerSuiteName, kDlgTrackerSuiteVersion));
  }
  void TearDown() override { gInit = nullptr; }

  // The check is a non-fatal EXPECT, so a failed acquire is reported under the suite's name and
  // returns null instead of stopping SetUp.
  const void* Acquire(const char* name, int32_t version) {
    const void* suite = nullptr;
    EXPECT_EQ(host_.suites.Acquire(name, version, &suite), kHostNoErr) << name;
    return suite;
  }

  // The script is queued under "box", the same name Modal is given, so this dialog takes it. With
  // scripted false nothing is queued and the dialog runs without a script. In these tests Modal
  // returns 1 on accept and kClosedByWindow when the dialog is shut any other way.
  int32_t Run(std::vector<DialogAction> actions, bool scripted = true) {
    if (scripted) host_.dialogs.QueueScript("box", std::move(actions));
    return gDialog->Modal(nullptr, "box", 500, 0, RunInit, nullptr);
  }
  // Only the kinds, in the order recorded, so tests can compare against fixed lists without the
  // details.
  std::vector<std::string> BreachKinds() {
    std::vector<std::string> kinds;
    for (const Breach& breach : host_.suites.Breaches()) kinds.push_back(breach.kind);
    return kinds;
  }

  SimHost host_;
};

TEST_F(DialogManagerTest, UnscriptedDialogIsAcceptedWithItsTemplateItems) {
  // With neither a script nor a live user, the dialog is accepted and Modal returns 1.
  EXPECT_EQ(Run({}, false), 1);
  const DialogRecord& shown = host_.dialogs.Shown().back();
  EXPECT_FALSE(shown.scripted);
  EXPECT_EQ(shown.caption, "Box");
  ASSERT_EQ(shown.items.size(), 2u);
  EXPECT_EQ(shown.items[0].kind, kDlgTextPushButtonType);
  EXPECT_EQ(shown.items[1].kind, kDlgTextStaticType);
  EXPECT_EQ(shown.items[1].id, -1);
  EXPECT_EQ(shown.items[1].text, "Message");
  // The button's x of 10 is expected at a left of 15 pixels.
  EXPECT_EQ(shown.items[0].bounds.left, 15) << "dialog units become pixels";
  EXPECT_TRUE(BreachKinds().empty());
}

TEST_F(DialogManagerTest, SpinEditLimitsAndFormatsItsValue) {
  struct Case {
    const char* how;
    std::function<void(DlgItemRef)> set;
    double value;
    const char* text;
  };
  // The limits are -400 to 400 with precision 2. So 12.345 stays and shows as "12.35", 900 clamps
  // to 400, the int -900 clamps to -400, the text "-7.5" reads as -7.5, and "abc" gives 0.
  const std::vector<Case> cases = {
      {"within", [](DlgItemRef i) { gItem->SetFloatValue(i, 12.345f); }, 12.345f, "12.35"},
      {"above", [](DlgItemRef i) { gItem->SetFloatValue(i, 900); }, 400, "400.00"},
      {"below", [](DlgItemRef i) { gItem->SetIntValue(i, -900); }, -400, "-400.00"},
      {"text", [](DlgItemRef i) { gItem->SetText(i, "-7.5"); }, -7.5, "-7.50"},
      {"not a number", [](DlgItemRef i) { gItem->SetText(i, "abc"); }, 0, "0.00"},
  };
  for (const Case& c : cases) {
    // Captures c by reference and is replaced on each pass before Run, so it always builds the
    // current case.
    gInit = [&](DlgDialogRef dialog) {
      HostIntRect bounds{0, 0, 60, 20};
      DlgItemRef item = gDialog->CreateItem(dialog, 4, kDlgSpinEditType, &bounds, nullptr, nullptr);
      gItem->SetMinFloatValue(item, -400);
      gItem->SetMaxFloatValue(item, 400);
      gItem->SetPrecision(item, 2);
      // The value is set after the limits and precision, so they clamp and format it.
      c.set(item);
    };
    Run({DialogAction{ActionKind::kAccept}});
    // Item gives null when no item 4 was recorded, so the pointer is asserted before it is read.
    const ItemRecord* item = host_.dialogs.Shown().back().Item(4);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(float(item->value), float(c.value)) << c.how;
    EXPECT_EQ(item->text, c.text) << c.how;
  }
}

TEST_F(DialogManagerTest, UserCannotReachHiddenOrDisabledItems) {
  gInit = [](DlgDialogRef dialog) {
    HostIntRect bounds{0, 0, 60, 20};
    DlgItemRef hidden =
        gDialog->CreateItem(dialog, 7, kDlgTextCheckBoxType, &bounds, nullptr, nullptr);
    gItem->Show(hidden, 0);
    gItem->Enable(gDialog->GetItem(dialog, 1), 0);
  };
  // All three actions are ignored, the Accept included. The script ends with the dialog still
  // open, which shuts it as its close box does.
  EXPECT_EQ(Run({user::Check(7, true), user::Accept(), user::Check(9, true)}), kClosedByWindow);
  const DialogRecord& shown = host_.dialogs.Shown().back();
  EXPECT_EQ(shown.IgnoredActions(),
            (std::vector<std::string>{"item 7 is hidden", "item 1 is disabled", "no item 9"}));
  EXPECT_TRUE(shown.scriptEndedOpen);
  // The ignored Check leaves the hidden box unticked.
  EXPECT_EQ(shown.Item(7)->value, 0);
}

TEST_F(DialogManagerTest, OnlyAUsersClickTogglesACheckBox) {
  gInit = [](DlgDialogRef dialog) {
    HostIntRect bounds{0, 0, 60, 20};
    DlgItemRef box =
        gDialog->CreateItem(dialog, 7, kDlgTextCheckBoxType, &bounds, nullptr, nullptr);
    // The proc only forwards to DefaultNotify. The test shows that a scripted click ticks the box,
    // while the SendNotify below does not.
    gItem->SetNotifyProc(box, [](DlgItemRef item, DlgNotifierRef notifier) {
      gItem->DefaultNotify(item, notifier);
    });
    gItem->SendNotify(box, kDlgUserChangedNotifier);  // from code: no toggle
  };
  // items.back() is box 7, because it was created after the two template items.
  host_.dialogs.onStep = [](const DialogRecord&, const StepRecord& step) {
    EXPECT_EQ(step.items.back().value, 1) << "the click ticked the box";
  };
  EXPECT_EQ(Run({user::Check(7, true), user::Accept()}), 1);
  EXPECT_EQ(host_.dialogs.Shown().back().Item(7)->value, 1);
}

TEST_F(DialogManagerTest, TrackerAnswersForTheEventInProgress) {
  // These are static so that the captureless track proc, which must convert to a plain function
  // pointer, can write them.
  static HostIntPoint seen{0, 0};
  static uint32_t modifiers = 0;
  gInit = [](DlgDialogRef dialog) {
    HostIntRect bounds{0, 0, 20, 20};
    DlgItemRef pad =
        gDialog->CreateItem(dialog, 150, kDlgPicturePushButtonType, &bounds, nullptr, nullptr);
    gItem->SetTrackProc(pad, [](DlgItemRef, DlgTrackerRef) -> int32_t {
      gTracker->GetPoint(nullptr, &seen);
      modifiers = gTracker->GetModifiers(nullptr);
      return 1;
    });
  };
  // Track hands the proc the point (7, 9) and the modifiers 0x21, which the tracker suite reports
  // back while the proc runs.
  EXPECT_EQ(Run({user::Track(150, {7, 9}, 0x21), user::Accept()}), 1);
  EXPECT_EQ(seen.h, 7);
  EXPECT_EQ(seen.v, 9);
  EXPECT_EQ(modifiers, 0x21u);
  EXPECT_TRUE(BreachKinds().empty());

  // Once Modal has returned no event is being tracked, so this query is recorded as a breach.
  HostIntPoint outside{0, 0};
  gTracker->GetPoint(nullptr, &outside);
  EXPECT_EQ(BreachKinds(), (std::vector<std::string>{"no tracking in progress"}));
}

TEST_F(DialogManagerTest, LiveUserActsUntilTheDialogClosesAndSeesTheLiveItems) {
  gInit = [](DlgDialogRef dialog) {
    HostIntRect bounds{0, 0, 60, 20};
    gDialog->CreateItem(dialog, 7, kDlgTextCheckBoxType, &bounds, nullptr, nullptr);
  };
  // A queued script still goes first; the live user acts only where no script is queued.
  host_.dialogs.QueueScript("other", {user::Cancel()});
  // These actions are handed out one per call of liveUser, in order.
  std::vector<DialogAction> actions = {user::Check(7, true), user::Check(9, true), user::Accept()};
  std::vector<std::string> ignoredSeen;
  std::vector<double> tickSeen;
  // Each call gets the reason the previous action was ignored, "" when it was not. The callback
  // returns true with the next action, or false to leave.
  host_.dialogs.liveUser = [&](const std::string& ignored, DialogAction* next) {
    ignoredSeen.push_back(ignored);
    std::vector<DialogRecord> open = host_.dialogs.OpenDialogs();
    EXPECT_EQ(open.size(), 1u);
    if (open.empty()) return false;
    EXPECT_EQ(open[0].caption, "Box");
    tickSeen.push_back(open[0].Item(7)->value);
    *next = actions[ignoredSeen.size() - 1];
    return true;
  };
  EXPECT_EQ(Run({}, false), 1);
  // Call 1 sees nothing ignored and the box at 0, then checks it. Call 2 sees it ticked and asks
  // for item 9. Call 3 hears "no item 9" and accepts.
  EXPECT_EQ(ignoredSeen, (std::vector<std::string>{"", "", "no item 9"}));
  EXPECT_EQ(tickSeen, (std::vector<double>{0, 1, 1}));
  // A live user's actions are not recorded as scripted steps.
  EXPECT_TRUE(host_.dialogs.Shown().back().steps.empty());
  EXPECT_TRUE(host_.dialogs.OpenDialogs().empty());
  // The script queued for "other" is still there: this dialog was opened as "box".
  EXPECT_EQ(host_.dialogs.QueuedScripts(), 1u);

  // A live user who goes away closes the dialog as its close box does.
  host_.dialogs.liveUser = [](const std::string&, DialogAction*) { return false; };
  EXPECT_EQ(Run({}, false), kClosedByWindow);
  EXPECT_TRUE(BreachKinds().empty());
}

TEST_F(DialogManagerTest, BadReferencesAreBreaches) {
  // Static so the captureless init can keep the item past the dialog's close.
  static DlgItemRef kept = nullptr;
  gInit = [](DlgDialogRef dialog) {
    // Asking for an id the dialog lacks gives null and records the first breach.
    EXPECT_EQ(gDialog->GetItem(dialog, 42), nullptr);
    kept = gDialog->GetItem(dialog, 1);
  };
  Run({user::Accept()});
  gItem->Show(kept, 1);  // its dialog has closed
  gItem->Show(nullptr, 1);
  // Breaches come in call order: the lookup of 42 in init, the item kept past its dialog, then
  // null.
  EXPECT_EQ(BreachKinds(), (std::vector<std::string>{"dialog item does not exist",
                                                     "dialog item not alive", "null dialog item"}));
}

TEST_F(DialogManagerTest, MissingTemplateIsABreachAndTheDialogStaysShut) {
  // No dialog is shown, and Modal answers as if the dialog's close box had shut it.
  EXPECT_EQ(gDialog->Modal(nullptr, "none", 999, 0, RunInit, nullptr), kClosedByWindow);
  EXPECT_EQ(BreachKinds(), (std::vector<std::string>{"dialog template missing"}));
}

TEST(ActionKindNames, ReadBackAsTheirKind) {
  for (ActionKind kind : {ActionKind::kSet, ActionKind::kCheck, ActionKind::kChoose,
                          ActionKind::kPress, ActionKind::kTrack, ActionKind::kMove,
                          ActionKind::kAccept, ActionKind::kCancel, ActionKind::kClose}) {
    // Starts at kAccept, so for every other kind the check passes only if the parse wrote the
    // kind.
    ActionKind parsed = ActionKind::kAccept;
    ASSERT_TRUE(ParseActionKind(ActionKindName(kind), &parsed)) << ActionKindName(kind);
    EXPECT_EQ(parsed, kind);
  }
  ActionKind parsed;
  // An unknown name is refused.
  EXPECT_FALSE(ParseActionKind("dance", &parsed));
}

}  // namespace
