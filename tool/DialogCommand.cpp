// quibmesh dialog: a picture of the parameter dialog as the user sees it when it closes.
#include <memory>

#include "CommandLine.h"
#include "DialogPicture.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {

struct DialogCommand {
  std::string input;
  std::string output;
  int page = 0;
  double scale = 2;
  SettingOptions settings;

  // Inputs are protected and the output name is checked before the settings are read or the module
  // is loaded, so a bad -o fails without running the filter.
  int Execute() {
    OutputSet set;
    set.ProtectInput(input);
    if (Extension(output) != "png") throw ToolError(kExitUsage, "-o takes a .png picture name");
    set.CheckOutput(output);
    RunSettings run = settings.Read(set);
    // Only an explicit --seed is copied into the run.
    if (settings.seed) run.seed = *settings.seed;
    // This command always goes through the dialog, overriding the useDialog value that Read
    // derived from --preset and --dialog.
    run.useDialog = true;
    // The page press is appended after any scripted actions, so it is the last action before the
    // dialog closes. Page 0 is the default and means --page was not given, since the option itself
    // only accepts 1 to 5.
    if (page != 0) run.dialogActions.push_back(simhost::user::Press(PageButton(page)));
    Input document = ReadInput(input);
    SelectById(document, settings.selects);
    simhost::SimHost host;
    LoadModuleOrThrow(host, FindModule(settings.module));
    RunOutcome outcome = RunFilter(host, document.document.doc, run);
    Warn(outcome.warnings);
    // The picture shows the last dialog of that name that the host displayed during the run.
    const simhost::DialogRecord* dialog = host.dialogs.LastShown("Quib_Mesh");
    if (!dialog) throw ToolError(kExitModule, "the module showed no parameter dialog");
    // Rendering finishes before Commit, so a throw from RenderDialogPng means Commit is never
    // reached.
    set.Stage(output, RenderDialogPng(*dialog, scale));
    set.Commit();
    return kExitOk;
  }
};

}  // namespace

Command AddDialogCommand(CLI::App& app) {
  // The object is shared so that the option bindings and the execute lambda keep referring to the
  // same object after this function returns.
  auto dialog = std::make_shared<DialogCommand>();
  CLI::App* sub = app.add_subcommand("dialog", "draw the parameter dialog as the user sees it");
  sub->add_option("INPUT", dialog->input, "document the dialog works on (default: the sample)");
  OneValue(sub->add_option("-o,--output", dialog->output, "the picture (.png)"))->required();
  OneValue(sub->add_option("--page", dialog->page, "page to show: 1 Colors ... 5 Settings"))
      ->check(CLI::Range(1, 5));
  OneValue(sub->add_option("--scale", dialog->scale, "pixels per dialog unit (default 2)"))
      ->check(CLI::Range(0.5, 8.0));
  dialog->settings.Add(sub);
  AddVersion(sub);
  return {sub, [dialog] { return dialog->Execute(); }};
}

}  // namespace quibtool
