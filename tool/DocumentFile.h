// A document from a file's bytes: SVG mesh gradients or the tool's JSON format.
#pragma once

#include <string>

#include "SvgMesh.h"

namespace quibtool {

// SVG when the name ends in .svg, or when it does not end in .json and the text begins
// with "<"; JSON otherwise.
bool LooksLikeSvg(const std::string& text, const std::string& name);

// The document, read as LooksLikeSvg says; `name` names it in error messages. Throws
// ToolError (bad document) for malformed or unusable documents.
SvgDocument ReadDocument(std::string text, const std::string& name);

}  // namespace quibtool
