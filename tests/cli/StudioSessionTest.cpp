// The studio's host side without a browser: frames, the modal dialog fed one action at a
// time, the module's error dialog, undo, refusals, and the server's request checks.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "StudioServer.h"
#include "StudioSession.h"
#include "TestSupport.h"
#include "ToolError.h"

namespace quibtool {
namespace {

using nlohmann::json;

// One decoded reply of the session: the JSON state plus the flat run of 32-bit reals that follows
// it.
struct Frame {
  json state;
  std::vector<float> reals;
};

// Reads the frame layout: a 4-byte length copied in host byte order, that many bytes of JSON,
// padding up to a multiple of 4, then floats to the end. A non-200 reply or a body under 4 bytes
// fails the expectation and yields an empty frame.
Frame Decode(const StudioReply& reply) {
  EXPECT_EQ(reply.status, 200) << reply.body;
  Frame frame;
  if (reply.status != 200 || reply.body.size() < 4) return frame;
  uint32_t length;
  std::memcpy(&length, reply.body.data(), 4);
  frame.state = json::parse(reply.body.substr(4, length));
  // Rounds the end of the JSON up to a 4-byte boundary. For example, length 5 gives (4 + 5 + 3) /
  // 4 * 4 = 12, so the reals start at byte 12.
  size_t offset = (4 + length + 3) / 4 * 4;
  // Integer division drops any trailing bytes that do not make a whole float.
  frame.reals.resize((reply.body.size() - offset) / 4);
  std::memcpy(frame.reals.data(), reply.body.data() + offset, frame.reals.size() * 4);
  return frame;
}

// Each test gets a fresh session on the test module with seed 3, so frames from separate requests
// within a test can be compared value for value.
class StudioSessionTest : public ::testing::Test {
 protected:
  StudioSessionTest() {
    StudioOptions options;
    options.modulePath = quibtest::ModulePath();
    options.seed = 3;
    session_ = std::make_unique<StudioSession>(options);
  }

  // Ask is for requests that must succeed and decodes the frame. Refusal returns the raw reply,
  // for status checks and for replies such as saves whose body is not a frame.
  Frame Ask(StudioAsk ask, json args = json::object()) {
    StudioRequest request;
    request.ask = ask;
    request.args = std::move(args);
    return Decode(session_->Handle(std::move(request)));
  }
  StudioReply Refusal(StudioAsk ask, json args) {
    StudioRequest request;
    request.ask = ask;
    request.args = std::move(args);
    return session_->Handle(std::move(request));
  }
  // Returns the first dialog item with the given id, or nullptr when none has it.
  static const json* Item(const json& dialog, int id) {
    for (const json& item : dialog["items"])
      if (item["id"] == id) return &item;
    return nullptr;
  }

