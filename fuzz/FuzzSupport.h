// What every fuzz target shares: a failed check names itself and aborts, so the fuzzer
// keeps the input that broke a promise of the readers and writers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quibfuzz {

inline void Expect(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

inline std::string Text(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace quibfuzz
