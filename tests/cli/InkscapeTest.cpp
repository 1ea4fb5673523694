// The Inkscape extension: the .inx made from the module's dialog, its installation, and
// its script run the way Inkscape runs it, compared with quibmesh run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "CommandSupport.h"
#include "RecordFields.h"

namespace clitest {
namespace {

using quibtool::FindField;
using quibtool::RecordField;

// Both paths are relative to the test's working folder, where SetUp installs the extension into
// "ext". The schema path is used only when it exists; otherwise the validation half of the first
// test is skipped.
constexpr const char* kInx = "ext/quibmesh_mesh.inx";
constexpr const char* kScript = "ext/quibmesh_mesh.py";
constexpr const char* kInkscapeRng = "/usr/share/inkscape/extensions/inkscape.extension.rng";

// Every mesh gradient's stops (paths and colours) by the gradient's id.
std::map<std::string, std::string> MeshStops(const std::string& svg) {
  // Each mesh gradient's stops become one string keyed by the gradient's id. Each stop adds its
  // path and style attributes, joined by a space and ended by ';'. For example, two stops give "p1
  // s1;p2 s2;". A missing attribute adds an empty string. A later gradient with the same id
  // replaces the earlier one.
  pugi::xml_document doc;
  // This is EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
  // returning void. A document that fails to parse records a failure and yields an empty map.
  EXPECT_TRUE(doc.load_buffer(svg.data(), svg.size()));
  std::map<std::string, std::string> meshes;
  // local-name() matches the element whatever namespace prefix the SVG gives it.
  for (const pugi::xpath_node& mesh : doc.select_nodes("//*[local-name()='meshgradient']")) {
    std::string stops;
    for (const pugi::xpath_node& stop : mesh.node().select_nodes(".//*[local-name()='stop']"))
      stops += std::string(stop.node().attribute("path").value()) + " " +
               stop.node().attribute("style").value() + ";";
    meshes[mesh.node().attribute("id").value()] = stops;
  }
  return meshes;
}

// Every test here starts with the extension freshly installed into "ext" and its .inx parsed into
// inx_.
class Inkscape : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Nothing else can run without an installed extension, so a failed install stops the test in
    // SetUp.
    CommandResult r = Run({"inkscape", "install", "--dir", "ext"});
    ASSERT_EQ(r.status, 0) << r.err;
    // On a parse failure, the whole .inx text is printed to show what was written.
    ASSERT_TRUE(inx_.load_string(Read(kInx).c_str())) << Read(kInx);
  }

  // Every parameter of the .inx at the value a new dialog shows, by name, as Inkscape
  // passes them: a list's first option, a number's or switch's text.
  std::map<std::string, std::string> Defaults() const {
    std::map<std::string, std::string> values;
    for (const pugi::xpath_node& found : inx_.select_nodes("//param")) {
      pugi::xml_node param = found.node();
      std::string type = param.attribute("type").value();
      if (type == "notebook") continue;
      values[param.attribute("name").value()] =
          type == "optiongroup" ? param.child("option").attribute("value").value()
                                : param.text().get();
    }
    return values;
  }

  // The script as Inkscape runs it: the selection first, then every parameter (changes
  // over the defaults), the notebook's page, and the drawing last.
  CommandResult Extension(const std::vector<std::string>& ids,
                          const std::map<std::string, std::string>& changes,
                          const std::string& drawing) const {
    // The argument order mirrors Inkscape's call: the interpreter and script, one --id per
    // selected object, every parameter, the tab, then the drawing.
    std::vector<std::string> argv{"python3", kScript};
    for (const std::string& id : ids) argv.push_back("--id=" + id);
    std::map<std::string, std::string> values = Defaults();
    // A change whose name is not in the .inx is still inserted and passed, so the script sees it
    // as an extra option.
    for (const auto& [name, value] : changes) values[name] = value;
    // Every parameter is passed, changed or not, in the map's name order.
    for (const auto& [name, value] : values) argv.push_back("--" + name + "=" + value);
    // The notebook page is always reported as Points, whatever was changed.
    argv.push_back("--tab=Points");
    // An empty drawing leaves the path off entirely rather than passing an empty argument.
    if (!drawing.empty()) argv.push_back(drawing);
    return Shell(argv);
  }

