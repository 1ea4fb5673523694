// What the tool learns from the module's own dialog and record, and the module's
// error dialog as the tool reports it; run in this process on the simulated host.
#include <gtest/gtest.h>

#include <iterator>

#include "FilterRun.h"
#include "RecordFields.h"
#include "RecordSupport.h"
#include "Sample.h"
#include "TestSupport.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {

TEST(InProcess, ToolDefaultsAreTheRecordTheModuleCreates) {
  // Learned from a cancelled first dialog: the first-use record, not the preview's state.
  EXPECT_EQ(DefaultRecord(), quibtest::Bytes(quibtest::FirstUseRecord()));
}

TEST(InProcess, LearnsRangesPagesAndListsFromTheModulesDialog) {
  struct FieldCase {
    const char* name;
    double minimum, maximum;
    int32_t decimals;
    int32_t page;  // 0: every page
  };
  const FieldCase fields[] = {
      {"interpolation", -100, 200, 2, 2},
      {"channel4", -400, 400, 2, 1},
      {"moveY", -1600, 1600, 2, 3},
      {"isolateNodeJ", -1, 500, 0, 4},
      {"viewZoom", 1, 500, 2, 0},
      {"randomShift", 0, 1, 0, 5},
      {"preview", 0, 1, 0, 0},
      {"tangentMode", 0, 13, 0, 2},
      {"preset", 0, 22, 0, 0},
      {"page", 1, 5, 0, 0},
  };
  for (const FieldCase& c : fields) {
    const RecordField* field = FindField(c.name);
    ASSERT_NE(field, nullptr) << c.name;
    EXPECT_EQ(field->minimum, c.minimum) << c.name;
    EXPECT_EQ(field->maximum, c.maximum) << c.name;
    EXPECT_EQ(field->decimals, c.decimals) << c.name;
    EXPECT_EQ(PageOfControl(field->control), c.page) << c.name;
  }
  EXPECT_EQ(PageOfControl(154), 2) << "the jitter pad";
  EXPECT_EQ(PageOfControl(109), 4) << "the IsolateNode label";

  struct ListCase {
    const char* field;
    size_t entries;
    const char* last;
  };
  const ListCase lists[] = {{"interpolationTarget", 15, " Accumulate 3"},
                            {"preset", 23, " Jitter reduce"},
                            {"colorMode", 30, " Cross"},
                            {"colorOperation", 7, " Ignore original"},
                            {"pointMode", 20, " Accumulate"},
                            {"tangentMode", 14, " Pattern 13"}};
  ASSERT_EQ(PopupLists().size(), std::size(lists));
  for (size_t n = 0; n < std::size(lists); ++n) {
    const PopupList& list = PopupLists()[n];
    EXPECT_STREQ(list.field, lists[n].field);
    ASSERT_EQ(list.entries.size(), lists[n].entries) << list.field;
    EXPECT_EQ(list.entries.back(), lists[n].last) << list.field;
  }
}

TEST(InProcess, AModuleWithoutItsDialogCannotBeLearnedFrom) {
  try {
    LearnRecordFrom("/nonexistent/QuibMesh.so");
    ADD_FAILURE() << "learned from no module";
  } catch (const ToolError& error) {
    EXPECT_EQ(error.status(), kExitModule);
  }
  LearnRecordFrom(quibtest::ModulePath());  // the other tests go on with the module under test
  EXPECT_EQ(FindField("jitterX")->maximum, 600);
}

TEST(InProcess, ModuleErrorDialogBecomesTheToolsMessage) {
  simhost::SimHost host;
  LoadModuleOrThrow(host, quibtest::ModulePath());
  // Registration fails at start-up, so the module reports the host's code to the user.
  host.suites.AddFault({"AI Filter Suite", "AddFilter", 1, kHostOutOfMemoryErr});
  try {
    RunFilter(host, SampleDocument(), RunSettings{});
    ADD_FAILURE() << "the run succeeded";
  } catch (const ToolError& error) {
    EXPECT_EQ(error.status(), kExitModule);
    EXPECT_STREQ(error.what(),
                 "the filter reported an error: The filter cannot complete because there isn't "
                 "enough memory (RAM) available. (code -108)");
  }
}

}  // namespace
}  // namespace quibtool
