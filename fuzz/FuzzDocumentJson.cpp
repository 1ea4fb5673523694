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
  simhost::Document again =
      quibfuzz::ReadsBack([&] { return quibtool::ReadDocumentJson(written, "written.json"); },
                          "a written document reads back");
  quibfuzz::Expect(quibtool::WriteDocumentJson(again) == written,
                   "a written document reads back to itself");
  return 0;
}
