// librsvg, which draws and measures everything of an SVG that is not a mesh: loading a
// drawing from a parsed tree.
#pragma once

#include <librsvg/rsvg.h>

#include <memory>
#include <pugixml.hpp>
#include <string>

namespace quibtool {

using RsvgPtr = std::unique_ptr<RsvgHandle, void (*)(void*)>;

// The tree as librsvg reads it. Images and other files the drawing names are found
// beside `name`, the file it came from. Throws ToolError (status 3, naming the file)
// when librsvg cannot read it.
RsvgPtr LoadDrawing(const pugi::xml_document& xml, const std::string& name);

// The message of a librsvg error, which it clears.
std::string TakeMessage(GError** error);

}  // namespace quibtool
