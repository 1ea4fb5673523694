/*
 * Drives one use of the filter module through the simulated host, and reads the files that feed
 * it. RunFilter puts the document and record into the host and turns the command's settings into a
 * list of dialog actions. While "AI Get Parameters" runs, DialogUser hands that list to the dialog
 * manager one action at a time. RunFilter then sends "AI Go" and "Shutdown", and after each
 * message CheckMessage looks for an error dialog or an error result. An undo hook gives each
 * preview and the final run a seed of its own. ScriptReader, ReadDraws and ReadRecord parse the
 * scripts, draws and records that the settings come from, and RecordJson writes a record back out.
 */
#include "FilterRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "DocumentJson.h"
#include "FileIO.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {

using nlohmann::json;
using simhost::ActionKind;
using simhost::DialogAction;

// DialogUser and CheckMessage tell the parameter dialog from the module's error dialog only by
// these dialog names.
constexpr const char* kParameterDialog = "Quib_Mesh";
constexpr const char* kErrorDialog = "Error Dialog";

// Buttons of the parameter dialog by the text a user reads on or under them.
struct NamedButton {
  const char* name;
  int32_t item;
};
// Scripts may name these buttons by their text (ScriptReader::Item), and messages name items by it
// (ItemName). Items 1 and 2 are also what DialogUser checks for Accept and Cancel.
const NamedButton kButtons[] = {{"OK", 1},      {"Cancel", 2},    {"Preview", 3},  {"Shuffle", 80},
                                {"Tumble", 81}, {"Colors", 130},  {"Points", 131}, {"Size", 132},
                                {"Xtra", 133},  {"Settings", 134}};

// Shows a host result as its four bytes in quotes, high byte first, when all four are printable
// ASCII; otherwise it shows the decimal number. Example: 0x41424344 gives "ABCD" in quotes.
std::string HostCode(HostErr code) {
  uint32_t bits = uint32_t(code);
  // The fifth char ends the C string; each of the other four holds one byte of the code, most
  // significant first.
  char text[5] = {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits), 0};
  for (int n = 0; n < 4; ++n)
    if (text[n] < 32 || text[n] > 126) return std::to_string(code);
  return std::string("\"") + text + "\"";
}

// The dialog action that gives a field a value the way a user would.
DialogAction ControlAction(const RecordField& field, double value) {
  // A flag is ticked when the value is nonzero and cleared when it is zero. A popup-list field
  // chooses the entry at the value cut to an int32. Every other field has its number typed in.
  if (field.type == FieldType::kFlag) return simhost::user::Check(field.control, value != 0);
  if (ListOfField(field.name)) return simhost::user::Choose(field.control, int32_t(value));
  return simhost::user::Set(field.control, value);
}

// RunFilter appends an Accept to a script only when none of its actions is one of these three.
bool Closes(const DialogAction& action) {
  return action.kind == ActionKind::kAccept || action.kind == ActionKind::kCancel ||
         action.kind == ActionKind::kClose;
}

// The seed of the n-th run after the first: a SplitMix64 step away from the command's
// seed, cut to 32 bits so it is easy to type.
uint64_t SeedOfRun(uint64_t seed, uint64_t run) {
  // Each run number offsets the seed by a multiple of a fixed step before the mixing rounds, so
  // different runs of one seed give unrelated values. The mask keeps the low 32 bits.
  uint64_t z = seed + run * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return (z ^ (z >> 31)) & 0xFFFFFFFFULL;
}

// A control or button as a user knows it: its record field, its text, or its number.
std::string ItemName(int32_t item) {
  // Record fields are searched first, so an item that is both a field's control and a named button
  // is reported by the field's name.
  for (const RecordField& field : RecordFields())
    if (field.control == item) return field.name;
  for (const NamedButton& button : kButtons)
    if (button.item == item) return "the button \"" + std::string(button.name) + "\"";
  return "item " + std::to_string(item);
}

