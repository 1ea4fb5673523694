// quibmesh run: the filter on each input, every output staged and written together.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>

#include "CommandLine.h"
#include "DocumentJson.h"
#include "Render.h"
#include "SvgPicture.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {
namespace fs = std::filesystem;

// Picture size settings from the command line; both zero means the default scale of 1, one pixel
// per point.
struct PictureOptions {
  double dpi = 0;
  int width = 0;
  RenderOptions For(const simhost::Document& doc) const {
    RenderOptions options;
    // --width wins over --dpi when both are given. For example, width 1000 on a page 500 points
    // wide gives scale 2, and dpi 144 also gives 144 / 72 = 2.
    if (width > 0)
      options.scale = double(width) / doc.width;
    else if (dpi > 0)
      options.scale = dpi / 72;
    return options;
  }
};

// The output kinds that an extension or --format may name.
const char* const kKinds[] = {"json", "svg", "png"};

bool KnownKind(const std::string& kind) {
  for (const char* known : kKinds)
    if (kind == known) return true;
  return false;
}

[[noreturn]] void FailKind(const std::string& path) {
  throw ToolError(kExitUsage,
                  "cannot write " + path + ": the extension must be .json, .svg or .png");
}

// Writes one output; a problem names the output.
void Encode(std::ostream& out, const std::string& path, const std::string& kind,
            const simhost::Document& doc, const SvgSource* source, const PictureOptions& picture) {
  // Any kind other than json or svg is drawn as a picture. A ToolError from a writer is thrown
  // again with the same exit status, prefixed by the output's path, or by "the output" for
  // standard output.
  try {
    if (kind == "json")
      WriteDocumentJson(out, doc);
    else if (kind == "svg")
      WriteSvg(out, doc, source);
    else
      out << RenderPicture(doc, source, picture.For(doc));
  } catch (const ToolError& error) {
    throw ToolError(error.status(), "cannot make " + (path == kStdStream ? "the output" : path) +
                                        ": " + error.what());
  }
}

// Where one output of one input goes. In a batch an output is ".ext" (DIR/NAME.ext) or a
// name with "{}" standing for the input's name.
std::string OutputPath(const std::string& pattern, const std::string& outdir,
                       const std::string& inputName, const char* suffix) {
  // Without --outdir, or for standard output, the pattern is the path itself. With one, ".png"
  // becomes NAME + suffix + ".png", so input "a" with suffix ".before" gives "a.before.png".
  // "out_{}.svg" gives "out_a.svg", and only the first "{}" is replaced.
  if (outdir.empty() || pattern == kStdStream) return pattern;
  std::string name;
  if (!pattern.empty() && pattern[0] == '.') {
    name = inputName + suffix + pattern;
  } else if (size_t at = pattern.find("{}"); at != std::string::npos) {
    name = pattern;
    name.replace(at, 2, inputName);
  } else {
    throw ToolError(kExitUsage,
                    "with --outdir an output is an extension such as .png or a name "
                    "with {} for the input's name, not \"" +
                        pattern + "\"");
  }
  return (fs::path(outdir) / name).string();
}

// An empty source is the built-in sample that Execute runs when no input is given. "dir/x.json"
// gives "x".
std::string InputName(const std::string& source) {
  if (source.empty()) return "sample";
  return source == kStdStream ? "stdin" : fs::path(source).stem().string();
}

// Vertices are compared as raw bytes with memcmp, not field by field, after checking that the
// patch counts and vertex counts match.
bool SameMesh(const simhost::ArtObject& a, const simhost::ArtObject& b) {
  return a.opacity == b.opacity && a.blendMode == b.blendMode && a.mesh.ni == b.mesh.ni &&
         a.mesh.nj == b.mesh.nj && a.mesh.vertices.size() == b.mesh.vertices.size() &&
         std::memcmp(a.mesh.vertices.data(), b.mesh.vertices.data(),
                     a.mesh.vertices.size() * sizeof(simhost::MeshVertex)) == 0;
}

