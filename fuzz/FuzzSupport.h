// What every fuzz target shares: a failed check names itself and aborts, so the fuzzer
// keeps the input that broke a promise of the readers and writers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ToolError.h"

namespace quibfuzz {

inline void Expect(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

// Reads again what a writer of the tool wrote: a refusal breaks `promise`, and the
// reader's message says why.
template <typename Read>
auto ReadsBack(Read read, const char* promise) -> decltype(read()) {
  try {
    return read();
  } catch (const quibtool::ToolError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    Expect(false, promise);
    std::abort();
  }
}

inline std::string Text(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace quibfuzz