// Why a user could not act on an item of the parameter dialog as it is now, or "".
std::string Unreachable(const simhost::DialogRecord& dialog, int32_t item) {
  // Checked in order: missing, then invisible, then disabled. The first that applies is the
  // reason.
  const simhost::ItemRecord* record = dialog.Item(item);
  if (!record) return "the dialog has no item " + std::to_string(item);
  if (!record->visible) {
    // Page 0 marks a control that belongs to no page, so it can only be hidden outright. Otherwise
    // the message tells the user which page button to press.
    int32_t page = PageOfControl(item);
    if (page == 0) return ItemName(item) + " is hidden";
    return ItemName(item) + " is on page " + PageName(page) + ", which is not shown (press \"" +
           PageName(page) + "\" first)";
  }
  if (!record->enabled) return ItemName(item) + " is disabled";
  return "";
}

// The user at the parameter dialog: hands the dialog manager one action at a time. A
// check box that is already as wanted is left alone; an action the user could not do
// closes the dialog and Check() reports it. A dialog the module opens on top (its error
// dialog) is answered with its default button.
class DialogUser {
 public:
  // Only references are kept, so the host and the action list must outlive the object; RunFilter
  // keeps both on its stack for the whole Send.
  DialogUser(simhost::SimHost& host, const std::vector<DialogAction>& actions)
      : host_(host), actions_(actions) {}

  // Called by the dialog manager each time it wants the user's next action; returning false gives
  // none. A non-empty `ignored` is kept as the problem unless one is already kept. Once a problem
  // is kept, no further action is handed out.
  bool Next(const std::string& ignored, DialogAction* next) {
    if (!ignored.empty() && problem_.empty()) problem_ = ignored;
    if (!problem_.empty()) return false;
    std::vector<simhost::DialogRecord> open = host_.dialogs.OpenDialogs();
    if (open.empty()) return false;
    // Only the topmost dialog is looked at. When it is not the parameter dialog, it is accepted
    // without using up a scripted action.
    if (open.back().name != kParameterDialog) {
      *next = simhost::user::Accept();
      return true;
    }
    while (next_ < actions_.size()) {
      const DialogAction& action = actions_[next_++];
      // Move and Close act on no item, so they skip the reachability check. Accept and Cancel are
      // checked against items 1 and 2.
      bool onItem = action.kind != ActionKind::kMove && action.kind != ActionKind::kClose;
      int32_t item = action.kind == ActionKind::kAccept   ? 1
                     : action.kind == ActionKind::kCancel ? 2
                                                          : action.item;
      if (onItem) {
        problem_ = Unreachable(open.back(), item);
        if (!problem_.empty()) return false;
        const simhost::ItemRecord* record = open.back().Item(item);
        // A Check whose box already has the wanted state is skipped, and the loop moves on to the
        // next action.
        if (action.kind == ActionKind::kCheck && (record->value != 0) == (action.value != 0))
          continue;
      }
      *next = action;
      return true;
    }
    // Every action has been handed out.
    return false;
  }

  // Throws when an action could not be done or came after the dialog closed.
  void Check() const {
    if (!problem_.empty())
      throw ToolError(kExitBadSettings, "the dialog could not do this: " + problem_);
    // Actions still unread when the dialog closed are an error; they are not dropped silently.
    if (next_ < actions_.size())
      throw ToolError(kExitBadSettings,
                      "the dialog closed with " + std::to_string(actions_.size() - next_) +
                          " action(s) left: nothing can follow OK, Cancel or closing it");
  }

 private:
  simhost::SimHost& host_;
  // A reference: the vector must stay alive for as long as the dialog runs.
  const std::vector<DialogAction>& actions_;
  size_t next_ = 0;
  std::string problem_;
};

}  // namespace

