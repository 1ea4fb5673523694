// Document JSON: whatever the reader accepts, the writer writes, and that reads back to
// the same document.
#include "DocumentJson.h"
#include "FuzzSupport.h"
#include "ToolError.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  simhost::Document doc;
  try {
    doc = quibtool::ReadDocumentJson(quibfuzz::Text(data, size), "fuzz.json");
  } catch (const quibtool::ToolError&) {
    return 0;
  }
  std::string written = quibtool::WriteDocumentJson(doc);
  try {
    simhost::Document again = quibtool::ReadDocumentJson(written, "written.json");
    quibfuzz::Expect(quibtool::WriteDocumentJson(again) == written,
                     "a written document reads back to itself");
  } catch (const quibtool::ToolError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    quibfuzz::Expect(false, "a written document reads back");
  }
  return 0;
}
