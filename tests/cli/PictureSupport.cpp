/*
 * Decodes PNG bytes held in a string into a Picture of RGB triples, compares two pictures channel
 * by channel, and reads files as raw bytes. Decoding feeds cairo's PNG reader from the string
 * through a Cursor, then paints the image over white on an RGB24 surface. It then unpacks each
 * pixel word into red, green and blue. Any decoding failure returns an empty 0×0 Picture.
 */
#include "PictureSupport.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace clitest {
namespace {
// This does not own the string. "at" only grows, by each chunk cairo asks for.
struct Cursor {
  const std::string* bytes;
  size_t at;
};
cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  Cursor* cursor = static_cast<Cursor*>(closure);
  // Asking past the end reports a read error. A short or non-PNG string therefore leaves the
  // surface in an error state instead of reading outside the string.
  if (cursor->at + length > cursor->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes->data() + cursor->at, length);
  cursor->at += length;
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

Picture DecodePng(const std::string& bytes) {
  Picture picture;
  Cursor cursor{&bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadChunk, &cursor);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Composite on white so pictures with and without alpha compare alike.
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // RGB24 stores each pixel as a 32-bit word: red in bits 16–23, green in 8–15, blue in 0–7. The
    // top byte is unused, which the shifts below rely on.
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(flat);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(flat);
    picture.width = w;
    picture.height = h;
    const unsigned char* data = cairo_image_surface_get_data(flat);
    int stride = cairo_image_surface_get_stride(flat);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t pixel;
        // memcpy reads the word without relying on alignment.
        std::memcpy(&pixel, data + y * stride + x * 4, 4);
        picture.rgb.push_back(
            {int((pixel >> 16) & 255), int((pixel >> 8) & 255), int(pixel & 255)});
      }
    }
    cairo_surface_destroy(flat);
  }
  // The surface is destroyed even after a failed decode, because cairo returns an error surface
  // rather than null.
  cairo_surface_destroy(surface);
  return picture;
}

PictureDifference Compare(const Picture& a, const Picture& b) {
  double total = 0;
  size_t far = 0;
  // Only pixels present in both pictures are compared, but the totals are divided by a's count of
  // values. For example, (0,0,0) against (40,0,0) gives a total of 40 and one far value. Over 3
  // values, that is a mean of 13.3 and a share of 0.33.
  for (size_t n = 0; n < a.rgb.size() && n < b.rgb.size(); ++n)
    for (size_t c = 0; c < 3; ++c) {
      int d = std::abs(a.rgb[n][c] - b.rgb[n][c]);
      total += d;
      far += d > 32;
    }
  double values = double(a.rgb.size() * 3);
  return {total / values, double(far) / values};
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace clitest