// Only dialogs shown since `shownBefore` are scanned, so an earlier message's error is not
// reported again. The first error dialog found takes precedence over the result code. Its items 2
// and 3 are read as the message and the code, with "?" when an item is missing.
void CheckMessage(simhost::SimHost& host, size_t shownBefore, HostErr result, const char* what) {
  const auto& shown = host.dialogs.Shown();
  for (size_t n = shownBefore; n < shown.size(); ++n) {
    if (shown[n].name != kErrorDialog) continue;
    const simhost::ItemRecord* message = shown[n].Item(2);
    const simhost::ItemRecord* code = shown[n].Item(3);
    throw ToolError(kExitModule, std::string("the filter reported an error: ") +
                                     (message ? message->text : "?") + " (code " +
                                     (code ? code->text : "?") + ")");
  }
  // Both zero and the cancel result pass, so a Cancel in the dialog is not an error; RunFilter
  // reads the cancel from the result itself.
  if (result != 0 && result != kHostCancelErr)
    throw ToolError(kExitModule,
                    std::string("the module answered ") + what + " with " + HostCode(result));
}

std::string FindModule(const std::string& given) {
  // Existence is checked only for the two files beside the executable. The given path, the
  // environment value and the built-in default are returned unchecked, so a bad one fails later in
  // LoadModule.
  if (!given.empty()) return given;
  if (const char* env = std::getenv("QUIB_MODULE"); env && *env) return env;
  std::error_code ec;
  // If /proc/self/exe cannot be read, the search beside the program is skipped.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const char* name : {"QuibMesh.so", "../QuibMesh.so"}) {
      std::filesystem::path beside = self.parent_path() / name;
      if (std::filesystem::exists(beside, ec)) return beside.string();
    }
  }
  return QUIB_DEFAULT_MODULE;
}

void LoadModuleOrThrow(simhost::SimHost& host, const std::string& modulePath) {
  // A host that already has a module keeps it, even when modulePath names a different file.
  if (host.ModuleLoaded()) return;
  std::string problem = host.LoadModule(modulePath);
  if (!problem.empty())
    throw ToolError(kExitModule, "cannot load the module " + modulePath + ": " + problem);
}

