// Scripted draws: every line is a number from 0 up to 1 or a clear refusal.
#include "FilterRun.h"
#include "FuzzSupport.h"
#include "ToolError.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  try {
    for (float draw : quibtool::ReadDraws(quibfuzz::Text(data, size), "fuzz.txt"))
      quibfuzz::Expect(draw >= 0 && draw < 1, "a draw lies from 0 up to 1");
  } catch (const quibtool::ToolError&) {
  }
  return 0;
}
