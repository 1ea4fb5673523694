/*
 * Runs the studio's host side: one simulated host with the module loaded, driven by a single host
 * thread that takes page requests from a queue. Handle, on a web-server thread, queues a Pending
 * and blocks on its future, while Run takes requests one at a time through Wait and Serve. Most
 * requests are not answered in Serve. Their promise is kept in answering_, and the next Wait
 * answers it with a Frame of the state at that moment. When the module shows a dialog, the host
 * calls NextDialogAction, whose Wait answers the menu request with a frame that shows the dialog.
 */
#include "StudioSession.h"

#include <cstring>
#include <filesystem>

#include "DocumentFile.h"
#include "DocumentJson.h"
#include "FileIO.h"
#include "FilterRun.h"
#include "Render.h"
#include "Sample.h"
#include "ToolError.h"

namespace quibtool {
namespace {

using nlohmann::json;

// Whole filter commands that Undo can take back.
constexpr size_t kUndoDepth = 50;

// A request the page should not have made (its status and a one-line reason).
struct Refusal {
  // Thrown on the host thread and caught in Serve or NextDialogAction, which turn it into a
  // plain-text reply.
  int status;
  std::string message;
};

StudioReply Text(int status, const std::string& message) {
  return StudioReply{status, "text/plain; charset=utf-8", message + "\n", ""};
}

// Any dialog item type not listed here, including an unknown one, is sent as "static".
const char* ShortKind(const std::string& kind) {
  if (kind == kDlgSpinEditType) return "spin";
  if (kind == kDlgPopupListType) return "popup";
  if (kind == kDlgTextCheckBoxType) return "check";
  if (kind == kDlgTextPushButtonType) return "button";
  if (kind == kDlgPicturePushButtonType) return "picture";
  return "static";
}

json RectJson(const HostIntRect& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

json ItemJson(const simhost::ItemRecord& item) {
  json out = {{"id", item.id},
              {"kind", ShortKind(item.kind)},
              {"text", item.text},
              {"value", item.value},
              {"visible", item.visible},
              {"enabled", item.enabled},
              {"bold", item.font == kDlgFontBold},
              {"bounds", RectJson(item.bounds)},
              {"tracked", item.tracked}};
  // Spin values and their bounds are narrowed to float before formatting. Every other kind keeps
  // the value set above.
  if (item.kind == kDlgSpinEditType) {
    out["value"] = ShortestDouble(float(item.value));
    out["min"] = ShortestDouble(float(item.minimum));
    out["max"] = ShortestDouble(float(item.maximum));
    out["decimals"] = item.decimals;
  }
  if (item.kind == kDlgPopupListType) {
    json entries = json::array();
    for (const simhost::EntryRecord& entry : item.entries) entries.push_back(entry.text);
    out["entries"] = std::move(entries);
  }
  return out;
}

json DialogJson(const simhost::DialogRecord& dialog) {
  json items = json::array();
  for (const simhost::ItemRecord& item : dialog.items) items.push_back(ItemJson(item));
  return {{"name", dialog.name},
          {"caption", dialog.caption},
          {"bounds", RectJson(dialog.bounds)},
          {"items", std::move(items)}};
}

// Writes the low byte first, so the four bytes are little-endian.
void AppendU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

// The frame's reals are written as the machine holds them, which is the little-endian
// order the page reads.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "frames are little-endian");

// A mesh of ni × nj patches has (ni+1)(nj+1) vertices; ni=2, nj=3 needs 12. Frame sends a mesh
// that fails this only as bounds, with no vertices.
bool MeshIsWhole(const simhost::Mesh& mesh) {
  return mesh.ni >= 1 && mesh.nj >= 1 &&
         mesh.vertices.size() == size_t(mesh.ni + 1) * size_t(mesh.nj + 1);
}

// The user's action in a dialog as the page sends it.
simhost::DialogAction ActionOf(const json& args) {
  simhost::DialogAction action;
  // Only "action" is required. A missing "item" or "modifiers" becomes 0, and a missing "value" or
  // "point" leaves the field as DialogAction sets it.
  if (!args.is_object() || !args.contains("action") || !args["action"].is_string() ||
      !simhost::ParseActionKind(args["action"].get<std::string>(), &action.kind))
    throw Refusal{400,
                  "a dialog action needs \"action\": set, check, choose, press, track, "
                  "move, accept, cancel or close"};
  // A present key must be an integer within [low, high], so a negative "modifiers" is refused
  // rather than wrapped.
  auto integer = [&](const char* key, int64_t low, int64_t high) -> int64_t {
    if (!args.contains(key)) return 0;
    const json& value = args[key];
    if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high)
      throw Refusal{400, std::string("\"") + key + "\" must be a whole number"};
    return value.get<int64_t>();
  };
  action.item = int32_t(integer("item", INT32_MIN, INT32_MAX));
  action.modifiers = uint32_t(integer("modifiers", 0, UINT32_MAX));
  if (args.contains("value")) {
    const json& value = args["value"];
    // true and false become 1 and 0. Infinities and text are refused.
    if (value.is_boolean())
      action.value = value.get<bool>() ? 1 : 0;
    else if (value.is_number() && std::isfinite(value.get<double>()))
      action.value = value.get<double>();
    else
      throw Refusal{400, "\"value\" must be a finite number"};
  }
  if (args.contains("point")) {
    const json& point = args["point"];
    // The ±1,000,000 bound keeps the int32_t casts below exact.
    if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() ||
        !point[1].is_number_integer() || std::abs(point[0].get<int64_t>()) > 1000000 ||
        std::abs(point[1].get<int64_t>()) > 1000000)
      throw Refusal{400, "\"point\" is [h, v] in whole pixels"};
    action.point = {int32_t(point[0].get<int64_t>()), int32_t(point[1].get<int64_t>())};
  }
  return action;
}

// Only a name to show and to offer for downloads; never a path that is opened.
std::string DisplayName(const std::string& name) {
  // filename() drops any directories ("../x/a.svg" gives "a.svg"). Control bytes, DEL, '"' and '\'
  // are removed, an empty result becomes "document", and the rest is cut to 200 bytes.
  std::string base = std::filesystem::path(name).filename().string();
  std::string clean;
  for (char c : base)
    if (c >= 32 && c != 127 && c != '"' && c != '\\') clean.push_back(c);
  return clean.empty() ? "document" : clean.substr(0, 200);
}

}  // namespace