RunOutcome RunFilter(simhost::SimHost& host, const simhost::Document& doc,
                     const RunSettings& settings) {
  host.document.doc = doc;
  // Every run of the engine begins by asking the host to undo the previous one; there
  // each run gets a seed of its own, so a result follows from its record and its seed.
  uint64_t runs = 0, drawsBefore = 0;
  // runSeed stays empty when draws are scripted or no undo ever happens; RunOutcome.seed then
  // reports no seed.
  std::optional<uint64_t> runSeed;
  // Scripted draws replace seeding, and no undo hook is installed.
  if (settings.draws) {
    host.document.random.Script(*settings.draws);
  } else {
    host.document.random.Seed(settings.seed);
    // On each undo, the draws the generator counted for the run just made are added to drawsBefore
    // before it is reseeded. The first undo seeds with settings.seed. Because runs is incremented
    // before SeedOfRun reads it, the second undo passes 2 and the third passes 3.
    host.document.onUndo = [&] {
      drawsBefore += host.document.random.Draws();
      runSeed = runs++ == 0 ? settings.seed : SeedOfRun(settings.seed, runs);
      host.document.random.Seed(*runSeed);
    };
  }
  // Clears both hooks however RunFilter exits, exceptions included. The hooks capture this call's
  // locals by reference and would dangle in a host that is used again.
  struct HookReset {
    simhost::SimHost& host;
    ~HookReset() {
      host.document.onUndo = nullptr;
      host.dialogs.liveUser = nullptr;
    }
  } reset{host};
  host.dialogs.ClearScripts();

  // Each CheckMessage call receives the number of dialogs shown before its message, so it sees
  // only what that message showed.
  size_t shown = host.dialogs.Shown().size();
  CheckMessage(host, shown, host.Startup(), "\"Startup\"");
  if (!host.ModuleFilter())
    throw ToolError(kExitModule, "the module registered no filter at start-up");

  RecordBytes record = settings.record;
  std::vector<DialogAction> actions;
  // The preset is chosen before any setting is typed, so the typed settings apply on top of it.
  if (settings.useDialog && settings.preset)
    actions.push_back(simhost::user::Choose(PresetList().item, *settings.preset));
  // In the dialog a user types every setting into its control, turning to the control's
  // page first and back to the page they started on at the end; the dialog's own state
  // and the run state have no control and go into the record.
  const RecordField& pageField = *FindField("page");
  int32_t startPage = int32_t(GetField(record, pageField));
  // Example: a record with page 0 or page 7 is treated as starting on page 1.
  if (startPage < 1 || startPage > 5) startPage = 1;  // what the dialog opens on
  int32_t shownPage = startPage;
  for (const FieldSetting& set : settings.sets) {
    // Without the dialog, and for fields outside the user settings even with it, the value goes
    // straight into the record.
    if (!settings.useDialog || set.field->group != FieldGroup::kUserSetting) {
      SetField(record, *set.field, set.value);
      continue;
    }
    int32_t page = PageOfControl(set.field->control);
    // Page 0 needs no page turn. Consecutive settings on the same page share a single page press.
    if (page != 0 && page != shownPage) {
      actions.push_back(simhost::user::Press(PageButton(page)));
      shownPage = page;
    }
    actions.push_back(ControlAction(*set.field, set.value));
  }
  if (shownPage != startPage) actions.push_back(simhost::user::Press(PageButton(startPage)));
  // The user's own script runs after the generated actions, so it finds the settings already typed
  // and the start page shown.
  actions.insert(actions.end(), settings.dialogActions.begin(), settings.dialogActions.end());
  // The record, with the direct settings applied, is given to the host before Get Parameters and
  // Go are sent.
  host.SetParameterBytes(record);

  RunOutcome outcome;
  if (settings.useDialog) {
    // A script that does not close the dialog is accepted at its end.
    if (std::none_of(actions.begin(), actions.end(), Closes))
      actions.push_back(simhost::user::Accept());
    DialogUser user(host, actions);
    // The hook is removed right after Send, before Check can throw, and HookReset removes it
    // again.
    host.dialogs.liveUser = [&](const std::string& ignored, DialogAction* next) {
      return user.Next(ignored, next);
    };
    shown = host.dialogs.Shown().size();
    HostErr result = host.Send(kCallerFilter, kSelectorGetParameters);
    host.dialogs.liveUser = nullptr;
    // Dialog problems are reported before module errors, so an unreachable control is named even
    // if the module then failed too.
    user.Check();
    CheckMessage(host, shown, result, "\"AI Get Parameters\"");
    outcome.cancelled = result == kHostCancelErr;
  }
  // A cancelled dialog skips Go, but Shutdown is still sent.
  if (!outcome.cancelled) {
    shown = host.dialogs.Shown().size();
    CheckMessage(host, shown, host.Send(kCallerFilter, kSelectorGo), "\"AI Go\"");
  }
  shown = host.dialogs.Shown().size();
  CheckMessage(host, shown, host.Shutdown(), "\"Shutdown\"");

  // Tested after Shutdown: running out of scripted draws is an error even when every message
  // succeeded.
  if (host.document.random.Exhausted())
    throw ToolError(kExitDraws, "the scripted draws ran out after " +
                                    std::to_string(host.document.random.ExhaustedAfter()) +
                                    " draws; the filter needed more");
  for (const simhost::Breach& breach : host.suites.Breaches())
    outcome.warnings.push_back("the module broke the host contract: " + breach.kind + " (" +
                               breach.detail + ")");
  outcome.doc = host.document.doc;
  // When the host holds no parameters, the record that was given to it is returned.
  outcome.record = host.HasParameters() ? host.ParameterBytes() : record;
  // Covers every run of the command: the earlier runs summed by the undo hook, plus the last one.
  outcome.draws = drawsBefore + host.document.random.Draws();
  outcome.seed = runSeed;
  return outcome;
}

namespace {

// Dialog coordinates a script may name: far beyond any screen, and far from overflowing.
constexpr int64_t kMaxDialogCoordinate = 1000000;

// Converts one JSON action at a time into DialogActions. Each failure names the script and the
// action's position, counted from 1.
class ScriptReader {
 public:
  explicit ScriptReader(std::string source) : source_(std::move(source)) {}
  // Marked noreturn because it always throws, which lets callers use it as the last statement of a
  // branch that must return.
  [[noreturn]] void Fail(size_t n, const std::string& problem) const {
    throw ToolError(kExitBadSettings,
                    source_ + ": action " + std::to_string(n + 1) + ": " + problem);
  }

