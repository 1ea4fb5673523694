// The studio's web page (studio/ at the top of the sources), built into the tool.
#pragma once

#include <cstddef>
#include <vector>

namespace quibtool {

struct StudioAsset {
  const char* path;  // relative to the page, e.g. "studio.js"
  const char* contentType;
  const unsigned char* bytes;
  size_t size;
};

const std::vector<StudioAsset>& StudioAssets();

}  // namespace quibtool