  // This is filled once per test in SetUp and read by Defaults and by the .inx tests.
  pugi::xml_document inx_;
};

// This test checks the menu placement, the entry name, live preview, and the five notebook pages
// in order. Then, only where xmllint and the schema are present, it checks validation. Failures
// recorded before the skip still count.
TEST_F(Inkscape, InxHasTheModulesPagesMenuAndValidatesAgainstInkscapesSchema) {
  EXPECT_STREQ(inx_.select_node("//effects-menu/submenu").node().attribute("name").value(),
               "Ovy <Paths>");
  // Inkscape adds its own ellipsis to the title of an entry with a dialog.
  EXPECT_STREQ(inx_.select_node("/inkscape-extension/name").node().text().get(), "Mesh");
  EXPECT_STREQ(inx_.select_node("//effect").node().attribute("needs-live-preview").value(), "true");
  std::vector<std::string> pages;
  for (const pugi::xpath_node& page : inx_.select_nodes("//param[@type='notebook']/page"))
    pages.push_back(page.node().attribute("gui-text").value());
  EXPECT_EQ(pages, (std::vector<std::string>{"Colors", "Points", "Size", "Xtra", "Settings"}));
  // command -v fails when xmllint is absent, and test -f fails when the schema file is absent.
  // Either makes the status nonzero.
  if (Shell({"sh", "-c", "command -v xmllint && test -f " + std::string(kInkscapeRng)}).status != 0)
    GTEST_SKIP() << "xmllint or Inkscape's extension schema is missing";
  // --noout keeps xmllint from echoing the document, so only its status and error text matter.
  CommandResult r = Shell({"xmllint", "--noout", "--relaxng", kInkscapeRng, kInx});
  EXPECT_EQ(r.status, 0) << r.err;
}

// The pages offer every setting the engine reads, each with the range, first-use value and
// list entries of its control in the module's dialog (checked against the record table).
TEST_F(Inkscape, EveryPageControlHasItsFieldsRangeDefaultAndEntries) {
  // Only params inside notebook pages are collected, keyed by name. The map's ordering makes
  // "offered" come out sorted.
  std::map<std::string, pugi::xml_node> params;
  for (const pugi::xpath_node& page : inx_.select_nodes("//page"))
    for (const pugi::xpath_node& param : page.node().select_nodes(".//param"))
      params[param.node().attribute("name").value()] = param.node();
  std::vector<std::string> expected;
  for (const RecordField& field : quibtool::RecordFields())
    if (field.group == quibtool::FieldGroup::kUserSetting && quibtool::PageOfControl(field.control))
      expected.push_back(field.name);
  std::vector<std::string> offered;
  for (const auto& [name, param] : params) offered.push_back(name);
  // "expected" is sorted so the comparison with the already-sorted "offered" list acts as a set
  // comparison. A field listed twice would still make them differ.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(offered, expected);

  // The dialog defaults from the .inx are compared with the values of a freshly made default
  // record.
  std::map<std::string, std::string> defaults = Defaults();
  quibtool::RecordBytes fresh = quibtool::DefaultRecord();
  for (const auto& [name, param] : params) {
    SCOPED_TRACE(name);
    const RecordField& field = *FindField(name);
    double value = quibtool::GetField(fresh, field);
    std::string type = param.attribute("type").value();
    if (type == "bool") {
      // A switch's text must be "true" exactly when the record holds a nonzero value.
      EXPECT_EQ(defaults[name], value != 0 ? "true" : "false");
    } else if (type == "optiongroup") {
      const quibtool::PopupList& list = *quibtool::ListOfField(name);
      // The default of a list is its first option's value, read as a number and compared with the
      // record's value.
      EXPECT_EQ(std::stod(defaults[name]), value);
      std::map<int, std::string> options;
      // Options are keyed by their numeric value, so an option with value n is paired with list
      // entry n whatever order the .inx lists them in.
      for (pugi::xml_node option : param.children("option"))
        options[option.attribute("value").as_int()] = option.text().get();
      // This is ASSERT because the loop below indexes "options" with operator[]. On a size
      // mismatch, that would insert empty strings and report a misleading cascade.
      ASSERT_EQ(options.size(), list.entries.size());
      for (size_t n = 0; n < list.entries.size(); ++n)
        EXPECT_EQ(" " + options[int(n)], list.entries[n]);
    } else {
      // A numeric param must be "float" for a float field and "int" otherwise. Its default and
      // both bounds must equal the record table's values exactly.
      EXPECT_EQ(type, field.type == quibtool::FieldType::kFloat ? "float" : "int");
      EXPECT_EQ(std::stod(defaults[name]), value);
      EXPECT_EQ(param.attribute("min").as_double(), field.minimum);
      EXPECT_EQ(param.attribute("max").as_double(), field.maximum);
    }
  }
  // Labels come from the dialog: a row's label, told apart by the field's name where a
  // label stands for several controls.
  std::map<std::string, std::string> labels = {{"channel1", "Channels 1"},
                                               {"channel4", "Channels 4"},
                                               {"brightness", "Brightness"},
                                               {"jitterY", "Jitter(p) Y"},
                                               {"interpolation", "Interpolation"},
                                               {"pointNodeFactorJ", "NodeFactor J"},
                                               {"angle", "Angle(o)"},
                                               {"isolateNodeI", "IsolateNode I"},
                                               {"randomShift", "Shift[R]"}};
  // A name absent from the pages yields an empty node, whose gui-text reads as "" and so fails the
  // comparison.
  for (const auto& [name, label] : labels)
    EXPECT_EQ(params[name].attribute("gui-text").value(), label) << name;
}