  // "item" is used before "field". A string item must equal a button's name exactly, case
  // included. A field is accepted only when a control edits it (control not 0).
  int32_t Item(const json& action, size_t n) const {
    if (action.contains("item")) {
      const json& item = action["item"];
      if (item.is_number()) return int32_t(Whole(item, n, "item", 0, INT32_MAX));
      if (item.is_string()) {
        for (const NamedButton& button : kButtons)
          if (item.get<std::string>() == button.name) return button.item;
        Fail(n, "no button is named \"" + item.get<std::string>() + "\"");
      }
      Fail(n, "\"item\" is a number or a button's name");
    }
    if (action.contains("field")) {
      const RecordField* field =
          FindField(action["field"].is_string() ? action["field"].get<std::string>() : "");
      if (!field || field->control == 0)
        Fail(n, "\"field\" names no record field that a control edits");
      return field->control;
    }
    Fail(n, "needs \"item\" or \"field\"");
  }

  // NaN and infinity are refused. JSON integers are accepted and returned as doubles.
  double Number(const json& value, size_t n, const char* key) const {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      Fail(n, std::string("\"") + key + "\" must be a finite number");
    return value.get<double>();
  }

  // A whole number from lo to hi, never cut to fit.
  int64_t Whole(const json& value, size_t n, const char* key, int64_t lo, int64_t hi) const {
    // Unsigned values above INT64_MAX are refused before get<int64_t> can wrap them to negative
    // numbers. JSON reals such as 2.0 fail because only integer numbers pass.
    bool fits = value.is_number_integer() &&
                !(value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX));
    if (!fits || value.get<int64_t>() < lo || value.get<int64_t>() > hi)
      Fail(n, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) +
                  " to " + std::to_string(hi));
    return value.get<int64_t>();
  }

  HostIntPoint Point(const json& value, size_t n) const {
    if (!value.is_array() || value.size() != 2)
      Fail(n, "a point is [h, v] in whole dialog coordinates");
    // Each coordinate must lie within ±kMaxDialogCoordinate, so the int32_t casts never truncate.
    return {int32_t(Whole(value[0], n, "point", -kMaxDialogCoordinate, kMaxDialogCoordinate)),
            int32_t(Whole(value[1], n, "point", -kMaxDialogCoordinate, kMaxDialogCoordinate))};
  }

  // Appends one action, or the several steps of a dragged track.
  void Read(const json& action, size_t n, std::vector<DialogAction>* out) const {
    if (!action.is_object() || !action.contains("action") || !action["action"].is_string())
      Fail(n, "expected an object with \"action\"");
    ActionKind kind;
    std::string name = action["action"].get<std::string>();
    if (!simhost::ParseActionKind(name, &kind)) Fail(n, "unknown action \"" + name + "\"");
    DialogAction result;
    result.kind = kind;
    switch (kind) {
      case ActionKind::kSet:
      case ActionKind::kCheck: {
        result.item = Item(action, n);
        if (!action.contains("value")) Fail(n, "needs \"value\"");
        const json& value = action["value"];
        // A boolean becomes 1 or 0, so "value": true works for check boxes as well as a number.
        result.value = value.is_boolean() ? double(value.get<bool>()) : Number(value, n, "value");
        break;
      }
      case ActionKind::kChoose: {
        result.item = Item(action, n);
        if (action.contains("entry")) {
          const PopupList* list = nullptr;
          // If several lists sit on the item, the last matching one is used. Its entry is parsed
          // from text the way a user types it.
          for (const PopupList& candidate : PopupLists())
            if (candidate.item == result.item) list = &candidate;
          if (!list || !action["entry"].is_string()) Fail(n, "\"entry\" names an entry of a list");
          const RecordField* field = FindField(list->field);
          result.value = ParseFieldValue(*field, action["entry"].get<std::string>());
        } else if (action.contains("index")) {
          result.value = Number(action["index"], n, "index");
        } else {
          Fail(n, "needs \"index\" or \"entry\"");
        }
        break;
      }
      case ActionKind::kPress:
        result.item = Item(action, n);
        break;
      case ActionKind::kTrack: {
        result.item = Item(action, n);
        if (action.contains("modifiers"))
          result.modifiers = uint32_t(Whole(action["modifiers"], n, "modifiers", 0, UINT32_MAX));
        if (action.contains("points")) {
          const json& points = action["points"];
          if (!points.is_array() || points.empty()) Fail(n, "\"points\" is a list of [h, v]");
          std::vector<HostIntPoint> path;
          for (const json& point : points) path.push_back(Point(point, n));
          // A list of points becomes the steps that simhost::user::Drag produces, appended
          // directly. The early return keeps the unfilled single action from being added as well.
          for (DialogAction& step : simhost::user::Drag(result.item, path, result.modifiers))
            out->push_back(step);
          return;
        }
        if (!action.contains("point")) Fail(n, "needs \"point\" or \"points\"");
        result.point = Point(action["point"], n);
        break;
      }
      case ActionKind::kMove:
        if (!action.contains("point")) Fail(n, "needs \"point\"");
        result.point = Point(action["point"], n);
        break;
      // These actions carry no further data.
      case ActionKind::kAccept:
      case ActionKind::kCancel:
      case ActionKind::kClose:
        break;
    }
    out->push_back(result);
  }

 private:
  std::string source_;
};

}  // namespace