  std::unique_ptr<StudioSession> session_;
};

TEST_F(StudioSessionTest, FrameHoldsTheMenuTheArtAndEveryVertex) {
  Frame frame = Ask(StudioAsk::kState);
  EXPECT_EQ(frame.state["menu"]["category"], "Ovy <Paths>");
  EXPECT_EQ(frame.state["menu"]["title"], "Mesh...");
  EXPECT_EQ(frame.state["menu"]["about"], "About Quib Mesh...");
  EXPECT_EQ(frame.state["menu"]["mesh"], true);    // the sample's mesh is selected
  EXPECT_EQ(frame.state["menu"]["apply"], false);  // no record yet: no last filter
  const json& art = frame.state["art"][0];
  // Each vertex takes kFrameRealsPerVertex reals. Index 0 is the first anchor's x and index 10 is
  // the first vertex's shown red.
  size_t vertices = size_t(art["ni"].get<int>() + 1) * size_t(art["nj"].get<int>() + 1);
  EXPECT_EQ(frame.reals.size(), vertices * kFrameRealsPerVertex);
  EXPECT_FLOAT_EQ(frame.reals[0], 40);  // the first anchor
  EXPECT_FLOAT_EQ(frame.reals[10], 1);  // shown red of the first vertex
  EXPECT_FLOAT_EQ(frame.reals[11], 0);

  // An art index of -1 clears the selection, which turns the mesh command off and makes the
  // session answer it with 409. "add" then extends the selection instead of replacing it.
  Frame none = Ask(StudioAsk::kSelect, {{"art", -1}});
  EXPECT_EQ(none.state["menu"]["mesh"], false);
  EXPECT_EQ(Refusal(StudioAsk::kMenu, {{"command", "mesh"}}).status, 409);
  Frame added = Ask(StudioAsk::kSelect, {{"art", 0}, {"add", true}});
  EXPECT_EQ(added.state["art"][0]["selected"], true);
}

TEST_F(StudioSessionTest, DialogTakesOneActionPerRequestAndCancelRestores) {
  std::vector<float> before = Ask(StudioAsk::kState).reals;
  Frame open = Ask(StudioAsk::kMenu, {{"command", "mesh"}});
  ASSERT_EQ(open.state["dialogs"].size(), 1u);
  const json& dialog = open.state["dialogs"][0];
  EXPECT_EQ(dialog["caption"], "Mesh Plug-in (Requires mesh to be pre-selected)");
  EXPECT_EQ(dialog["items"].size(), 70u);
  EXPECT_EQ((*Item(dialog, 135))["bold"], true);
  EXPECT_EQ((*Item(dialog, 150))["tracked"], true);
  EXPECT_EQ((*Item(dialog, 64))["entries"].size(), 23u);
  // Opening the dialog changes the reals at once, before any dialog action is sent.
  EXPECT_NE(open.reals, before) << "the first preview runs as the dialog opens";

  // While the dialog is open the host's other commands wait for it.
  EXPECT_EQ(Refusal(StudioAsk::kMenu, {{"command", "undo"}}).status, 409);
  EXPECT_EQ(Refusal(StudioAsk::kSave, {{"format", "svg"}}).status, 409);
  // The two kinds of refusal differ: a command blocked by the open dialog gets 409, while an
  // unknown dialog action gets 400.
  EXPECT_EQ(Refusal(StudioAsk::kDialog, {{"action", "fly"}}).status, 400);

  Frame dragged =
      Ask(StudioAsk::kDialog,
          {{"action", "track"}, {"item", 150}, {"point", {240, 3}}, {"modifiers", 0x20}});
  EXPECT_EQ((*Item(dragged.state["dialogs"][0], 4))["value"], 0);  // half of 480 points
  // Setting a hidden item is not refused. The frame reports it under "ignored" instead.
  Frame hidden = Ask(StudioAsk::kDialog, {{"action", "set"}, {"item", 8}, {"value", 5}});
  EXPECT_EQ(hidden.state["ignored"], "item 8 is hidden");

  // Every preview makes thousands of suite calls; a session keeps no trace of them.
  EXPECT_TRUE(simhost::Host().suites.Trace().empty());

  // Pressing item 2 closes the dialog as a cancel. The art returns exactly to the frame taken
  // before opening, and neither undo nor apply-last becomes available.
  Frame cancelled = Ask(StudioAsk::kDialog, {{"action", "press"}, {"item", 2}});
  EXPECT_TRUE(cancelled.state["dialogs"].empty());
  EXPECT_EQ(cancelled.reals, before);
  EXPECT_EQ(cancelled.state["menu"]["undo"], false);
  EXPECT_EQ(cancelled.state["menu"]["apply"], false) << "a cancelled filter is no last filter";
  EXPECT_EQ(Refusal(StudioAsk::kMenu, {{"command", "apply"}}).status, 409);
}

// Accepting records an undo step and a last filter. Undo must reproduce the earlier reals and redo
// the accepted ones. Apply-last reruns the filter without a dialog and must produce different
// reals again.
TEST_F(StudioSessionTest, OkThenUndoRedoAndApplyLast) {
  std::vector<float> before = Ask(StudioAsk::kState).reals;
  Ask(StudioAsk::kMenu, {{"command", "mesh"}});
  Frame accepted = Ask(StudioAsk::kDialog, {{"action", "accept"}});
  EXPECT_TRUE(accepted.state["dialogs"].empty());
  EXPECT_EQ(accepted.state["menu"]["undo"], true);
  EXPECT_EQ(accepted.state["menu"]["apply"], true);
  Frame undone = Ask(StudioAsk::kMenu, {{"command", "undo"}});
  EXPECT_EQ(undone.reals, before);
  Frame redone = Ask(StudioAsk::kMenu, {{"command", "redo"}});
  EXPECT_EQ(redone.reals, accepted.reals);
  Frame again = Ask(StudioAsk::kMenu, {{"command", "apply"}});
  EXPECT_TRUE(again.state["dialogs"].empty());
  EXPECT_NE(again.reals, accepted.reals);
}

// Makes the memory suite's NewHandle fail with kHostOutOfMemoryErr. The module then reports the
// failure in a dialog that the user must close.
TEST_F(StudioSessionTest, ModulesErrorDialogIsShownAndClosedByTheUser) {
  // No memory for the record: the module shows its error dialog through the host.
  simhost::Host().suites.AddFault({"AI MdMemory Suite", "NewHandle", 1, kHostOutOfMemoryErr});
  Frame error = Ask(StudioAsk::kMenu, {{"command", "mesh"}});
  ASSERT_EQ(error.state["dialogs"].size(), 1u);
  const json& dialog = error.state["dialogs"][0];
  EXPECT_EQ(dialog["caption"], "Plug-in Error");
  EXPECT_EQ((*Item(dialog, 2))["text"],
            "The filter cannot complete because there isn't enough memory (RAM) available.");
  // The error code is shown as text in item 3, beside the message in item 2.
  EXPECT_EQ((*Item(dialog, 3))["text"], "-108");
  Frame closed = Ask(StudioAsk::kDialog, {{"action", "press"}, {"item", 1}});
  EXPECT_TRUE(closed.state["dialogs"].empty());
  EXPECT_EQ(closed.state["menu"]["undo"], false);
}

// The name carries directory parts and the body is broken SVG. The 422 reply must name only the
// file's base name.
TEST_F(StudioSessionTest, OpenedDocumentsAndRefusedOnes) {
  StudioRequest bad;
  bad.ask = StudioAsk::kOpen;
  bad.args = {{"name", "../../etc/notes.svg"}};
  bad.body = "<svg><unclosed";
  StudioReply refused = session_->Handle(bad);
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(refused.body.find("notes.svg"), std::string::npos);
  EXPECT_EQ(refused.body.find(".."), std::string::npos) << "only the name is shown";
  // The sample holds a single art object, so index 1 is out of range and gets 400. An unknown save
  // format also gets 400.
  EXPECT_EQ(Refusal(StudioAsk::kSelect, {{"art", 1}}).status, 400);
  EXPECT_EQ(Refusal(StudioAsk::kSave, {{"format", "exe"}}).status, 400);
  StudioReply saved = Refusal(StudioAsk::kSave, {{"format", "json"}});
  ASSERT_EQ(saved.status, 200);
  EXPECT_EQ(saved.filename, "sample.json");

  // Opening the saved JSON under a new name must give the same reals as the session's current
  // state.
  StudioRequest reopen;
  reopen.ask = StudioAsk::kOpen;
  reopen.args = {{"name", "copy.json"}};
  reopen.body = saved.body;
  Frame opened = Decode(session_->Handle(reopen));
  EXPECT_EQ(opened.state["file"], "copy.json");
  EXPECT_EQ(opened.reals, Ask(StudioAsk::kState).reals);
}

// RefusalOf returns an empty string to accept a request. Otherwise the request is refused because
// of its path token, its Host, its Origin or its Sec-Fetch-Site header.
TEST(StudioServer, RefusesRequestsThatAreNotFromItsOwnPage) {
  const std::string token(64, 'a');
  const std::string page = "/s/" + token + "/api/state";
  struct Case {
    const char* why;
    std::string path, host, origin, fetchSite;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"own page", page, "127.0.0.1:8080", "http://127.0.0.1:8080", "same-origin", false},
      {"localhost", page, "localhost:8080", "", "", false},
      {"typed address", "/s/" + token + "/", "127.0.0.1:8080", "", "none", false},
      {"no token", "/api/state", "127.0.0.1:8080", "", "", true},
      {"wrong token", "/s/" + std::string(64, 'b') + "/api/state", "127.0.0.1:8080", "", "", true},
      {"short token", "/s/aaaa/api/state", "127.0.0.1:8080", "", "", true},
      {"token without slash", "/s/" + token, "127.0.0.1:8080", "", "", true},
      {"rebound name", page, "evil.example:8080", "", "", true},
      {"other port", page, "127.0.0.1:9090", "", "", true},
      {"other origin", page, "127.0.0.1:8080", "http://evil.example", "", true},
      {"cross-site fetch", page, "127.0.0.1:8080", "", "cross-site", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefusalOf(c.path, c.host, c.origin, c.fetchSite, token, 8080).empty(), !c.refused)
        << c.why;
}

// A document that cannot be read makes the constructor throw a ToolError with kExitInputFile, so
// no session comes into being.
TEST(StudioSessionStart, UnreadableDocumentIsTheToolsError) {
  StudioOptions options;
  options.modulePath = quibtest::ModulePath();
  options.file = "/nonexistent/drawing.svg";
  try {
    StudioSession session(options);
    FAIL() << "the session started";
  } catch (const ToolError& error) {
    EXPECT_EQ(error.status(), kExitInputFile);
  }
}

}  // namespace
}  // namespace quibtool
