// Records, raw or JSON by name and content: whatever is read is written as JSON and as
// raw bytes, and both read back to the same 196 bytes.
#include "FilterRun.h"
#include "FuzzSupport.h"
#include "ToolError.h"

namespace {

void RoundTrip(const quibtool::RecordBytes& record) {
  std::string raw(record.begin(), record.end());
  quibfuzz::Expect(quibfuzz::ReadsBack([&] { return quibtool::ReadRecord(raw, "record.bin"); },
                                       "a raw record reads back") == record,
                   "a raw record reads back bit for bit");
  std::string json;
  try {
    json = quibtool::RecordJson(record);
  } catch (const quibtool::ToolError&) {
    return;  // a value JSON cannot hold is refused, not written
  }
  quibfuzz::Expect(quibfuzz::ReadsBack([&] { return quibtool::ReadRecord(json, "record.json"); },
                                       "a JSON record reads back") == record,
                   "a JSON record reads back bit for bit");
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