std::vector<DialogAction> ReadDialogScript(const std::string& text, const std::string& source) {
  json root = ParseJson(text, source, kExitBadSettings);
  // A top-level object uses its "actions" member; any other root is taken as the list itself.
  const json& actions = root.is_object() && root.contains("actions") ? root["actions"] : root;
  if (!actions.is_array())
    throw ToolError(kExitBadSettings, source + ": expected a list of dialog actions");
  std::vector<DialogAction> result;
  ScriptReader reader(source);
  // Actions keep the script's order; a single drag may add several.
  for (size_t n = 0; n < actions.size(); ++n) reader.Read(actions[n], n, &result);
  return result;
}

// Splits the text on newlines and counts lines from 1 for messages. Text after # is dropped,
// spaces, tabs and carriage returns are trimmed, and blank entries are skipped.
std::vector<float> ReadDraws(const std::string& text, const std::string& source) {
  std::vector<float> draws;
  size_t line = 0, start = 0;
  // The <= lets the text after the last newline be read. A trailing newline gives one empty entry,
  // which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    ++line;
    start = end + 1;
    if (size_t hash = entry.find('#'); hash != std::string::npos) entry.erase(hash);
    size_t first = entry.find_first_not_of(" \t\r"), last = entry.find_last_not_of(" \t\r");
    if (first == std::string::npos) continue;
    entry = entry.substr(first, last - first + 1);
    double value = 0;
    // from_chars must consume the whole entry, so "0.5x" is refused rather than read as 0.5.
    auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
    if (ec != std::errc() || ptr != entry.data() + entry.size())
      throw ToolError(kExitBadSettings, source + ": line " + std::to_string(line) + ": \"" + entry +
                                            "\" is not a number");
    // The range is tested on the rounded float. 0.99999999 rounds to 1.0f and is refused, and a
    // NaN fails both comparisons.
    float draw = float(value);
    if (!(draw >= 0 && draw < 1))
      throw ToolError(kExitBadSettings, source + ": line " + std::to_string(line) + ": " + entry +
                                            " is not a draw from 0 up to (not including) 1");
    draws.push_back(draw);
  }
  return draws;
}

