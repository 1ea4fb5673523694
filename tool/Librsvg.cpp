/*
 * Hands a parsed pugixml tree to librsvg. The tree is serialised to text and read through an
 * in-memory GIO stream. The handle is given 96 dpi and a base file so relative references resolve.
 * A read failure becomes a ToolError naming the file.
 */
#include "Librsvg.h"

#include <gio/gio.h>

#include <sstream>

#include "ToolError.h"

namespace quibtool {

std::string TakeMessage(GError** error) {
  // The message is copied before g_clear_error frees the error and nulls the pointer. A null error
  // yields "unknown error".
  std::string reason = *error ? (*error)->message : "unknown error";
  g_clear_error(error);
  return reason;
}

RsvgPtr LoadDrawing(const pugi::xml_document& xml, const std::string& name) {
  std::ostringstream out;
  xml.save(out, "", pugi::format_raw | pugi::format_no_escapes);
  const std::string text = out.str();
  RsvgPtr handle(rsvg_handle_new_with_flags(RSVG_HANDLE_FLAGS_NONE), g_object_unref);
  // Lengths in physical units as CSS and Inkscape take them (librsvg's default is 90 dpi).
  rsvg_handle_set_dpi(handle.get(), 96);
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(name.c_str()),
                                                         g_object_unref);
  rsvg_handle_set_base_gfile(handle.get(), file.get());
  // The stream borrows `text`'s buffer without copying it. This works because `stream` is declared
  // after `text` and is destroyed first.
  std::unique_ptr<GInputStream, decltype(&g_object_unref)> stream(
      g_memory_input_stream_new_from_data(text.data(), gssize(text.size()), nullptr),
      g_object_unref);
  GError* error = nullptr;
  if (!rsvg_handle_read_stream_sync(handle.get(), stream.get(), nullptr, &error))
    throw ToolError(kExitBadDocument,
                    name + ": librsvg cannot draw the file: " + TakeMessage(&error));
  return handle;
}

}  // namespace quibtool
