// Start-up: the globals block and the one filter in the host's filter menu.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PluginGlobals.h"
#include "TestSupport.h"

namespace {

using quibtest::HostFixture;
using quibtest::UnstartedHostFixture;

// The fixture has already started the module, so this checks what start-up registered: one filter,
// and a menu rule whose only non-zero mask is the selected-kinds one (MenuRuleTest checks what it
// enables).
TEST_F(HostFixture, StartupListsOneFilterWithTheMeshMenuRule) {
  ASSERT_EQ(host().filters.filters.size(), 1u);
  const simhost::RegisteredFilter& filter = host().filters.filters.front();
  EXPECT_EQ(filter.name, "Quib_Mesh");
  EXPECT_EQ(filter.category, "Ovy <Paths>");
  EXPECT_EQ(filter.title, "Mesh...");
  EXPECT_EQ(filter.options, 0);
  EXPECT_EQ(filter.plugin, host().PluginRef());
  // The listing gives each filter on its own line as "category > title  (name)".
  EXPECT_EQ(host().filters.Listing(), "Ovy <Paths> > Mesh...  (Quib_Mesh)\n");

  const simhost::MenuRule& rule = filter.rule;
  ASSERT_TRUE(rule.set);
  EXPECT_EQ(rule.action, 1);
  // The six masks are compared as one vector, so a failure prints every mask at once.
  EXPECT_EQ(std::vector<int32_t>({rule.artworkKinds, rule.notArtworkKinds, rule.selectedKinds,
                                  rule.notSelectedKinds, rule.conditions, rule.notConditions}),
            std::vector<int32_t>({0, 0, 0x400000, 0, 0, 0}));
}

// The art a case places in the document, and whether the filter's menu entry should then be
// enabled.
struct MenuCase {
  const char* name;
  std::vector<simhost::ArtObject> art;
  bool enabled;
};

// Only the type and the selection are set; every other field keeps its default.
simhost::ArtObject Art(int16_t type, bool selected) {
  simhost::ArtObject art;
  art.type = type;
  art.selected = selected;
  return art;
}

// The list is built once, on first use; the parameterised test and its name generator both reach a
// case by its index here.
const std::vector<MenuCase>& MenuCases() {
  static const std::vector<MenuCase> cases = {
      {"EmptyDocument", {}, false},
      {"MeshNotSelected", {Art(kHostArtTypeMesh, false)}, false},
      {"OtherArtSelected", {Art(kHostArtTypeOther, true), Art(kHostArtTypeMesh, false)}, false},
      {"MeshSelected", {Art(kHostArtTypeMesh, true)}, true},
      {"MeshAmongOtherSelectedArt",
       {Art(kHostArtTypeOther, true), Art(kHostArtTypeMesh, true)},
       true},
  };
  return cases;
}

class MenuRuleTest : public HostFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(MenuRuleTest, EntryIsEnabledOnlyWhileAMeshIsSelected) {
  const MenuCase& c = MenuCases()[GetParam()];
  // Each case replaces the document's whole art list, so cases never see art left from an earlier
  // one.
  host().document.doc.art = c.art;
  const simhost::RegisteredFilter* filter = host().ModuleFilter();
  ASSERT_NE(filter, nullptr);
  // The host's menu logic applies the registered rule to the document; the module itself is not
  // called.
  EXPECT_EQ(simhost::FilterMenu::Enabled(*filter, host().document.doc), c.enabled);
}

// The parameters are the indexes 0 to size-1, and each instance is named after its case, so index
// 3 runs as MeshSelected.
INSTANTIATE_TEST_SUITE_P(Selections, MenuRuleTest, ::testing::Range<size_t>(0, MenuCases().size()),
                         [](const auto& param) {
                           return std::string(MenuCases()[param.param].name);
                         });

// The host does not clear the globals block: start-up must make it read as nothing
// gathered, with the registered filter's handle.
TEST_F(HostFixture, GlobalsStartWithNothingGathered) {
  // Unloading first makes the globals pointer read the block exactly as start-up left it; -1 is
  // the count that means nothing gathered.
  ASSERT_EQ(host().UnloadModule(), kHostNoErr);
  const PluginGlobals* globals = static_cast<const PluginGlobals*>(host().KeptGlobals());
  ASSERT_NE(globals, nullptr);
  EXPECT_EQ(globals->selectionCount, -1);
  EXPECT_EQ(globals->selectionHandle, nullptr);
  EXPECT_EQ(globals->filterHandle, host().filters.HandleOf(*host().ModuleFilter()));
  // Reloading puts the module back, so the rest of the run meets a loaded module again.
  ASSERT_EQ(host().ReloadModule(), kHostNoErr);
}

// A change to the module's resources, made before start-up, and the filters that start-up should
// then list.
struct ListEdit {
  const char* name;
  std::function<void(simhost::ModuleResources&)> edit;
  std::vector<std::string> filters;  // "category|title" of each filter listed
};

// String 16001 holds the first category: with it erased nothing is registered, and a pair at 16003
// and 16004 is not read.
const std::vector<ListEdit>& ListEdits() {
  static const std::vector<ListEdit> edits = {
      {"AsShipped", [](simhost::ModuleResources&) {}, {"Ovy <Paths>|Mesh..."}},
      {"EmptyFirstEntry", [](simhost::ModuleResources& r) { r.strings.erase(16001); }, {}},
      {"LaterPairsIgnored",
       [](simhost::ModuleResources& r) {
         r.strings[16003] = "Other <Paths>";
         r.strings[16004] = "Second...";
       },
       {"Ovy <Paths>|Mesh..."}},
      // A category of the 64 characters the module reads, and its title, arrive whole.
      {"LongestCategory",
       [](simhost::ModuleResources& r) { r.strings[16001] = std::string(64, 'c'); },
       {std::string(64, 'c') + "|Mesh..."}},
      {"LongerCategoryCut",
       [](simhost::ModuleResources& r) { r.strings[16001] = std::string(70, 'c'); },
       {std::string(64, 'c') + "|Mesh..."}},
  };
  return edits;
}

// The unstarted fixture lets each edit reach the resources before Startup reads them.
class ListEditTest : public UnstartedHostFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(ListEditTest, RegistersTheFirstPairOnly) {
  const ListEdit& c = ListEdits()[GetParam()];
  c.edit(host().module.resources);
  EXPECT_EQ(host().Startup(), kHostNoErr);
  std::vector<std::string> listed;
  for (const simhost::RegisteredFilter& filter : host().filters.filters) {
    listed.push_back(filter.category + "|" + filter.title);
  }
  EXPECT_EQ(listed, c.filters);
  // No dialog is shown in any of these cases, not even when the first entry is empty and nothing
  // is registered.
  EXPECT_TRUE(host().dialogs.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(FilterList, ListEditTest, ::testing::Range<size_t>(0, ListEdits().size()),
                         [](const auto& param) {
                           return std::string(ListEdits()[param.param].name);
                         });

// The operation named here fails on its first call; filtersListed is how many filters start-up
// should still have listed.
struct StartupFailure {
  const char* name;
  const char* suite;
  const char* operation;
  size_t filtersListed;  // a filter added before the failure stays added, without a rule
};

// Faults raised before AddFilter leave the list empty; faults raised after it leave one filter
// whose rule is not set.
const StartupFailure kStartupFailures[] = {
    {"NoGlobalsBlock", "SP Blocks Suite", "AllocateBlock", 0},
    {"FilterRefused", "AI Filter Suite", "AddFilter", 0},
    {"NoMenuItem", "AI Filter Suite", "GetFilterMenuItem", 1},
    {"RuleRefused", "AI Menu Suite", "UpdateMenuItemAutomatically", 1},
    {"CategoryUnreadable", "ADM Basic Suite", "GetIndexString", 0},
};

class StartupFailureTest : public UnstartedHostFixture,
                           public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(StartupFailureTest, FailsWithTheHostsCodeAndReportsIt) {
  const StartupFailure& c = GetParam();
  // The 1 makes the fault hit the first call of that operation, so every later call succeeds.
  host().suites.AddFault({c.suite, c.operation, 1, kHostOutOfMemoryErr});
  EXPECT_EQ(host().Startup(), kHostOutOfMemoryErr);
  ASSERT_EQ(host().filters.filters.size(), c.filtersListed);
  if (c.filtersListed > 0) {
    EXPECT_FALSE(host().filters.filters.front().rule.set);
  }
  const simhost::DialogRecord* error = host().dialogs.LastShown("Error Dialog");
  ASSERT_NE(error, nullptr);
  ASSERT_NE(error->Item(3), nullptr);
  // Item 3 of the error dialog holds the failing code as text, so the dialog has to exist before
  // its item is read.
  EXPECT_EQ(error->Item(3)->text, "-108");
  // Clearing the faults lets the fixture's later calls run without the injected failure.
  host().suites.ClearFaults();
}

INSTANTIATE_TEST_SUITE_P(Steps, StartupFailureTest, ::testing::ValuesIn(kStartupFailures),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