StudioSession::StudioSession(const StudioOptions& options) {
  LoadModuleOrThrow(host_, options.modulePath);
  if (options.file.empty()) {
    host_.document.doc = SampleDocument();
    fileName_ = "sample.json";
  } else {
    // The parsed source is kept next to the document and passed to WriteSvg when saving.
    SvgDocument document = ReadDocument(ReadFileText(options.file), options.file);
    host_.document.doc = std::move(document.doc);
    source_ = std::move(document.source);
    fileName_ = DisplayName(options.file);
  }
  // Seed and scripted draws are set before "Startup", so the module's first draws already follow
  // them.
  if (options.seed) host_.document.random.Seed(*options.seed);
  if (options.draws) host_.document.random.Script(*options.draws);
  CheckMessage(host_, host_.dialogs.Shown().size(), host_.Startup(), "\"Startup\"");
  if (!host_.ModuleFilter())
    throw ToolError(kExitModule, "the module registered no filter at start-up");
  // The record is installed only after a filter has been registered. lastFilter_ is then true only
  // if a record was given, so "apply" is refused until one exists.
  if (options.record) host_.SetParameterBytes(*options.record);
  lastFilter_ = options.record.has_value();
  std::string product = "the module";
  // When several version blocks hold a ProductName, the last one wins; with none the title reads
  // "About the module...".
  for (const auto& [block, entries] : host_.module.resources.version.strings)
    if (auto name = entries.find("ProductName"); name != entries.end()) product = name->second;
  aboutTitle_ = "About " + product + "...";
  // Dialogs shown during "Startup" are not carried into the first frame.
  host_.dialogs.ClearShown();
  // A session makes millions of suite calls; they are still checked, but a trace kept for
  // all of them would grow without end.
  host_.suites.SetTracing(false);
  host_.suites.ClearTrace();
  // Whenever the module runs a dialog, the host asks through this hook for the user's next action.
  // The hook runs on the host thread.
  host_.dialogs.liveUser = [this](const std::string& ignored, simhost::DialogAction* next) {
    return NextDialogAction(ignored, next);
  };
  // Started last, once every member that Run reads has been set.
  thread_ = std::thread([this] { Run(); });
}