namespace {

// A JSON record holds what a raw record holds: any value of the field's type, stored as
// given. Texts are read as a user types them (switch words, list entries) and checked
// against the control's range.
double RecordValue(const RecordField& field, const json& value, const std::string& source) {
  // Declared to return double so it can appear in the return statements below, though it always
  // throws.
  auto fail = [&](const std::string& problem) -> double {
    throw ToolError(kExitBadSettings, source + ": field " + field.name + ": " + problem);
  };
  if (value.is_string()) {
    try {
      return ParseFieldValue(field, value.get<std::string>());
    } catch (const ToolError& error) {
      // The status of the parse error is kept; only the source name is put in front of its
      // message.
      throw ToolError(error.status(), source + ": " + error.what());
    }
  }
  // Booleans are accepted only for flag fields. For any other field they fail the number check
  // below.
  if (value.is_boolean() && field.type == FieldType::kFlag) return value.get<bool>();
  if (!value.is_number()) return fail("expected a number");
  if (field.type == FieldType::kFloat) {
    double number = value.get<double>();
    // Finiteness is tested after narrowing, so 1e39 is refused because it overflows a 32-bit
    // float. The double itself is returned unrounded.
    if (!std::isfinite(float(number))) return fail(value.dump() + " is not a finite 32-bit real");
    return number;
  }
  // Integer JSON only, within the int32 range. Examples: 2.5 and 3000000000 are both refused.
  bool whole = value.is_number_integer() &&
               !(value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT32_MAX));
  if (!whole || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
    return fail(value.dump() + " is not a whole number from " + std::to_string(INT32_MIN) + " to " +
                std::to_string(INT32_MAX));
  return double(value.get<int64_t>());
}

// Any parse failure counts as not being an object.
bool IsJsonObject(const std::string& bytes) {
  try {
    return ParseJson(bytes, "", kExitBadSettings).is_object();
  } catch (const ToolError&) {
    return false;
  }
}

}  // namespace

RecordBytes ReadRecord(const std::string& bytes, const std::string& source) {
  // By the name first; otherwise exactly 196 bytes that are not a JSON object are raw.
  bool named = Extension(source) == "json";
  // A .json name is always parsed as JSON. Otherwise a file of exactly kRecordSize bytes is raw
  // unless it parses as a JSON object. A file of any other size must start with '{' after
  // whitespace.
  if (!named && bytes.size() == kRecordSize && !IsJsonObject(bytes))
    return RecordBytes(bytes.begin(), bytes.end());
  size_t first = bytes.find_first_not_of(" \t\r\n");
  if (!named && (first == std::string::npos || bytes[first] != '{'))
    throw ToolError(kExitBadSettings,
                    source +
                        ": neither a JSON record (an object, or a name ending in .json) nor "
                        "a raw record of " +
                        std::to_string(kRecordSize) + " bytes (this file has " +
                        std::to_string(bytes.size()) + ")");
  json root = ParseJson(bytes, source, kExitBadSettings);
  if (!root.is_object()) throw ToolError(kExitBadSettings, source + ": expected a JSON object");
  // Fields the object leaves out keep their default values.
  RecordBytes record = DefaultRecord();
  for (auto it = root.begin(); it != root.end(); ++it) {
    const RecordField* field = FindField(it.key());
    // An unknown key fails the whole record instead of being skipped.
    if (!field) throw ToolError(kExitBadSettings, source + ": unknown field \"" + it.key() + "\"");
    SetField(record, *field, RecordValue(*field, *it, source));
  }
  return record;
}

std::string RecordJson(const RecordBytes& record) {
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  // ordered_json keeps the order of RecordFields in the output. Non-float fields are cut to int64,
  // and floats are written through ShortestDouble of their 32-bit value.
  for (const RecordField& field : RecordFields()) {
    double value = GetField(record, field);
    if (field.type != FieldType::kFloat) {
      root[field.name] = int64_t(value);
    } else if (std::isfinite(value)) {
      root[field.name] = ShortestDouble(float(value));
    } else {
      // NaN and infinity have no JSON form, so the record is refused here and the user is pointed
      // to the raw format.
      throw ToolError(kExitBadSettings, std::string("the record's ") + field.name +
                                            " is not a finite number, which JSON cannot hold; "
                                            "save the raw record (a name not ending in .json)");
    }
  }
  // Two-space indentation, with a newline ending the file.
  return root.dump(2) + "\n";
}

}  // namespace quibtool
