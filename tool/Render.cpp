#include "Render.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ToolError.h"

namespace quibtool {

void ClipToPixels(cairo_t* cr, const PixelBox& box) {
  // The path keeps device coordinates; the matrix comes back before the clip.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_restore(cr);
  cairo_clip(cr);
}

namespace {

struct BlendMode {
  const char* name;
  cairo_operator_t op;
};

// The host's blending modes by number.
const BlendMode kBlendModes[16] = {
    {"normal", CAIRO_OPERATOR_OVER},
    {"multiply", CAIRO_OPERATOR_MULTIPLY},
    {"screen", CAIRO_OPERATOR_SCREEN},
    {"overlay", CAIRO_OPERATOR_OVERLAY},
    {"darken", CAIRO_OPERATOR_DARKEN},
    {"lighten", CAIRO_OPERATOR_LIGHTEN},
    {"colour dodge", CAIRO_OPERATOR_COLOR_DODGE},
    {"colour burn", CAIRO_OPERATOR_COLOR_BURN},
    {"hard light", CAIRO_OPERATOR_HARD_LIGHT},
    {"soft light", CAIRO_OPERATOR_SOFT_LIGHT},
    {"difference", CAIRO_OPERATOR_DIFFERENCE},
    {"exclusion", CAIRO_OPERATOR_EXCLUSION},
    {"hue", CAIRO_OPERATOR_HSL_HUE},
    {"saturation", CAIRO_OPERATOR_HSL_SATURATION},
    {"colour", CAIRO_OPERATOR_HSL_COLOR},
    {"luminosity", CAIRO_OPERATOR_HSL_LUMINOSITY},
};

double Unit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct Point {
  double x, y;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
Point At(const HostRealPoint& p) { return {p.h, p.v}; }

struct Box {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  void Add(Point p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
};

// The 16 control points of a patch as a tensor-product Bezier surface: p[u][v], u along
// i and v along j; the inner four are those that make it the same surface as the Coons
// patch of its sides.
struct TensorPatch {
  Point p[4][4];
};

TensorPatch PatchAt(const simhost::Mesh& mesh, int32_t i, int32_t j) {
  using simhost::kSegIMinus, simhost::kSegIPlus, simhost::kSegJMinus, simhost::kSegJPlus;
  const simhost::MeshVertex &a = mesh.At(i, j), &b = mesh.At(i + 1, j);
  const simhost::MeshVertex &c = mesh.At(i + 1, j + 1), &d = mesh.At(i, j + 1);
  TensorPatch t;
  auto& p = t.p;
  p[0][0] = At(a.anchor), p[1][0] = At(a.tangent[kSegIPlus]);
  p[2][0] = At(b.tangent[kSegIMinus]), p[3][0] = At(b.anchor);
  p[3][1] = At(b.tangent[kSegJPlus]), p[3][2] = At(c.tangent[kSegJMinus]), p[3][3] = At(c.anchor);
  p[2][3] = At(c.tangent[kSegIMinus]), p[1][3] = At(d.tangent[kSegIPlus]), p[0][3] = At(d.anchor);
  p[0][2] = At(d.tangent[kSegJMinus]), p[0][1] = At(a.tangent[kSegJPlus]);
  // Each inner point from the corner it is next to (u0, v0) and the far ones: the
  // weights that make a tensor patch equal to the Coons patch of the same sides.
  for (int u0 : {0, 3})
    for (int v0 : {0, 3}) {
      int u1 = u0 ? 2 : 1, v1 = v0 ? 2 : 1, uf = 3 - u0, vf = 3 - v0;
      p[u1][v1] = (1.0 / 9) * ((-4.0) * p[u0][v0] + 6.0 * (p[u1][v0] + p[u0][v1]) +
                               (-2.0) * (p[uf][v0] + p[u0][vf]) + 3.0 * (p[uf][v1] + p[u1][vf]) +
                               (-1.0) * p[uf][vf]);
    }
  return t;
}

// The part of a cubic Bezier curve between parameters t0 and t1, as a cubic of its own.
void Restrict(const Point in[4], double t0, double t1, Point out[4]) {
  // The blossom of the curve at three parameters gives every control point of a piece.
  auto blossom = [&](double a, double b, double c) {
    Point q[3] = {(1 - a) * in[0] + a * in[1], (1 - a) * in[1] + a * in[2],
                  (1 - a) * in[2] + a * in[3]};
    Point r[2] = {(1 - b) * q[0] + b * q[1], (1 - b) * q[1] + b * q[2]};
    return (1 - c) * r[0] + c * r[1];
  };
  out[0] = blossom(t0, t0, t0);
  out[1] = blossom(t0, t0, t1);
  out[2] = blossom(t0, t1, t1);
  out[3] = blossom(t1, t1, t1);
}

// The piece of the patch for u in [u0, u1] and v in [v0, v1].
TensorPatch Piece(const TensorPatch& t, double u0, double u1, double v0, double v1) {
  TensorPatch alongU, piece;
  for (int v = 0; v < 4; ++v) {
    Point column[4] = {t.p[0][v], t.p[1][v], t.p[2][v], t.p[3][v]}, cut[4];
    Restrict(column, u0, u1, cut);
    for (int u = 0; u < 4; ++u) alongU.p[u][v] = cut[u];
  }
  for (int u = 0; u < 4; ++u) Restrict(alongU.p[u], v0, v1, piece.p[u]);
  return piece;
}

// Patches handed to cairo a few hundred at a time and painted in order onto the target
// of `cr`, whose user space is artwork coordinates: a mesh of any size costs memory for
// one batch only. Each batch is painted within the box of its control points (a patch
// lies in the hull of its 16), so that cairo's work follows the patches' area.
class PatchPainter {
 public:
  explicit PatchPainter(cairo_t* cr) : cr_(cr) {}
  PatchPainter(const PatchPainter&) = delete;
  PatchPainter& operator=(const PatchPainter&) = delete;

  // One patch: corners in cairo's order (side 0 runs along i, side 1 along j, and back),
  // with its inner control points, and the colours of its four corners.
  void Add(const TensorPatch& t, const std::array<std::array<double, 3>, 4>& colors) {
    if (!pattern_) pattern_.reset(cairo_pattern_create_mesh());
    cairo_pattern_t* pattern = pattern_.get();
    const auto& p = t.p;
    cairo_mesh_pattern_begin_patch(pattern);
    cairo_mesh_pattern_move_to(pattern, p[0][0].x, p[0][0].y);
    cairo_mesh_pattern_curve_to(pattern, p[1][0].x, p[1][0].y, p[2][0].x, p[2][0].y, p[3][0].x,
                                p[3][0].y);
    cairo_mesh_pattern_curve_to(pattern, p[3][1].x, p[3][1].y, p[3][2].x, p[3][2].y, p[3][3].x,
                                p[3][3].y);
    cairo_mesh_pattern_curve_to(pattern, p[2][3].x, p[2][3].y, p[1][3].x, p[1][3].y, p[0][3].x,
                                p[0][3].y);
    cairo_mesh_pattern_curve_to(pattern, p[0][2].x, p[0][2].y, p[0][1].x, p[0][1].y, p[0][0].x,
                                p[0][0].y);
    const Point inner[4] = {p[1][1], p[2][1], p[2][2], p[1][2]};
    for (unsigned n = 0; n < 4; ++n) {
      cairo_mesh_pattern_set_control_point(pattern, n, inner[n].x, inner[n].y);
      cairo_mesh_pattern_set_corner_color_rgb(pattern, n, colors[n][0], colors[n][1], colors[n][2]);
    }
    cairo_mesh_pattern_end_patch(pattern);
    for (const auto& row : p)
      for (const Point& q : row) box_.Add(q);
    if (++count_ == kBatch) Flush();
  }

  void Flush() {
    if (!pattern_) return;
    // The box in whole device pixels: a clip edge through a pixel would fade it.
    Box device;
    for (Point corner : {Point{box_.left, box_.top}, Point{box_.right, box_.top},
                         Point{box_.left, box_.bottom}, Point{box_.right, box_.bottom}}) {
      cairo_user_to_device(cr_, &corner.x, &corner.y);
      device.Add(corner);
    }
    auto whole = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    cairo_save(cr_);
    ClipToPixels(cr_, {whole(std::floor(device.left)), whole(std::floor(device.top)),
                       whole(std::ceil(device.right)), whole(std::ceil(device.bottom))});
    cairo_set_source(cr_, pattern_.get());
    cairo_paint(cr_);
    cairo_restore(cr_);
    pattern_.reset();
    box_ = Box{};
    count_ = 0;
  }

 private:
  static constexpr int kBatch = 256;
  cairo_t* cr_;
  std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> pattern_{
      nullptr, cairo_pattern_destroy};
  Box box_;
  int count_ = 0;
};

double Distance(const HostRealPoint& a, const HostRealPoint& b) {
  return std::hypot(double(a.h) - b.h, double(a.v) - b.v);
}

// The slope of a colour channel at the middle of three vertices that lie d01 and d12
// apart: the mean of the two chords, flat at a peak or a dip, and never steeper than
// three times either chord, so the surface does not overshoot its neighbours.
double Slope(double v0, double v1, double v2, double d01, double d12) {
  if (!(d01 > 0 && d12 > 0)) return 0;
  if ((v0 > v1 && v1 < v2) || (v0 < v1 && v1 > v2)) return 0;
  double slope = 0.5 * ((v1 - v0) / d01 + (v2 - v1) / d12);
  if (std::fabs(slope) > std::fabs(3 * (v1 - v0) / d01)) slope = 3 * (v1 - v0) / d01;
  if (std::fabs(slope) > std::fabs(3 * (v2 - v1) / d12)) slope = 3 * (v2 - v1) / d12;
  return slope;
}

// Slopes along one line of vertices (values v at points p): inner ones from their
// neighbours, end ones so that the end piece is a parabola (the first from the second's
// slope as it is, the last from the one before it as just worked out).
std::vector<double> LineSlopes(const std::vector<double>& v, const std::vector<HostRealPoint>& p) {
  size_t n = v.size();
  std::vector<double> s(n, 0);
  for (size_t k = 1; k + 1 < n; ++k)
    s[k] = Slope(v[k - 1], v[k], v[k + 1], Distance(p[k - 1], p[k]), Distance(p[k + 1], p[k]));
  double first = Distance(p[1], p[0]), last = Distance(p[n - 1], p[n - 2]);
  s[0] = first > 0 ? 2 * (v[1] - v[0]) / first - s[1] : 0;
  s[n - 1] = last > 0 ? 2 * (v[n - 1] - v[n - 2]) / last - s[n - 2] : 0;
  return s;
}

// Hermite weights at t of: the value at 0, the value at 1, the slope at 0, the slope at 1.
std::array<double, 4> Hermite(double t) {
  double t2 = t * t, t3 = t2 * t;
  return {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
}

constexpr int kBicubicCuts = 8;

// Slopes of each channel along one axis of the mesh (0: along i, across the columns; 1:
// along j, down the rows), per unit of distance between vertices, by vertex.
std::vector<std::array<double, 3>> AxisSlopes(const simhost::Mesh& mesh,
                                              const std::vector<std::array<double, 3>>& rgb,
                                              int axis) {
  const int32_t lines = axis == 0 ? mesh.nj + 1 : mesh.ni + 1;
  const int32_t length = axis == 0 ? mesh.ni + 1 : mesh.nj + 1;
  auto index = [&](int32_t line, int32_t k) {
    return axis == 0 ? size_t(k) * size_t(mesh.nj + 1) + size_t(line)
                     : size_t(line) * size_t(mesh.nj + 1) + size_t(k);
  };
  std::vector<std::array<double, 3>> slopes(rgb.size());
  std::vector<double> v(size_t(length), 0);
  std::vector<HostRealPoint> p(size_t(length), HostRealPoint{});
  for (size_t ch = 0; ch < 3; ++ch)
    for (int32_t line = 0; line < lines; ++line) {
      for (int32_t k = 0; k < length; ++k)
        v[size_t(k)] = rgb[index(line, k)][ch], p[size_t(k)] = mesh.vertices[index(line, k)].anchor;
      std::vector<double> s = LineSlopes(v, p);
      for (int32_t k = 0; k < length; ++k) slopes[index(line, k)][ch] = s[size_t(k)];
    }
  return slopes;
}

void PaintBicubicPatches(PatchPainter* painter, const simhost::Mesh& mesh,
                         const simhost::Document& doc) {
  const int32_t ni = mesh.ni, nj = mesh.nj;
  auto index = [&](int32_t i, int32_t j) { return size_t(i) * size_t(nj + 1) + size_t(j); };
  std::vector<std::array<double, 3>> rgb(mesh.vertices.size());
  for (size_t n = 0; n < rgb.size(); ++n) rgb[n] = DisplayRgb(mesh.vertices[n].color, doc);
  const std::vector<std::array<double, 3>> slopeI = AxisSlopes(mesh, rgb, 0);
  const std::vector<std::array<double, 3>> slopeJ = AxisSlopes(mesh, rgb, 1);
  for (int32_t j = 0; j < nj; ++j) {
    for (int32_t i = 0; i < ni; ++i) {
      const size_t a = index(i, j), b = index(i, j + 1), c = index(i + 1, j),
                   d = index(i + 1, j + 1);
      // Lengths of the patch's sides, corner to corner, scale the slopes to the patch.
      const double lengthJ0 = Distance(mesh.vertices[a].anchor, mesh.vertices[b].anchor);
      const double lengthJ1 = Distance(mesh.vertices[c].anchor, mesh.vertices[d].anchor);
      const double lengthI0 = Distance(mesh.vertices[a].anchor, mesh.vertices[c].anchor);
      const double lengthI1 = Distance(mesh.vertices[b].anchor, mesh.vertices[d].anchor);
      // The colour at x along j and y along i (both 0..1), each channel clamped.
      auto color = [&](double x, double y) {
        std::array<double, 4> hx = Hermite(x), hy = Hermite(y);
        std::array<double, 3> out;
        for (size_t ch = 0; ch < 3; ++ch) {
          // [x weight][y weight]: values at the corners, slopes along j, slopes along i;
          // the cross slopes are zero.
          const double m[4][4] = {
              {rgb[a][ch], rgb[c][ch], slopeI[a][ch] * lengthI0, slopeI[c][ch] * lengthI0},
              {rgb[b][ch], rgb[d][ch], slopeI[b][ch] * lengthI1, slopeI[d][ch] * lengthI1},
              {slopeJ[a][ch] * lengthJ0, slopeJ[c][ch] * lengthJ1, 0, 0},
              {slopeJ[b][ch] * lengthJ0, slopeJ[d][ch] * lengthJ1, 0, 0}};
          double sum = 0;
          for (size_t p = 0; p < 4; ++p)
            for (size_t q = 0; q < 4; ++q) sum += hx[p] * hy[q] * m[p][q];
          out[ch] = std::clamp(sum, 0.0, 1.0);
        }
        return out;
      };
      const TensorPatch whole = PatchAt(mesh, i, j);
      for (int k = 0; k < kBicubicCuts; ++k) {
        for (int l = 0; l < kBicubicCuts; ++l) {
          const double v0 = double(k) / kBicubicCuts, v1 = double(k + 1) / kBicubicCuts;
          const double u0 = double(l) / kBicubicCuts, u1 = double(l + 1) / kBicubicCuts;
          painter->Add(Piece(whole, u0, u1, v0, v1),
                       {color(v0, u0), color(v0, u1), color(v1, u1), color(v1, u0)});
        }
      }
    }
  }
}

}  // namespace

std::array<double, 3> DisplayRgb(const HostColor& color, const simhost::Document& doc) {
  auto v = [&](int n) { return Unit(color.c[n].value); };
  switch (color.kind) {
    case kHostColorGray:
      return {1 - v(0), 1 - v(0), 1 - v(0)};
    case kHostColorProcess:
      return {(1 - v(0)) * (1 - v(3)), (1 - v(1)) * (1 - v(3)), (1 - v(2)) * (1 - v(3))};
    case kHostColorCustom: {
      int32_t ref = color.c[0].ref;
      if (ref < 0 || size_t(ref) >= doc.customColors.size()) return {0.5, 0.5, 0.5};
      const simhost::CustomColor& custom = doc.customColors[size_t(ref)];
      double tint = v(1);
      return {1 - tint * (1 - Unit(custom.red)), 1 - tint * (1 - Unit(custom.green)),
              1 - tint * (1 - Unit(custom.blue))};
    }
    case kHostColorRGB:
      return {v(0), v(1), v(2)};
    default:  // kinds with no colour of their own to show
      return {0.5, 0.5, 0.5};
  }
}

int BlendOperator(int32_t blendMode) {
  if (blendMode < 0 || blendMode > 15) return CAIRO_OPERATOR_OVER;
  return kBlendModes[blendMode].op;
}

const char* BlendModeName(int32_t blendMode) {
  if (blendMode < 0 || blendMode > 15) return "normal";
  return kBlendModes[blendMode].name;
}

namespace {

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Every point of a mesh must lie within the picture grown by twice its larger side on
// every side: cairo's cost grows with a patch's size in pixels, and its coordinates are
// bounded.
void CheckReach(const simhost::Document& doc, double scale, double width, double height) {
  double reach = 2 * std::max(width, height) / scale;  // in points
  double left = -reach, right = doc.width + reach, bottom = -reach, top = doc.height + reach;
  for (size_t n = 0; n < doc.art.size(); ++n) {
    const simhost::ArtObject& art = doc.art[n];
    if (art.type != kHostArtTypeMesh) continue;
    for (const simhost::MeshVertex& vertex : art.mesh.vertices)
      for (const HostRealPoint* p : {&vertex.anchor, &vertex.tangent[0], &vertex.tangent[1],
                                     &vertex.tangent[2], &vertex.tangent[3]})
        if (!(p->h >= left && p->h <= right && p->v >= bottom && p->v <= top))
          throw ToolError(kExitOutput, "art[" + std::to_string(n) + "] has a point at (" +
                                           Points(p->h) + ", " + Points(p->v) +
                                           ") points, beyond what a picture of this page can " +
                                           "show (" + Points(left) + " to " + Points(right) + ", " +
                                           Points(bottom) + " to " + Points(top) + ")");
  }
}

}  // namespace

SurfacePtr WhitePage(const simhost::Document& doc, const RenderOptions& options) {
  // Sizes are checked as reals, before anything is cut to an integer.
  double wide = doc.width * options.scale, high = doc.height * options.scale;
  if (!(options.scale > 0) || !std::isfinite(options.scale))
    throw ToolError(kExitUsage, "the picture's resolution must be a positive number");
  if (!(wide < kMaxPicturePixels + 0.5 && high < kMaxPicturePixels + 0.5))
    throw ToolError(kExitOutput, "the picture would be " + Points(wide) + " x " + Points(high) +
                                     " pixels, more than " + std::to_string(kMaxPicturePixels) +
                                     " a side; choose a lower resolution");
  int width = std::max(1, int(std::lround(wide)));
  int height = std::max(1, int(std::lround(high)));
  CheckReach(doc, options.scale, width, height);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                     cairo_surface_destroy);
  ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  return surface;
}

cairo_matrix_t ArtToPixels(const simhost::Document& doc, const RenderOptions& options) {
  // Artwork coordinates grow upward from the page's bottom left.
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, options.scale, 0, 0, -options.scale, 0, doc.height * options.scale);
  return flip;
}

std::string RenderPng(const simhost::Document& doc, const RenderOptions& options) {
  SurfacePtr surface = WhitePage(doc, options);
  ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
  cairo_matrix_t flip = ArtToPixels(doc, options);
  cairo_set_matrix(cr.get(), &flip);

  for (const simhost::ArtObject& art : doc.art) {
    if (art.type != kHostArtTypeMesh) {
      const HostRealRect& b = art.otherBounds;
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
      cairo_rectangle(cr.get(), b.left, b.bottom, b.right - b.left, b.top - b.bottom);
      cairo_set_source_rgba(cr.get(), 0.5, 0.5, 0.5, 0.8);
      cairo_set_line_width(cr.get(), 1 / options.scale);
      cairo_stroke(cr.get());
      continue;
    }
    PixelBox box = MeshPixels(art.mesh, flip, surface.get());
    if (box.Empty()) continue;
    cairo_save(cr.get());
    ClipToPixels(cr.get(), box);
    cairo_push_group(cr.get());
    PaintMesh(cr.get(), art.mesh, doc, MeshShading::kCoons);
    cairo_pop_group_to_source(cr.get());
    cairo_set_operator(cr.get(), cairo_operator_t(BlendOperator(art.blendMode)));
    cairo_paint_with_alpha(cr.get(), Unit(art.opacity));
    cairo_restore(cr.get());
  }
  return PngBytes(surface.get());
}

namespace {

bool Whole(const simhost::Mesh& mesh) {
  return mesh.ni >= 1 && mesh.nj >= 1 &&
         mesh.vertices.size() == size_t(mesh.ni + 1) * size_t(mesh.nj + 1);
}

}  // namespace

void PaintMesh(cairo_t* cr, const simhost::Mesh& mesh, const simhost::Document& doc,
               MeshShading shading) {
  if (!Whole(mesh)) return;
  PatchPainter painter(cr);
  if (shading == MeshShading::kBicubic) {
    PaintBicubicPatches(&painter, mesh, doc);
  } else {
    for (int32_t j = 0; j < mesh.nj; ++j)
      for (int32_t i = 0; i < mesh.ni; ++i) {
        std::array<std::array<double, 3>, 4> colors;
        const simhost::MeshVertex* corner[4] = {&mesh.At(i, j), &mesh.At(i + 1, j),
                                                &mesh.At(i + 1, j + 1), &mesh.At(i, j + 1)};
        for (size_t n = 0; n < 4; ++n) colors[n] = DisplayRgb(corner[n]->color, doc);
        painter.Add(PatchAt(mesh, i, j), colors);
      }
  }
  painter.Flush();
}

PixelBox MeshPixels(const simhost::Mesh& mesh, const cairo_matrix_t& toPixels,
                    cairo_surface_t* page) {
  PixelBox pixels;
  if (!Whole(mesh)) return pixels;
  Box box;
  for (int32_t j = 0; j < mesh.nj; ++j)
    for (int32_t i = 0; i < mesh.ni; ++i)
      for (const auto& row : PatchAt(mesh, i, j).p)
        for (Point p : row) {
          cairo_matrix_transform_point(&toPixels, &p.x, &p.y);
          box.Add(p);
        }
  // Whole pixels that hold the box, within the page.
  const double width = cairo_image_surface_get_width(page);
  const double height = cairo_image_surface_get_height(page);
  pixels.left = int(std::clamp(std::floor(box.left), 0.0, width));
  pixels.top = int(std::clamp(std::floor(box.top), 0.0, height));
  pixels.right = int(std::clamp(std::ceil(box.right), 0.0, width));
  pixels.bottom = int(std::clamp(std::ceil(box.bottom), 0.0, height));
  return pixels;
}

std::string PngBytes(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  std::string png;
  if (cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS)
    throw ToolError(kExitOutput, "cannot encode the picture");
  return png;
}

}  // namespace quibtool
