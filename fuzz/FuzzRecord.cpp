// Records, raw or JSON by name and content: whatever is read is written as JSON and as
// raw bytes, and both read back to the same 196 bytes.
#include "FilterRun.h"
#include "FuzzSupport.h"
#include "ToolError.h"

namespace {

void RoundTrip(const quibtool::RecordBytes& record) {
  std::string raw(record.begin(), record.end());
  try {
    quibfuzz::Expect(quibtool::ReadRecord(raw, "record.bin") == record,
                     "a raw record reads back bit for bit");
  } catch (const quibtool::ToolError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    quibfuzz::Expect(false, "a raw record reads back");
  }
  std::string json;
  try {
    json = quibtool::RecordJson(record);
  } catch (const quibtool::ToolError&) {
    return;  // a value JSON cannot hold is refused, not written
  }
  try {
    quibfuzz::Expect(quibtool::ReadRecord(json, "record.json") == record,
                     "a JSON record reads back bit for bit");
  } catch (const quibtool::ToolError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    quibfuzz::Expect(false, "a JSON record reads back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  std::string bytes = quibfuzz::Text(data, size);
  for (const char* name : {"fuzz.json", "fuzz.rec"}) {
    try {
      RoundTrip(quibtool::ReadRecord(bytes, name));
    } catch (const quibtool::ToolError&) {
    }
  }
  return 0;
}
