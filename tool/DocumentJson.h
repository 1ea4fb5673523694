// The tool's own document format: JSON, lossless for everything the host models.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "simhost/Document.h"

namespace quibtool {

// Parses a document. `source` names the file in messages. Throws ToolError (bad
// document) with line and column for malformed JSON and with the path of the value
// ("art[0].mesh.vertices[3].anchor") for content the host cannot hold.
simhost::Document ReadDocumentJson(const std::string& text, const std::string& source);

// Throws ToolError (output) naming the first real of the document that is not finite:
// no file format of the tool holds one.
void CheckFinite(const simhost::Document& doc);

// The document as indented JSON with a final newline, written as it goes. Reals are
// written with the shortest text that reads back to the same 32-bit value.
void WriteDocumentJson(std::ostream& out, const simhost::Document& doc);
std::string WriteDocumentJson(const simhost::Document& doc);

// Whether a number read from a file fits a 32-bit real of the host: finite and within
// its range once rounded to it. The shortest text of the largest real, 3.4028235e+38,
// reads as a little more than that real, and must read back.
bool FitsHostReal(double value);

// JSON numbers of records and documents: the shortest text of a 32-bit real.
double ShortestDouble(float value);

// The most patches a mesh has along either side, in every format the tool reads.
constexpr int32_t kMaxPatchesPerSide = 10000;

// The deepest nesting of arrays and objects the tool reads.
constexpr size_t kMaxJsonDepth = 64;

// Parses JSON text; malformed text throws ToolError with `status`, naming the source, the
// line and column and the parser's reason; so does nesting deeper than kMaxJsonDepth.
nlohmann::json ParseJson(const std::string& text, const std::string& source, int status);

// "line L, column C" of a byte offset in a text.
std::string LineColumn(const std::string& text, size_t offset);

}  // namespace quibtool
