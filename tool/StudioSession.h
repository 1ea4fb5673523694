// quibmesh studio, the host's side: one simulated host with the module started, a
// document, the host's menu, undo of whole filter commands, and the one thread that
// calls PluginMain. The web server hands it the page's requests; they wait in a queue
// for that thread, which answers each with what the page shows next.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RecordFields.h"
#include "SvgMesh.h"
#include "simhost/DialogManager.h"
#include "simhost/SimHost.h"

namespace quibtool {

struct StudioOptions {
  std::string modulePath;
  std::string file;  // the document opened at start; "" for the built-in sample
  std::optional<uint64_t> seed;
  std::optional<std::vector<float>> draws;
  std::optional<RecordBytes> record;  // the filter's record before its first use
};

// What the page asks for.
enum class StudioAsk {
  kState,   // what the page shows: the frame
  kSelect,  // args: {"art": n, "add": bool} or {"all": true} or {"none": true}
  kMenu,    // args: {"command": "mesh" | "apply" | "about" | "undo" | "redo"}
  kDialog,  // args: a user's action in the dialog open now
  kOpen,    // body: a document's bytes; args: {"name": file name}
  kSave,    // args: {"format": "svg" | "json" | "png" | "record"}
};

struct StudioRequest {
  StudioAsk ask = StudioAsk::kState;
  nlohmann::json args = nlohmann::json::object();
  std::string body;
};

struct StudioReply {
  int status = 200;
  std::string contentType;
  std::string body;
  std::string filename;  // set for a download
};

// A frame, the answer to every request that changes what the page shows: a 32-bit
// little-endian length, that many bytes of JSON (the menu, the open dialogs with their
// live items, the art list and messages), zero padding to a multiple of 4, then the
// meshes' vertices as 32-bit little-endian reals, 13 per vertex in the host's vertex
// order: anchor h, v; the four control points (i-, i+, j-, j+) h, v; red, green, blue
// as shown (0..1).
constexpr int kFrameRealsPerVertex = 13;

class StudioSession {
 public:
  // Loads the module, reads the first document and sends "Startup". Throws ToolError.
  explicit StudioSession(const StudioOptions& options);
  // Closes any open dialog as its window's close box does, then sends "Shutdown".
  ~StudioSession();
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;

  // From any thread: queues the request for the host thread and waits for its answer.
  StudioReply Handle(StudioRequest request);

 private:
  struct Pending {
    StudioRequest request;
    std::promise<StudioReply> reply;
  };

  // The host thread.
  void Run();
  // Answers the request being served with a frame, then waits for the next one; null
  // once the session is stopping.
  std::unique_ptr<Pending> Wait();
  void Serve(Pending& pending);
  bool NextDialogAction(const std::string& ignored, simhost::DialogAction* next);
  void FilterCommand(bool withDialog);
  void Select(const nlohmann::json& args);
  StudioReply Open(const StudioRequest& request);
  StudioReply Save(const std::string& format) const;
  StudioReply Frame();
  bool MeshEnabled() const;

  simhost::SimHost host_;
  std::string fileName_;  // for the page's title and the download names
  std::shared_ptr<SvgSource> source_;
  std::vector<simhost::Document> undo_, redo_;
  // "Apply last filter" repeats the filter with the kept record: one given at start, or
  // the one of an accepted dialog.
  bool lastFilter_ = false;
  std::string notice_;   // what the last command did, for the status line
  std::string ignored_;  // why the last dialog action could not be done
  size_t breachesShown_ = 0;
  std::string aboutTitle_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Pending>> queue_;
  bool stopping_ = false;
  std::optional<std::promise<StudioReply>> answering_;
  std::thread thread_;
};

}  // namespace quibtool
