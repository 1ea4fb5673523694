// quibmesh presets, fields and info: what the module offers, as tables.
#include <cstdio>
#include <iostream>
#include <memory>

#include "CommandLine.h"
#include "RecordFields.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {

int Presets() {
  const PopupList& presets = PresetList();
  for (size_t n = 0; n < presets.entries.size(); ++n)
    std::printf("%2zu  %s\n", n, presets.entries[n].c_str() + 1);
  return kExitOk;
}

void PrintFields() {
  // The header and the rows use the same field widths, so the columns line up.
  std::printf("%-20s %6s  %-5s  %-10s  %-24s  %s\n", "field", "offset", "type", "default", "range",
              "control");
  for (const RecordField& field : RecordFields()) {
    std::string def = field.hasDefault ? FormatFieldValue(field, field.defaultValue) : "none";
    // Dialog-state fields without a default hold dialog positions, so no numeric range is shown
    // for them.
    std::string range = field.group == FieldGroup::kDialogState && !field.hasDefault
                            ? "dialog coordinates"
                            : FormatFieldValue(field, field.minimum) + " to " +
                                  FormatFieldValue(field, field.maximum);
    if (*field.unit) range += std::string(" ") + field.unit;
    // A nonzero control is the dialog item number. Zero falls back to naming the field's group.
    std::string control = field.control ? "item " + std::to_string(field.control)
                          : field.group == FieldGroup::kRunState ? "run state"
                                                                 : "dialog state";
    std::printf("%-20s %6u  %-5s  %-10s  %-24s  %s\n", field.name, field.offset,
                FieldTypeName(field.type), def.c_str(), range.c_str(), control.c_str());
  }
}

// Every list field with its entries by number, as --set takes them.
void PrintEntries() {
  for (const PopupList& list : PopupLists()) {
    std::printf("%s:\n", list.field);
    // Entries print by index, with the first character skipped as in the preset listing.
    for (size_t n = 0; n < list.entries.size(); ++n)
      std::printf("  %2zu  %s\n", n, list.entries[n].c_str() + 1);
  }
}

int Info(const std::string& given) {
  std::string path = FindModule(given);
  simhost::SimHost host;
  // Loading must succeed before anything is printed except errors, because everything below reads
  // host.module.
  LoadModuleOrThrow(host, path);
  const simhost::PiPLInfo& pipl = host.module.pipl;
  std::cout << "module: " << path << "\n";
  std::cout << "PiPL: kind " << pipl.kind << ", interface version " << pipl.interfaceVersion
            << ", entry point " << pipl.entryPoint << "\n";
  for (const std::string& property : pipl.properties)
    std::cout << "  property " << property << "\n";
  // Startup gives the module its chance to register a filter. Its status is shown only when none
  // was registered.
  HostErr started = host.Startup();
  if (const simhost::RegisteredFilter* filter = host.ModuleFilter())
    std::cout << "filter: \"" << filter->name << "\" in \"" << filter->category << "\" as \""
              << filter->title << "\""
              << (filter->rule.set ? ", enabled while a mesh is selected" : "") << "\n";
  else
    std::cout << "filter: none registered (Startup answered " << started << ")\n";
  // Shutdown runs whatever Startup answered, before the resources are listed from host.module.
  host.Shutdown();
  const simhost::ModuleResources& res = host.module.resources;
  std::cout << "resources:\n";
  for (const auto& [id, dialog] : res.dialogs)
    std::cout << "  dialog " << id << ": \"" << dialog.caption << "\", " << dialog.width << " x "
              << dialog.height << " units, " << dialog.items.size() << " items\n";
  for (const auto& [type, byId] : res.custom)
    for (const auto& [id, bytes] : byId)
      std::cout << "  " << type << " " << id << ": " << bytes.size() << " bytes\n";
  for (const auto& [id, text] : res.strings)
    std::cout << "  string " << id << ": \"" << text << "\"\n";
  if (res.hasVersion) {
    // fileVersion is printed as four dotted 16-bit parts.
    const uint16_t* v = res.version.fileVersion;
    std::cout << "  version " << v[0] << "." << v[1] << "." << v[2] << "." << v[3] << "\n";
    for (const auto& [block, entries] : res.version.strings)
      for (const auto& [key, value] : entries)
        std::cout << "    " << block << " " << key << ": " << value << "\n";
  }
  return kExitOk;
}

}  // namespace

Command AddPresetsCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("presets", "list the presets");
  AddVersion(sub);
  return {sub, Presets};
}

Command AddFieldsCommand(CLI::App& app) {
  // The flag lives in a shared_ptr so that CLI11 can write to it during parsing and the execute
  // lambda can read it after this function returns.
  auto entries = std::make_shared<bool>(false);
  CLI::App* sub = app.add_subcommand("fields", "list the record's fields");
  sub->add_flag("--entries", *entries, "list the entries of every list field, by number");
  AddVersion(sub);
  return {sub, [entries] {
            *entries ? PrintEntries() : PrintFields();
            return int(kExitOk);
          }};
}

Command AddInfoCommand(CLI::App& app) {
  // As with --entries, shared storage keeps the argument alive until the command runs. An empty
  // value is passed to FindModule unchanged.
  auto module = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand("info", "show a module's PiPL, filter and resources");
  sub->add_option("MODULE", *module, "module file (default: the one built with the tool)");
  AddVersion(sub);
  return {sub, [module] { return Info(*module); }};
}

}  // namespace quibtool