// One row pairs settings given to the extension with the quibmesh run arguments meant to have the
// same effect. Its name becomes the test's suffix.
struct ExtensionCase {
  const char* name;
  std::map<std::string, std::string> changes;  // over the extension's defaults
  std::vector<std::string> run;                // the same settings for quibmesh run
};

// The fixture inherits Inkscape's SetUp, so each case runs against a freshly installed extension.
class ExtensionMatchesRun : public Inkscape, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionMatchesRun, ResultEqualsQuibmeshRunWithTheSameSettings) {
  const ExtensionCase& c = GetParam();
  // The dialog script presses Tumble. Only the case that switches tumble on passes it to quibmesh
  // run.
  Write("tumble.json", R"([{"action": "press", "item": "Tumble"}])");
  CommandResult ours = Extension({"rect1"}, c.changes, DataFile("inkscape-mesh.svg"));
  ASSERT_EQ(ours.status, 0) << ours.err;
  // Every case sets a seed or keeps the default one, so a successful run writes nothing to
  // standard error.
  EXPECT_EQ(ours.err, "");
  std::vector<std::string> args{"run", DataFile("inkscape-mesh.svg"), "-o", "run.svg"};
  args.insert(args.end(), c.run.begin(), c.run.end());
  CommandResult run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  // EXPECT_TRUE on the comparison reports a mismatch without printing both whole documents.
  EXPECT_TRUE(ours.out == Read("run.svg"));
  // The meshes must actually differ from the input, so matching output cannot come from both sides
  // leaving the drawing untouched.
  EXPECT_NE(MeshStops(ours.out), MeshStops(Read(DataFile("inkscape-mesh.svg"))));
}

// Cases that leave the preset or seed alone pair with "--preset Reset" and "--seed 1" on the run
// side, matching the extension's defaults. Presets may be given by number to the extension and by
// name to run. For example, 5 and "Wave jitter" are the same preset. The switch value "true" pairs
// with "on". The name lambda's strings must be valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Settings, ExtensionMatchesRun,
    ::testing::Values(
        ExtensionCase{
            "PresetAlone", {{"preset", "5"}, {"seed", "7"}}, {"--preset", "5", "--seed", "7"}},
        // jitterY left at its default keeps the preset's 100.
        ExtensionCase{"ValueAtItsDefaultKeepsThePresets",
                      {{"preset", "5"}, {"jitterY", "0"}, {"seed", "2"}},
                      {"--preset", "Wave jitter", "--seed", "2"}},
        ExtensionCase{"MovedValuesGoOverThePreset",
                      {{"preset", "16"}, {"jitterX", "12.5"}, {"randomShift", "true"}},
                      {"--preset", "Block1", "--set", "jitterX=12.5", "--set", "randomShift=on",
                       "--seed", "1"}},
        ExtensionCase{"ListMovedAwayFromItsFirstUseEntry",
                      {{"colorMode", "0"}, {"colorOperation", "3"}},
                      {"--preset", "Reset", "--set", "colorMode=0", "--set", "colorOperation=3",
                       "--seed", "1"}},
        ExtensionCase{
            "TumbleIsPressedLast",
            {{"tumble", "true"}, {"seed", "3"}, {"scaleX", "80"}},
            {"--preset", "Reset", "--set", "scaleX=80", "--dialog", "tumble.json", "--seed", "3"}}),
    [](const ::testing::TestParamInfo<ExtensionCase>& tested) { return tested.param.name; });