// One line for one input: what the run really changed.
std::string Summary(const Input& input, const RunOutcome& outcome) {
  // Only mesh objects at the same index in both art lists are counted, up to the shorter list.
  // `selected` counts the input's selected meshes, but `changed` counts every mesh that differs,
  // selected or not. A typical line reads "a.json: 2 of 3 selected meshes changed, 40 random
  // draws, seed 7".
  std::string line = InputLabel(input.path) + ": ";
  if (outcome.cancelled) return line + "dialog cancelled, nothing changed";
  size_t selected = 0, changed = 0;
  const std::vector<simhost::ArtObject>& before = input.document.doc.art;
  for (size_t n = 0; n < before.size() && n < outcome.doc.art.size(); ++n) {
    if (before[n].type != kHostArtTypeMesh) continue;
    selected += before[n].selected;
    changed += !SameMesh(before[n], outcome.doc.art[n]);
  }
  line += std::to_string(changed) + " of " + std::to_string(selected) + " selected mesh" +
          (selected == 1 ? "" : "es") + " changed, " + std::to_string(outcome.draws) +
          " random draws";
  if (outcome.seed) line += ", seed " + std::to_string(*outcome.seed);
  return line;
}

// The host's call trace, one suite call a line.
std::string TraceText(const simhost::SuiteRegistry& suites) {
  // Each record shows its suite and operation names, and the injected failure code when it is not
  // zero.
  std::string text;
  for (const simhost::TraceRecord& call : suites.TraceRecords()) {
    text += simhost::SuiteName(simhost::SuiteOf(call.operation)) + "/" +
            simhost::OperationName(call.operation);
    if (call.injected != 0) text += " failed with " + std::to_string(call.injected);
    text += "\n";
  }
  return text;
}

// Its fields are filled by the options bound in AddRunCommand, and Execute then runs once.
struct RunCommand {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::string before;
  std::string outdir;
  std::string saveRecord;
  std::string trace;
  std::string format;
  PictureOptions picture;
  SettingOptions settings;
  bool quiet = false;
  bool dryRun = false;

  // The kind of document an output holds: by its extension, or for standard output by
  // --format or else the input's own kind.
  std::string KindOf(const std::string& path, const Input* input) const {
    // For a file the extension decides the kind, even when --format is given.
    if (path != kStdStream) return Extension(path);
    if (!format.empty()) return format;
    return input && input->svg ? "svg" : "json";
  }

  void CheckCommandLine() const {
    // "-" may be read by at most one of the record, dialog and draws settings and the inputs
    // together.
    size_t stdinUses = 0;
    for (const std::string& name : {settings.record, settings.dialog, settings.draws})
      stdinUses += name == kStdStream;
    for (const std::string& input : inputs) stdinUses += input == kStdStream;
    if (stdinUses > 1) throw ToolError(kExitUsage, "standard input (-) can be read only once");
    // --trace alone counts as an output, so it satisfies this check.
    bool anyOutput = !outputs.empty() || !before.empty() || !saveRecord.empty() || !trace.empty();
    if (!anyOutput && !dryRun)
      throw ToolError(kExitUsage,
                      "nothing to write: give -o FILE, --before FILE or --save-record FILE, or "
                      "--dry-run for the summary alone");
    if (anyOutput && dryRun)
      throw ToolError(kExitUsage, "--dry-run writes nothing: drop it or the outputs");
    // Only -o and --before outputs are made per input. --save-record and --trace are single files
    // shared by the whole batch.
    if (inputs.size() > 1 && outdir.empty() && (!outputs.empty() || !before.empty()))
      throw ToolError(kExitUsage, "several inputs need --outdir for their outputs");
    if (!format.empty() && !KnownKind(format))
      throw ToolError(kExitUsage, "--format is json, svg or png, not \"" + format + "\"");
    for (const std::string& output : outputs)
      if (output == kStdStream && inputs.size() > 1)
        throw ToolError(kExitUsage, "-o - writes one document: give one input");
    if (before == kStdStream || saveRecord == kStdStream || trace == kStdStream)
      throw ToolError(kExitUsage, "only -o writes to standard output");
  }

