// quibmesh studio: the filter by hand, its dialog live in a web browser.
#include <memory>

#include "CommandLine.h"
#include "RecordFields.h"
#include "StudioServer.h"

namespace quibtool {

Command AddStudioCommand(CLI::App& app) {
  struct Options {
    std::string file;
    int port = 0;
    std::optional<uint64_t> seed;
    std::string draws;
    std::string record;
    std::string module;
  };
  // Held by a shared pointer because the options are bound to its fields and the returned callback
  // reads them after parsing, long after this function has returned.
  auto options = std::make_shared<Options>();
  CLI::App* sub =
      app.add_subcommand("studio", "use the filter by hand: its dialog, live, in a web browser");
  sub->add_option("FILE", options->file, "JSON or SVG document to open (default: the sample)");
  // 0 passes the range check, and RunStudio then picks a free port.
  OneValue(sub->add_option("--port", options->port, "port on 127.0.0.1 (default: a free one)"))
      ->check(CLI::Range(0, 65535));
  OneValue(sub->add_option("--seed", options->seed, "seed of the host's random numbers"));
  OneValue(sub->add_option("--draws", options->draws, "scripted random draws, one per line"));
  OneValue(sub->add_option("--record", options->record, "the filter's record to start from"));
  OneValue(sub->add_option("--module", options->module, "the module file"));
  AddVersion(sub);
  // The callback runs after parsing, builds the session's options from the parsed values and
  // returns the studio's exit code.
  return {sub, [options] {
            StudioOptions session;
            session.modulePath = FindModule(options->module);
            LearnRecordFrom(session.modulePath);  // before the session makes its host
            session.file = options->file;
            session.seed = options->seed;
            // An empty path means the option was not given; when it was, the file's text is parsed
            // and its path is passed along with it.
            if (!options->draws.empty())
              session.draws = ReadDraws(ReadFileText(options->draws), options->draws);
            if (!options->record.empty())
              session.record = ReadRecord(ReadFileText(options->record), options->record);
            return RunStudio(session, StudioServerOptions{options->port});
          }};
}

}  // namespace quibtool