StudioSession::~StudioSession() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that the Wait predicate sees it. Wait then answers the queued requests
    // with 503 and returns null, a running dialog gets false and closes, Run ends, and the join
    // below can return.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  host_.dialogs.liveUser = nullptr;
  host_.Shutdown();
}

StudioReply StudioSession::Handle(StudioRequest request) {
  auto pending = std::make_unique<Pending>();
  pending->request = std::move(request);
  std::future<StudioReply> answer = pending->reply.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refused without being queued, because the host thread would never take it.
    if (stopping_) return Text(503, "the studio is stopping");
    queue_.push_back(std::move(pending));
  }
  wake_.notify_all();
  // Blocks this server thread until the host thread fulfils the promise: in Serve, through a frame
  // in Wait, or with a 503 on stop.
  return answer.get();
}

void StudioSession::Run() {
  while (std::unique_ptr<Pending> pending = Wait()) Serve(*pending);
}

std::unique_ptr<StudioSession::Pending> StudioSession::Wait() {
  // Answers first, before sleeping, so the page's frame shows the state after its command has
  // finished. Frame runs outside the lock because only this thread touches the host.
  if (answering_) {
    answering_->set_value(Frame());
    answering_.reset();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
  if (stopping_) {
    // Requests still queued at stop get a 503 so their Handle calls return.
    for (auto& left : queue_) left->reply.set_value(Text(503, "the studio is stopping"));
    queue_.clear();
    return nullptr;
  }
  std::unique_ptr<Pending> next = std::move(queue_.front());
  queue_.pop_front();
  return next;
}

void StudioSession::Serve(Pending& pending) {
  // Stays valid after pending.reply is moved out below, because only the promise moves.
  const StudioRequest& request = pending.request;
  try {
    switch (request.ask) {
      case StudioAsk::kState:
        break;
      case StudioAsk::kSelect:
        Select(request.args);
        break;
      case StudioAsk::kMenu: {
        std::string command = request.args.value("command", "");
        if (command == "mesh" || command == "apply") {
          if (!MeshEnabled())
            throw Refusal{409, host_.ModuleFilter()->title + " needs a selected mesh"};
          if (command == "apply" && !lastFilter_)
            throw Refusal{409, "the filter has not been used yet: there is no last filter"};
          // The promise is kept before the filter runs. If the filter opens a dialog,
          // NextDialogAction's Wait answers it with a frame that shows the dialog. Otherwise Run's
          // next Wait answers it after the command. Returning early skips the ignored_.clear()
          // below, since FilterCommand clears it itself.
          answering_ = std::move(pending.reply);
          FilterCommand(command == "mesh");
          return;
        }
        if (command == "about") {
          // The About message may run a dialog too, so its reply is routed the same way as a
          // filter command.
          answering_ = std::move(pending.reply);
          notice_.clear();
          host_.Send(kCallerInterface, kSelectorAbout);
          host_.dialogs.ClearShown();
          return;
        }
        if (command == "undo" || command == "redo") {
          // Undo and redo mirror each other. With undo_ [A, B] and current C, an undo makes B
          // current, leaves undo_ [A] and makes redo_ [C].
          auto& from = command == "undo" ? undo_ : redo_;
          auto& to = command == "undo" ? redo_ : undo_;
          if (from.empty()) throw Refusal{409, "there is nothing to " + command};
          to.push_back(std::move(host_.document.doc));
          host_.document.doc = std::move(from.back());
          from.pop_back();
          notice_ = command == "undo" ? "undone" : "redone";
          break;
        }
        throw Refusal{400, "unknown menu command \"" + command + "\""};
      }
      case StudioAsk::kDialog:
        // Dialog actions are read only inside NextDialogAction, while a dialog is running.
        throw Refusal{409, "no dialog is open"};
      case StudioAsk::kOpen: {
        StudioReply opened = Open(request);
        // A failed open is answered at once with a 422 and its reason, with no frame.
        if (opened.status != 200) {
          pending.reply.set_value(opened);
          return;
        }
        break;
      }
      case StudioAsk::kSave:
        // A save is always answered directly with the file and never with a frame.
        pending.reply.set_value(Save(request.args.value("format", "")));
        return;
    }
    // State, select, undo, redo and a successful open reach this point and are answered with a
    // frame by the next Wait.
    ignored_.clear();
    answering_ = std::move(pending.reply);
  } catch (const Refusal& refusal) {
    pending.reply.set_value(Text(refusal.status, refusal.message));
  } catch (const json::exception& error) {
    pending.reply.set_value(Text(400, std::string("malformed request: ") + error.what()));
  }
}

bool StudioSession::NextDialogAction(const std::string& ignored, simhost::DialogAction* next) {
  // The reason the previous action was ignored, which each frame reports until the next command.
  ignored_ = ignored;
  // Each Wait first answers the previous request, whether the menu command or the last action,
  // with a frame showing the dialog as it is now.
  while (std::unique_ptr<Pending> pending = Wait()) {
    switch (pending->request.ask) {
      case StudioAsk::kState:
        // A state request during a dialog is answered by the frame from the next Wait, and the
        // dialog keeps waiting.
        answering_ = std::move(pending->reply);
        continue;
      case StudioAsk::kDialog:
        try {
          *next = ActionOf(pending->request.args);
        } catch (const Refusal& refusal) {
          // A malformed action is refused with its reason, and the dialog waits for another one.
          pending->reply.set_value(Text(refusal.status, refusal.message));
          continue;
        }
        // A valid action returns to the host, and its reply is answered by the frame from the next
        // Wait, after the host has applied it.
        answering_ = std::move(pending->reply);
        return true;
      default:
        // Menu, select, open and save requests are refused while a dialog runs, so the document
        // cannot change during the filter.
        pending->reply.set_value(Text(409, "a dialog is open: close it first"));
        continue;
    }
  }
  return false;  // the studio is stopping: the window closes
}

void StudioSession::FilterCommand(bool withDialog) {
  // A full copy of the document as it was, kept for undo.
  simhost::Document before = host_.document.doc;
  const std::string title = host_.ModuleFilter()->title;
  ignored_.clear();
  notice_.clear();
  HostErr result = kHostNoErr;
  // Without the dialog, GetParameters is skipped and Go runs with the record already kept.
  if (withDialog) result = host_.Send(kCallerFilter, kSelectorGetParameters);
  // A cancelled dialog means Go is never sent and lastFilter_ is left unchanged.
  bool cancelled = result == kHostCancelErr;
  if (result == kHostNoErr) {
    // Set as soon as the parameters are accepted, even if Go then fails.
    lastFilter_ = true;
    result = host_.Send(kCallerFilter, kSelectorGo);
  }
  host_.dialogs.ClearShown();
  // Comparing the JSON texts means a run that leaves the document unchanged adds no undo step and
  // keeps the redo list.
  if (WriteDocumentJson(before) != WriteDocumentJson(host_.document.doc)) {
    undo_.push_back(std::move(before));
    // At most 50 steps are kept: the 51st push drops the oldest.
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    redo_.clear();
  }
  if (cancelled)
    notice_ = title + " cancelled: the document is as it was";
  else if (result != kHostNoErr)
    notice_ = title + " ended with the module's code " + std::to_string(result);
  else
    notice_ = withDialog ? title + " applied" : "applied the last filter again";
}

void StudioSession::Select(const json& args) {
  std::vector<simhost::ArtObject>& art = host_.document.doc.art;
  // "all" is read first: {"all": true, "none": true} selects everything, and {"none": true} alone
  // clears the selection. A non-boolean value makes json::value throw, which Serve answers with a
  // 400.
  if (args.value("all", false) || args.value("none", false)) {
    bool all = args.value("all", false);
    for (simhost::ArtObject& object : art) object.selected = all;
  } else {
    if (!args.contains("art") || !args["art"].is_number_integer())
      throw Refusal{400, "select needs \"art\", \"all\" or \"none\""};
    int64_t index = args["art"].get<int64_t>();
    // -1 is accepted. A plain click on -1 clears the selection, and with "add" it changes nothing.
    if (index < -1 || index >= int64_t(art.size()))
      throw Refusal{400, "there is no art object " + std::to_string(index)};
    // Without "add", only the given object ends up selected; with "add", that object's selection
    // is toggled.
    if (!args.value("add", false)) {
      for (simhost::ArtObject& object : art) object.selected = false;
      if (index >= 0) art[size_t(index)].selected = true;
    } else if (index >= 0) {
      art[size_t(index)].selected = !art[size_t(index)].selected;
    }
  }
  notice_.clear();
}

StudioReply StudioSession::Open(const StudioRequest& request) {
  // The name is used only for display and download names; it is never opened.
  std::string name = DisplayName(request.args.value("name", "document"));
  SvgDocument document;
  try {
    document = ReadDocument(request.body, name);
  } catch (const ToolError& error) {
    return Text(422, error.what());
  }
  host_.document.doc = std::move(document.doc);
  source_ = std::move(document.source);
  fileName_ = name;
  // The undo and redo steps belong to the previous document, so both are dropped.
  undo_.clear();
  redo_.clear();
  notice_ = "opened " + name;
  // The default reply has status 200, which tells Serve to answer with a frame.
  return StudioReply{};
}

StudioReply StudioSession::Save(const std::string& format) const {
  const simhost::Document& doc = host_.document.doc;
  // The stem of fileName_ names every download: "sample.json" gives "sample.svg", "sample.png" or
  // "sample.record.json".
  std::string stem = std::filesystem::path(fileName_).stem().string();
  try {
    if (format == "svg") return {200, "image/svg+xml", WriteSvg(doc, source_.get()), stem + ".svg"};
    if (format == "json") return {200, "application/json", WriteDocumentJson(doc), stem + ".json"};
    if (format == "png") return {200, "image/png", RenderPng(doc, RenderOptions{}), stem + ".png"};
    // Saves the filter's current parameters, or DefaultRecord() when the host holds none.
    if (format == "record")
      return {200, "application/json",
              RecordJson(host_.HasParameters() ? host_.ParameterBytes() : DefaultRecord()),
              stem + ".record.json"};
  } catch (const ToolError& error) {
    return Text(422, error.what());
  }
  // Any format not listed above is answered with a 400.
  return Text(400, "save as svg, json, png or record");
}

bool StudioSession::MeshEnabled() const {
  const simhost::RegisteredFilter* filter = host_.ModuleFilter();
  // Returns false when no filter is registered. Otherwise it applies the host's menu rule to the
  // current document.
  return filter && simhost::FilterMenu::Enabled(*filter, host_.document.doc);
}

StudioReply StudioSession::Frame() {
  const simhost::Document& doc = host_.document.doc;
  const simhost::RegisteredFilter* filter = host_.ModuleFilter();
  json state;
  state["file"] = fileName_;
  state["page"] = {{"width", ShortestDouble(doc.width)},
                   {"height", ShortestDouble(doc.height)},
                   {"zoom", ShortestDouble(doc.view.zoom)}};
  // "apply" needs both a mesh that the filter accepts and a kept record.
  state["menu"] = {{"category", filter->category}, {"title", filter->title},
                   {"mesh", MeshEnabled()},        {"apply", MeshEnabled() && lastFilter_},
                   {"undo", !undo_.empty()},       {"redo", !redo_.empty()},
                   {"about", aboutTitle_}};
  json art = json::array();
  // A running count: each whole mesh's offset is the index of its first vertex in the reals
  // section. Whole meshes of 9 and 4 vertices get offsets 0 and 9.
  uint32_t vertices = 0;
  for (const simhost::ArtObject& object : doc.art) {
    json entry = {{"type", object.type},
                  {"selected", object.selected},
                  {"opacity", object.opacity},
                  {"blend", object.blendMode},
                  {"name", object.id}};
    if (object.type == kHostArtTypeMesh && MeshIsWhole(object.mesh)) {
      entry["ni"] = object.mesh.ni;
      entry["nj"] = object.mesh.nj;
      entry["offset"] = vertices;
      vertices += uint32_t(object.mesh.vertices.size());
    } else {
      const HostRealRect& b = object.otherBounds;
      entry["bounds"] = {b.left, b.top, b.right, b.bottom};
    }
    art.push_back(std::move(entry));
  }
  state["art"] = std::move(art);
  json dialogs = json::array();
  for (const simhost::DialogRecord& dialog : host_.dialogs.OpenDialogs())
    dialogs.push_back(DialogJson(dialog));
  state["dialogs"] = std::move(dialogs);
  state["ignored"] = ignored_;
  state["notice"] = notice_;
  json warnings = json::array();
  const auto& breaches = host_.suites.Breaches();
  // breachesShown_ carries over from frame to frame, so each breach is warned about in one frame
  // only.
  for (; breachesShown_ < breaches.size(); ++breachesShown_)
    warnings.push_back("the module broke the host contract: " + breaches[breachesShown_].kind +
                       " (" + breaches[breachesShown_].detail + ")");
  // Unlike breaches, this warning is repeated in every frame once the scripted draws have run out.
  if (host_.document.random.Exhausted())
    warnings.push_back("the scripted draws ran out after " +
                       std::to_string(host_.document.random.ExhaustedAfter()) +
                       " draws; the host's own random numbers answer since");
  state["warnings"] = std::move(warnings);

  // The replace handler turns invalid UTF-8, for example in names from a document, into U+FFFD
  // instead of throwing.
  std::string text = state.dump(-1, ' ', false, json::error_handler_t::replace);
  StudioReply reply;
  reply.contentType = "application/octet-stream";
  // With JSON of 10 bytes, the header and text take 14 bytes and the padding brings them to 16, so
  // the reals start on a 4-byte boundary.
  AppendU32(reply.body, uint32_t(text.size()));
  reply.body += text;
  while (reply.body.size() % 4 != 0) reply.body.push_back('\0');
  std::vector<float> reals;
  reals.reserve(size_t(vertices) * kFrameRealsPerVertex);
  for (const simhost::ArtObject& object : doc.art) {
    // Uses the same test as the loop above, so the vertices follow the order of the offsets given
    // there.
    if (object.type != kHostArtTypeMesh || !MeshIsWhole(object.mesh)) continue;
    for (const simhost::MeshVertex& vertex : object.mesh.vertices) {
      reals.insert(reals.end(), {vertex.anchor.h, vertex.anchor.v});
      for (const HostRealPoint& control : vertex.tangent)
        reals.insert(reals.end(), {control.h, control.v});
      for (double channel : DisplayRgb(vertex.color, doc)) reals.push_back(float(channel));
    }
  }
  size_t at = reply.body.size();
  reply.body.resize(at + reals.size() * sizeof(float));
  // Copies the floats in machine order, which the static_assert above requires to be
  // little-endian.
  std::memcpy(&reply.body[at], reals.data(), reals.size() * sizeof(float));
  return reply;
}

}  // namespace quibtool