  // Every output name is checked before any file is read or written.
  void Plan(const std::vector<std::string>& sources, OutputSet& set) const {
    // Paths are compared after normalising, so "d/../b.png" and "b.png" collide. weakly_canonical
    // resolves the existing part of a path, and on error the path is normalised lexically instead.
    // Standard output stays "-", so two "-o -" collide too.
    std::set<std::string> planned;
    auto plan = [&](const std::string& path) {
      set.CheckOutput(path);
      std::error_code ec;
      fs::path normal = path;
      if (path != kStdStream) normal = fs::weakly_canonical(fs::absolute(path, ec), ec);
      if (ec) normal = fs::absolute(path, ec).lexically_normal();
      if (!planned.insert(normal.string()).second)
        throw ToolError(kExitUsage, "two outputs would be written to " + path);
    };
    for (const std::string& source : sources) {
      std::string name = InputName(source);
      for (const std::string& output : outputs) {
        std::string path = OutputPath(output, outdir, name, "");
        // A non-stdout output needs a known extension once its pattern is expanded.
        if (path != kStdStream && !KnownKind(Extension(path))) FailKind(path);
        plan(path);
      }
      if (!before.empty()) {
        std::string path = OutputPath(before, outdir, name, ".before");
        // Checked after expansion, so ".png" with --outdir passes as NAME.before.png.
        if (Extension(path) != "png")
          throw ToolError(kExitUsage, "--before writes a picture: give a .png name");
        plan(path);
      }
    }
    // Planned once, after every input's outputs.
    if (!saveRecord.empty()) plan(saveRecord);
    if (!trace.empty()) plan(trace);
  }

