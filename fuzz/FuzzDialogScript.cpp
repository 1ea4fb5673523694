// Dialog scripts: read into actions or refused with a message.
#include "FilterRun.h"
#include "FuzzSupport.h"
#include "ToolError.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  try {
    quibtool::ReadDialogScript(quibfuzz::Text(data, size), "fuzz.json");
  } catch (const quibtool::ToolError&) {
  }
  return 0;
}
