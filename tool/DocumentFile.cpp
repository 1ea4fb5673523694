/*
 * Decides whether a document's text goes to the SVG reader or the JSON reader. Both return an
 * SvgDocument, and a JSON document fills only its doc part.
 */
#include "DocumentFile.h"

#include "DocumentJson.h"
#include "FileIO.h"

namespace quibtool {

bool LooksLikeSvg(const std::string& text, const std::string& name) {
  std::string ext = Extension(name);
  size_t first = text.find_first_not_of(" \t\r\n");
  // Leading whitespace is skipped before looking for '<'. A blank text not named .svg counts as
  // JSON.
  return ext == "svg" || (ext != "json" && first != std::string::npos && text[first] == '<');
}

SvgDocument ReadDocument(std::string text, const std::string& name) {
  if (LooksLikeSvg(text, name)) return ReadSvg(std::move(text), name);
  SvgDocument document;
  document.doc = ReadDocumentJson(text, name);
  return document;
}

}  // namespace quibtool