  int Execute() {
    // Every output path is checked and planned before any input is read. Inputs are handed to the
    // output set first so that planning can check outputs against them.
    CheckCommandLine();
    OutputSet set;
    for (const std::string& input : inputs) set.ProtectInput(input);
    RunSettings run = settings.Read(set);
    // When no draws are supplied, the seed comes from --seed or else a fresh one.
    if (!run.draws) run.seed = settings.seed ? *settings.seed : FreshSeed();
    // No inputs means a single run on the sample, named "sample".
    std::vector<std::string> sources = inputs.empty() ? std::vector<std::string>{""} : inputs;
    std::string modulePath = FindModule(settings.module);
    if (!outdir.empty()) {
      std::error_code ec;
      // The folder is made before Plan normalises paths inside it.
      fs::create_directories(outdir, ec);
      if (ec)
        throw ToolError(kExitOutput, "cannot make the folder " + outdir + ": " + ec.message());
    }
    Plan(sources, set);

    bool toStdout = false;
    for (const std::string& output : outputs) toStdout = toStdout || output == kStdStream;
    // When a document goes to standard output, summaries go to standard error so that they do not
    // mix with it.
    std::ostream& report = toStdout ? std::cerr : std::cout;
    // The progress line is shown only for several inputs on a terminal and when not quiet. "\r"
    // and "\033[K" rewrite it in place.
    bool progress = sources.size() > 1 && isatty(STDERR_FILENO) && !quiet;
    std::vector<std::string> summaries;
    std::string traceText;
    RecordBytes lastRecord;
    for (size_t n = 0; n < sources.size(); ++n) {
      if (progress)
        std::cerr << "\r[" << n + 1 << "/" << sources.size() << "] " << InputLabel(sources[n])
                  << "\033[K" << std::flush;
      Input input = ReadInput(sources[n]);
      SelectById(input, settings.selects);
      RunOutcome outcome;
      {
        // Each input gets a new host with the module loaded again. The trace text is taken before
        // the host is destroyed at the end of the block.
        simhost::SimHost host;
        LoadModuleOrThrow(host, modulePath);
        host.suites.SetTracing(!trace.empty());
        try {
          outcome = RunFilter(host, input.document.doc, run);
        } catch (const ToolError& error) {  // name the input the module worked on
          // The error keeps its exit status and gains the input's label.
          throw ToolError(error.status(), InputLabel(input.path) + ": " + error.what());
        }
        if (!trace.empty())
          traceText += "# " + InputLabel(input.path) + "\n" + TraceText(host.suites);
      }
      Warn(outcome.warnings);
      // The before picture is drawn from the input document, and the -o outputs from the filter's
      // result.
      if (!before.empty()) {
        std::string path = OutputPath(before, outdir, input.name, ".before");
        set.Stage(path, [&](std::ostream& out) {
          Encode(out, path, "png", input.document.doc, input.document.source.get(), picture);
        });
      }
      for (const std::string& output : outputs) {
        std::string path = OutputPath(output, outdir, input.name, "");
        auto write = [&](std::ostream& out) {
          Encode(out, path, KindOf(path, &input), outcome.doc, input.document.source.get(),
                 picture);
        };
        if (path == kStdStream)
          set.StageStdout(write);
        else
          set.Stage(path, write);
      }
      // Only the last input's record is kept, so in a batch --save-record holds the final run's
      // record.
      lastRecord = outcome.record;
      summaries.push_back(Summary(input, outcome));
    }
    if (!saveRecord.empty())
      set.Stage(saveRecord, Extension(saveRecord) == "json"
                                ? RecordJson(lastRecord)
                                : std::string(lastRecord.begin(), lastRecord.end()));
    if (!trace.empty()) set.Stage(trace, traceText);
    // Outputs are only staged until this call. An error thrown earlier, for any input, leaves
    // Commit uncalled.
    set.Commit();
    if (progress)
      std::cerr << "\r" << sources.size() << " inputs done"
                << (outdir.empty() ? "" : ", outputs in " + outdir) << "\033[K\n";
    // Summaries are printed after the outputs are written. With progress shown, the final count
    // line takes their place.
    if (!quiet && !progress)
      for (const std::string& line : summaries) report << line << "\n";
    return kExitOk;
  }
};

}  // namespace

Command AddRunCommand(CLI::App& app) {
  // Shared so that the bound option fields and the returned callback refer to the same object
  // after this function returns.
  auto run = std::make_shared<RunCommand>();
  CLI::App* sub = app.add_subcommand("run", "run the filter on documents (none: the sample)");
  sub->add_option("INPUT", run->inputs, "JSON or SVG documents; - reads standard input");
  OneValue(sub->add_option("-o,--output", run->outputs,
                           "write the result: .json, .svg or .png; - for standard output "
                           "(repeatable)"));
  OneValue(sub->add_option("--before", run->before, "write a picture of the input (.png)"));
  OneValue(sub->add_option("--outdir", run->outdir, "folder for the outputs of each input"));
  OneValue(sub->add_option("--save-record", run->saveRecord,
                           "save the record after the run (.json or raw)"));
  OneValue(sub->add_option("--trace", run->trace,
                           "write the host's trace of the module's suite calls, one a line"));
  OneValue(sub->add_option("--format", run->format,
                           "what -o - writes: json, svg or png (default: the input's kind)"));
  // Both options are range-checked here. For() lets --width override --dpi.
  OneValue(sub->add_option("--dpi", run->picture.dpi, "picture resolution (default 72)"))
      ->check(CLI::Range(1.0, 10000.0));
  OneValue(sub->add_option("--width", run->picture.width, "picture width in pixels"))
      ->check(CLI::Range(1, kMaxPicturePixels));
  sub->add_flag("-q,--quiet", run->quiet, "print nothing but errors");
  sub->add_flag("-n,--dry-run", run->dryRun, "run and print the summary, write nothing");
  run->settings.Add(sub);
  AddVersion(sub);
  return {sub, [run] { return run->Execute(); }};
}

}  // namespace quibtool