// Only the selected objects' meshes change, exactly as quibmesh run --select changes them.
TEST_F(Inkscape, OnlyTheSelectedObjectsMeshesChange) {
  std::string drawing = DataFile("three-meshes.svg");
  std::map<std::string, std::string> before = MeshStops(Read(drawing));
  struct Selection {
    std::vector<std::string> ids;
    std::string shape;  // the shape painted with the one mesh that changes
    std::string mesh;
  };
  // Each row names the selected ids, the shape to pass to --select, and the one mesh that must
  // change.
  const Selection selections[] = {
      {{"shape2"}, "shape2", "mesh2"},
      {{"group3"}, "shape3", "mesh3"},           // a group stands for the meshes inside it
      {{"plain", "shape1"}, "shape1", "mesh1"},  // an object without a mesh is passed over
  };
  for (const Selection& selection : selections) {
    SCOPED_TRACE(selection.ids.front());
    // The same changes are used for every selection, so only the selection differs between rows.
    CommandResult r = Extension(selection.ids, {{"jitterX", "6"}, {"channel2", "80"}}, drawing);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> after = MeshStops(r.out);
    for (const auto& [mesh, stops] : before)
      EXPECT_EQ(after[mesh] != stops, mesh == selection.mesh) << mesh;
    CommandResult run =
        Run({"run", drawing, "--select", selection.shape, "--preset", "Reset", "--set", "jitterX=6",
             "--set", "channel2=80", "--seed", "1", "-o", "run.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(r.out == Read("run.svg"));
  }
}

// Every drawing of tests/data, nothing selected: the extension gives what quibmesh run gives.
TEST_F(Inkscape, EveryTestDrawingComesOutAsQuibmeshRunMakesIt) {
  // This counts the drawings tried, so an empty or unreadable data folder cannot pass without
  // testing anything.
  size_t drawings = 0;
  // DataFile with an empty name is used here as the data folder itself, and only .svg entries are
  // run.
  for (const auto& entry : std::filesystem::directory_iterator(DataFile(""))) {
    if (entry.path().extension() != ".svg") continue;
    ++drawings;
    std::string drawing = entry.path().string();
    SCOPED_TRACE(drawing);
    // No ids are given, so every mesh of each drawing is filtered. Standard error is not checked
    // because that case reports a message, as the next test shows.
    CommandResult ours = Extension({}, {{"preset", "3"}, {"channel3", "30"}}, drawing);
    ASSERT_EQ(ours.status, 0) << ours.err;
    CommandResult run = Run(
        {"run", drawing, "--preset", "3", "--set", "channel3=30", "--seed", "1", "-o", "run.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ours.out == Read("run.svg"));
    EXPECT_NE(MeshStops(ours.out), MeshStops(Read(drawing)));
  }
  EXPECT_GE(drawings, 2u);
}

TEST_F(Inkscape, NothingSelectedFiltersEveryMeshAndSaysSo) {
  std::string drawing = DataFile("three-meshes.svg");
  CommandResult r = Extension({}, {{"jitterX", "6"}}, drawing);
  ASSERT_EQ(r.status, 0) << r.err;
  // The count in the message is the number of meshes in three-meshes.svg.
  EXPECT_EQ(r.err,
            "quibmesh: nothing was selected, so all 3 meshes of the drawing were filtered\n");
  std::map<std::string, std::string> before = MeshStops(Read(drawing)), after = MeshStops(r.out);
  // Every mesh must have changed, not just some of them.
  for (const auto& [mesh, stops] : before) EXPECT_NE(after[mesh], stops) << mesh;
}

TEST_F(Inkscape, DrawingOnStandardInputGivesTheSameResult) {
  // A copy is used so the final check can show the script never writes back to its input file.
  Write("drawing.svg", Read(DataFile("inkscape-mesh.svg")));
  CommandResult named = Extension({"rect1"}, {{"preset", "12"}}, "drawing.svg");
  ASSERT_EQ(named.status, 0) << named.err;
  // With sh -c, the word after the command string becomes $0, so the script path is passed in
  // quoted. Unlike Extension, only --id and --preset are given here, and the rest must fall back
  // to the same defaults.
  std::vector<std::string> argv{"sh", "-c", "python3 \"$0\" --id=rect1 --preset=12 < drawing.svg",
                                kScript};
  CommandResult piped = Shell(argv);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out == named.out);
  EXPECT_TRUE(Read("drawing.svg") == Read(DataFile("inkscape-mesh.svg")));
}

TEST_F(Inkscape, SeedZeroTakesANewSeedAndReportsIt) {
  CommandResult first =
      Extension({"rect1"}, {{"seed", "0"}, {"preset", "6"}}, DataFile("inkscape-mesh.svg"));
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string prefix = "quibmesh: seed ";
  // rfind with a start position of 0 only matches at the beginning, so this is a starts-with test.
  ASSERT_EQ(first.err.rfind(prefix, 0), 0u) << first.err;
  // The seed is the text from just after the prefix up to the next space. For "quibmesh: seed 42
  // ...", that is 2 characters starting at offset 15. With no space after it, find gives npos, and
  // substr takes the rest of the text.
  std::string seed =
      first.err.substr(prefix.size(), first.err.find(' ', prefix.size()) - prefix.size());
  CommandResult again =
      Extension({"rect1"}, {{"seed", seed}, {"preset", "6"}}, DataFile("inkscape-mesh.svg"));
  ASSERT_EQ(again.status, 0) << again.err;
  // A nonzero seed is used as given, so nothing is reported, and the output must repeat the first
  // run's output exactly.
  EXPECT_EQ(again.err, "");
  EXPECT_TRUE(again.out == first.out);
}

TEST_F(Inkscape, ProblemsReachInkscapeAsOneLineAndNoDocument) {
  Write("no-mesh.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="5" height="5"/></svg>)");
  // Each problem pairs its input with the exit status expected and a piece of the one-line
  // message.
  struct Problem {
    std::vector<std::string> ids;
    std::map<std::string, std::string> changes;
    std::string drawing;
    int status;
    std::string message;
  };
  // The cases are, in order: a selected object without a mesh, a drawing without a mesh gradient,
  // a setting outside its range, and a drawing file that does not exist.
  const Problem problems[] = {
      {{"plain"}, {}, DataFile("three-meshes.svg"), 3, "no mesh selected"},
      {{"r"}, {}, "no-mesh.svg", 3, "no mesh gradient"},
      {{"rect1"}, {{"jitterX", "9999"}}, DataFile("inkscape-mesh.svg"), 4, "jitterX"},
      {{"rect1"}, {}, "missing.svg", 2, "missing.svg"},
  };
  for (const Problem& problem : problems) {
    SCOPED_TRACE(problem.message);
    CommandResult r = Extension(problem.ids, problem.changes, problem.drawing);
    EXPECT_EQ(r.status, problem.status);
    // On any failure, no document may reach standard output.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(problem.message), std::string::npos) << r.err;
    // Exactly one newline means the whole message is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(Inkscape, InstallReplacesOnlyItsOwnFilesAndUninstallRemovesThem) {
  struct stat info;
  // The installed script must be executable by its owner.
  ASSERT_EQ(::stat(Path(kScript).c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  // Installing again replaces the tool's own files.
  EXPECT_EQ(Run({"inkscape", "install", "--dir", "ext"}).status, 0);
  // A file of the same name that the tool did not write is left alone.
  Shell({"mkdir", "-p", "mine"});
  Write("mine/quibmesh_mesh.py", "print('my own script')\n");
  // Status 6 must come before anything is written, because the foreign script stays as it was and
  // no .inx appears beside it.
  CommandResult refused = Run({"inkscape", "install", "--dir", "mine"});
  EXPECT_EQ(refused.status, 6);
  EXPECT_NE(refused.err.find("not written by quibmesh"), std::string::npos) << refused.err;
  EXPECT_EQ(Read("mine/quibmesh_mesh.py"), "print('my own script')\n");
  EXPECT_FALSE(Exists("mine/quibmesh_mesh.inx"));
  // Uninstall refuses the same folder with the same status and leaves the foreign script in place.
  EXPECT_EQ(Run({"inkscape", "uninstall", "--dir", "mine"}).status, 6);
  EXPECT_TRUE(Exists("mine/quibmesh_mesh.py"));

  // A module that cannot be loaded installs nothing.
  CommandResult noModule = Run({"inkscape", "install", "--dir", "other", "--module", "missing.so"});
  // A module that fails to load gives status 5, and the target folder is never created.
  EXPECT_EQ(noModule.status, 5);
  EXPECT_NE(noModule.err.find("missing.so"), std::string::npos) << noModule.err;
  EXPECT_FALSE(Exists("other"));

  CommandResult removed = Run({"inkscape", "uninstall", "--dir", "ext"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(Exists(kInx));
  EXPECT_FALSE(Exists(kScript));
  // Uninstalling a folder with nothing installed still succeeds, reporting on standard output
  // instead of failing.
  CommandResult again = Run({"inkscape", "uninstall", "--dir", "ext"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("no Quib Mesh extension"), std::string::npos) << again.out;
}

TEST_F(Inkscape, DefaultFolderIsTheUsersInkscapeExtensions) {
  // With both variables removed, the tool must fall back to .home/.config/inkscape/extensions. env
  // runs the tool directly so the variables can be unset for that one process.
  CommandResult r = Shell({"env", "-u", "XDG_CONFIG_HOME", "-u", "INKSCAPE_PROFILE_DIR",
                           QUIB_TOOL_PATH, "inkscape", "install"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Exists(".home/.config/inkscape/extensions/quibmesh_mesh.inx"));
  // When XDG_CONFIG_HOME is set, the extension goes under that folder instead.
  r = Shell({"env", "XDG_CONFIG_HOME=" + Path("config"), QUIB_TOOL_PATH, "inkscape", "install"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Exists("config/inkscape/extensions/quibmesh_mesh.py"));
}

// Inkscape itself, in a virtual display, runs the installed extension on the selected
// object of a drawing and saves it: our own three meshes, two shapes sharing one mesh (only
// the selected one changes), and a group inside turned groups.
TEST_F(Inkscape, InkscapeRunsTheInstalledExtension) {
  // This needs both a real Inkscape and a virtual X display. Either one missing skips the test.
  if (Shell({"sh", "-c", "command -v inkscape && command -v xvfb-run"}).status != 0)
    GTEST_SKIP() << "inkscape or xvfb-run is not installed (scripts/setup.sh installs both)";
  // No --dir is given, so the extension goes to the user's default folder, where Inkscape looks
  // for it.
  CommandResult installed = Run({"inkscape", "install"});
  ASSERT_EQ(installed.status, 0) << installed.err;
  const std::pair<const char*, const char*> drawings[] = {{"three-meshes.svg", "shape2"},
                                                          {"shared-mesh.svg", "left"},
                                                          {"transformed-group.svg", "turned"}};
  for (const auto& [name, selected] : drawings) {
    SCOPED_TRACE(name);
    Write("drawing.svg", Read(DataFile(name)));
    // -a lets xvfb-run pick a free display. The actions select the object by id and run the
    // extension without its dialog, so the .inx defaults apply. Then they export the result to
    // saved.svg.
    CommandResult r = Shell({"xvfb-run", "-a", "inkscape", "--batch-process", "drawing.svg",
                             std::string("--actions=select-by-id:") + selected +
                                 ";org.quibmesh.mesh.noprefs;export-filename:saved.svg;export-do"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(Exists("saved.svg")) << r.err;
    // The extension's defaults are the reset preset with seed 1.
    CommandResult ours = Extension({selected}, {}, "drawing.svg");
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(MeshStops(Read("saved.svg")), MeshStops(ours.out));
    EXPECT_NE(MeshStops(ours.out), MeshStops(Read("drawing.svg")));
    // Removing saved.svg keeps the next drawing's Exists check from seeing an old file.
    Shell({"rm", "saved.svg"});
  }
}

}  // namespace
}  // namespace clitest
