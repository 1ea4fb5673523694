/*
 * Reads and writes the tool's JSON document format. Reading streams the text through a SAX builder
 * with a depth limit. Mesh vertex arrays are not kept in the tree: each vertex goes straight to
 * Reader::Vertex as soon as it is parsed. Reader::Read then walks the rest of the tree, checks
 * every key and value, and moves the collected vertices into their meshes. Every reading error
 * names its place through Path, which becomes text only on failure. Writing first checks that
 * every real is finite, then streams the layout dump(1) would produce, writing colours in a named
 * form only when that loses no bits.
 */
#include "DocumentJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ToolError.h"

namespace quibtool {
namespace {

using nlohmann::json;
using simhost::ArtObject;
using simhost::Document;
using simhost::Mesh;
using simhost::MeshVertex;

// Fixes the slot order of a vertex's tangent and smooth arrays. Reading and writing both index by
// it, so slot 0 is i- and slot 3 is j+ in the JSON.
const char* const kSlotKeys[4] = {"i-", "i+", "j-", "j+"};
constexpr const char* kFormatName = "quibmesh-document";
constexpr int kFormatVersion = 1;

// The field's raw bits let WriteColor tell an all-zero field apart from one holding -0 or a NaN,
// which compare to 0 differently as floats.
uint32_t Bits(HostColorField field) {
  uint32_t bits;
  std::memcpy(&bits, &field, 4);
  return bits;
}

// Where a value stands in the document ("art[0].mesh.ni"), spelled out only for a message:
// reading a big mesh makes no text for the places of values that are fine. A path points
// at the one it extends, so it lives no longer than that one.
class Path {
 public:
  Path() = default;  // the document itself
  // Each step stores only a pointer to its parent plus a key or an index. Nothing is formatted
  // until Text is called.
  Path operator/(const char* key) const& { return Path(this, key, 0); }
  Path operator[](size_t index) const& { return Path(this, nullptr, index); }
  // Not from a temporary, which would be gone before the path is spelled out.
  Path operator/(const char* key) const&& = delete;
  Path operator[](size_t index) const&& = delete;
  // Recursion reaches the root first, and the root adds no text, so a top-level key gets no
  // leading dot. For example, document / "art", then [0], then / "mesh" gives art[0].mesh, and the
  // root alone gives "document".
  std::string Text() const {
    if (!parent_) return "document";
    std::string text = parent_->parent_ ? parent_->Text() : "";
    if (key_) return text + (text.empty() ? "" : ".") + key_;
    return text + "[" + std::to_string(index_) + "]";
  }

 private:
  Path(const Path* parent, const char* key, size_t index)
      : parent_(parent), key_(key), index_(index) {}
  const Path* parent_ = nullptr;
  const char* key_ = nullptr;
  size_t index_ = 0;
};

// Reading: every problem names the path of the value.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Messages take the form "source: path: problem", and the exit status marks the document as bad.
  [[noreturn]] void Fail(const Path& path, const std::string& problem) const {
    throw ToolError(kExitBadDocument, source_ + ": " + path.Text() + ": " + problem);
  }

  const json& Member(const json& object, const Path& path, const char* key) const {
    auto it = object.find(key);
    // Member never returns for a missing key, so callers can use the reference directly.
    if (it == object.end()) Fail(path, std::string("missing \"") + key + "\"");
    return *it;
  }

  void OnlyKeys(const json& object, const Path& path,
                std::initializer_list<const char*> keys) const {
    // Callers run this before any Member lookup on the same value, so a non-object is reported as
    // such rather than as a missing key.
    if (!object.is_object()) Fail(path, "expected an object");
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool known = false;
      // This is a linear match over a few allowed keys. A key repeated in the text has already
      // been collapsed by the builder, with the last value kept.
      for (const char* key : keys) known = known || it.key() == key;
      if (!known) Fail(path, "unknown key \"" + it.key() + "\"");
    }
  }

  HostReal Real(const json& value, const Path& path) const {
    if (!value.is_number()) Fail(path, "expected a number");
    double number = value.get<double>();
    if (!std::isfinite(number)) Fail(path, "the number is not finite");
    // A double can be finite and still become infinite as a float, for example 1e39. Such a value
    // is rejected here instead of being stored as infinity.
    if (!FitsHostReal(number)) Fail(path, "the number is too large for a 32-bit real");
    return HostReal(number);
  }

  int64_t Integer(const json& value, const Path& path, int64_t lo, int64_t hi) const {
    if (!value.is_number_integer()) Fail(path, "expected a whole number");
    // Unsigned values above INT64_MAX cannot be represented as int64_t. They are caught before
    // conversion and get the same range message as other out-of-range numbers.
    bool huge = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX);
    int64_t number = huge ? 0 : value.get<int64_t>();
    if (huge || number < lo || number > hi)
      Fail(path,
           "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return number;
  }

  bool Bool(const json& value, const Path& path) const {
    if (!value.is_boolean()) Fail(path, "expected true or false");
    return value.get<bool>();
  }

  template <size_t count>
  std::array<HostReal, count> Reals(const json& value, const Path& path, const char* what) const {
    // The size is checked before any element is read, so an array of the wrong length is reported
    // at the array's path, not at an element's.
    if (!value.is_array() || value.size() != count) Fail(path, std::string("expected ") + what);
    std::array<HostReal, count> reals;
    for (size_t n = 0; n < count; ++n) reals[n] = Real(value[n], path[n]);
    return reals;
  }

  HostRealPoint Point(const json& value, const Path& path) const {
    std::array<HostReal, 2> xy = Reals<2>(value, path, "a point [x, y]");
    return {xy[0], xy[1]};
  }

  // A colour whose channels are one array under `key`, the only key besides "kind".
  template <size_t count>
  void Channels(const json& value, const Path& path, const char* key, const char* what,
                HostColor* color) const {
    OnlyKeys(value, path, {"kind", key});
    // This fails on a missing or unknown key before reading channels. Only the first count fields
    // are written; the rest stay zero from the caller's value-initialised colour.
    std::array<HostReal, count> channels = Reals<count>(Member(value, path, key), path / key, what);
    for (size_t n = 0; n < count; ++n) color->c[n].value = channels[n];
  }

  HostColor Color(const json& value, const Path& path) const {
    HostColor color{};
    if (!value.is_object()) Fail(path, "expected a colour object");
    const json& kind = Member(value, path, "kind");
    // A numeric kind selects the raw form, the one WriteColor uses for colours that no named form
    // can hold exactly. The four fields are taken as bits, not as values.
    if (kind.is_number()) {
      OnlyKeys(value, path, {"kind", "raw"});
      color.kind = int32_t(Integer(kind, path / "kind", INT32_MIN, INT32_MAX));
      const json& raw = Member(value, path, "raw");
      const Path rawPath = path / "raw";
      if (!raw.is_array() || raw.size() != 4) Fail(rawPath, "expected four 32-bit fields");
      for (size_t n = 0; n < 4; ++n) {
        uint32_t bits =
            uint32_t(Integer(raw[n], rawPath[n], 0, std::numeric_limits<uint32_t>::max()));
        std::memcpy(&color.c[n], &bits, 4);
      }
      return color;
    }
    if (!kind.is_string()) Fail(path / "kind", "expected a colour kind");
    std::string name = kind.get<std::string>();
    // Named kinds leave their unused fields zero, from the value-initialised colour above.
    if (name == "gray") {
      OnlyKeys(value, path, {"kind", "gray"});
      color.kind = kHostColorGray;
      color.c[0].value = Real(Member(value, path, "gray"), path / "gray");
    } else if (name == "process") {
      Channels<4>(value, path, "cmyk", "[cyan, magenta, yellow, black]", &color);
      color.kind = kHostColorProcess;
    } else if (name == "custom") {
      OnlyKeys(value, path, {"kind", "ref", "tint"});
      color.kind = kHostColorCustom;
      // For the custom kind, the first field holds a reference number rather than a real, and the
      // tint goes in the second field.
      color.c[0].ref =
          int32_t(Integer(Member(value, path, "ref"), path / "ref", INT32_MIN, INT32_MAX));
      color.c[1].value = Real(Member(value, path, "tint"), path / "tint");
    } else if (name == "rgb") {
      Channels<3>(value, path, "rgb", "[red, green, blue]", &color);
      color.kind = kHostColorRGB;
    } else {
      Fail(path / "kind", "unknown colour kind \"" + name +
                              "\" (gray, process, custom, rgb, or a number with \"raw\")");
    }
    return color;
  }

  MeshVertex Vertex(const json& value, const Path& path) const {
    // A vertex needs exactly these four keys. Extras are refused here, and missing ones are
    // refused by Member below.
    OnlyKeys(value, path, {"anchor", "color", "tangents", "smooth"});
    MeshVertex vertex;
    vertex.anchor = Point(Member(value, path, "anchor"), path / "anchor");
    vertex.color = Color(Member(value, path, "color"), path / "color");
    const json& tangents = Member(value, path, "tangents");
    const json& smooth = Member(value, path, "smooth");
    OnlyKeys(tangents, path / "tangents", {"i-", "i+", "j-", "j+"});
    OnlyKeys(smooth, path / "smooth", {"i-", "i+", "j-", "j+"});
    const Path tangentsPath = path / "tangents", smoothPath = path / "smooth";
    // Each of the four slots must appear in both the tangents and the smooth objects.
    for (int slot = 0; slot < 4; ++slot) {
      const char* key = kSlotKeys[slot];
      vertex.tangent[slot] = Point(Member(tangents, tangentsPath, key), tangentsPath / key);
      vertex.smooth[slot] = Bool(Member(smooth, smoothPath, key), smoothPath / key);
    }
    return vertex;
  }

  // The mesh of art object `artIndex`; its vertices were read while the text was parsed.
  Mesh MeshOf(const json& value, const Path& path, std::vector<MeshVertex>* read) const {
    OnlyKeys(value, path, {"ni", "nj", "vertices"});
    Mesh mesh;
    // A mesh of ni x nj patches has (ni + 1) * (nj + 1) vertices. For example, 2 x 3 patches need
    // 12.
    mesh.ni = int32_t(Integer(Member(value, path, "ni"), path / "ni", 1, kMaxPatchesPerSide));
    mesh.nj = int32_t(Integer(Member(value, path, "nj"), path / "nj", 1, kMaxPatchesPerSide));
    const json& vertices = Member(value, path, "vertices");
    // The vertices were already collected into `read` while the text was parsed. The builder kept
    // none of them in the tree, so the array itself is only checked for its type.
    if (!vertices.is_array()) Fail(path / "vertices", "expected an array of vertices");
    size_t expected = size_t(mesh.ni + 1) * size_t(mesh.nj + 1);
    if (read->size() != expected)
      Fail(path / "vertices", std::to_string(read->size()) + " vertices, but " +
                                  std::to_string(mesh.ni) + " x " + std::to_string(mesh.nj) +
                                  " patches need " + std::to_string(expected));
    // The collected list is moved into the mesh, which empties the builder's entry for this
    // object.
    mesh.vertices = std::move(*read);
    return mesh;
  }

  ArtObject Art(const json& value, const Path& path, std::vector<MeshVertex>* vertices) const {
    if (!value.is_object()) Fail(path, "expected an art object");
    ArtObject art;
    const json& type = Member(value, path, "type");
    // A type that is not a string reads as an empty name and falls through to the failure below.
    std::string typeName = type.is_string() ? type.get<std::string>() : "";
    if (typeName == "mesh") {
      OnlyKeys(value, path, {"type", "id", "selected", "opacity", "blendMode", "mesh"});
      art.type = kHostArtTypeMesh;
      art.mesh = MeshOf(Member(value, path, "mesh"), path / "mesh", vertices);
    } else if (typeName == "other") {
      OnlyKeys(value, path, {"type", "id", "selected", "opacity", "blendMode", "bounds"});
      art.type = kHostArtTypeOther;
      std::array<HostReal, 4> b = Reals<4>(Member(value, path, "bounds"), path / "bounds",
                                           "bounds [left, top, right, bottom]");
      art.otherBounds = {b[0], b[1], b[2], b[3]};
    } else {
      Fail(path / "type", "expected \"mesh\" or \"other\"");
    }
    // The id is optional. An absent id leaves the object's id empty, and the writer then leaves
    // the key out.
    if (value.contains("id")) {
      if (!value["id"].is_string()) Fail(path / "id", "expected a string");
      art.id = value["id"].get<std::string>();
    }
    art.selected = Bool(Member(value, path, "selected"), path / "selected");
    art.opacity = Real(Member(value, path, "opacity"), path / "opacity");
    // Opacity must lie from 0 to 1. NaN never reaches this check, because Real refuses numbers
    // that are not finite.
    if (art.opacity < 0 || art.opacity > 1) Fail(path / "opacity", "expected 0 to 1");
    // The blend mode must be a whole number from 0 to 15.
    art.blendMode = int32_t(Integer(Member(value, path, "blendMode"), path / "blendMode", 0, 15));
    return art;
  }

  // `vertices` holds, by art object, the vertices read while the text was parsed.
  Document Read(const json& root, std::vector<std::vector<MeshVertex>>* vertices) const {
    const Path document;
    OnlyKeys(root, document, {"format", "version", "page", "customColors", "view", "art"});
    // format and version may be absent, but when present they must equal the expected values as
    // JSON values, so the string "1" is not accepted as version 1.
    if (root.contains("format") && root["format"] != kFormatName)
      Fail(document / "format", std::string("expected \"") + kFormatName + "\"");
    if (root.contains("version") && root["version"] != kFormatVersion)
      Fail(document / "version", "this tool reads version " + std::to_string(kFormatVersion));
    Document doc;
    const Path pagePath = document / "page";
    // The page is required, unlike customColors and view, which may be absent.
    const json& page = Member(root, document, "page");
    OnlyKeys(page, pagePath, {"width", "height"});
    doc.width = Real(Member(page, pagePath, "width"), pagePath / "width");
    doc.height = Real(Member(page, pagePath, "height"), pagePath / "height");
    // A page of zero or negative width or height is refused.
    if (!(doc.width > 0 && doc.height > 0)) Fail(pagePath, "width and height must be positive");
    if (root.contains("customColors")) {
      const Path colorsPath = document / "customColors";
      const json& colors = root["customColors"];
      if (!colors.is_array()) Fail(colorsPath, "expected an array");
      for (size_t n = 0; n < colors.size(); ++n) {
        const Path path = colorsPath[n];
        OnlyKeys(colors[n], path, {"name", "rgb"});
        simhost::CustomColor custom;
        const json& name = Member(colors[n], path, "name");
        if (!name.is_string()) Fail(path / "name", "expected a string");
        custom.name = name.get<std::string>();
        std::array<HostReal, 3> rgb =
            Reals<3>(Member(colors[n], path, "rgb"), path / "rgb", "[red, green, blue]");
        custom.red = rgb[0];
        custom.green = rgb[1];
        custom.blue = rgb[2];
        doc.customColors.push_back(custom);
      }
    }
    if (root.contains("view")) {
      const Path view = document / "view";
      OnlyKeys(root["view"], view, {"zoom", "topLeft"});
      // When view is present, both zoom and topLeft are required.
      doc.view.zoom = Real(Member(root["view"], view, "zoom"), view / "zoom");
      doc.view.topLeft = Point(Member(root["view"], view, "topLeft"), view / "topLeft");
    }
    const Path artPath = document / "art";
    const json& art = Member(root, document, "art");
    if (!art.is_array()) Fail(artPath, "expected an array of art objects");
    // One vertex list per art object, so index n of the collected lists belongs to art[n]. The
    // builder only grows its lists as far as the last mesh it saw, so objects after that get empty
    // lists here.
    vertices->resize(art.size());
    for (size_t n = 0; n < art.size(); ++n)
      doc.art.push_back(Art(art[n], artPath[n], &(*vertices)[n]));
    return doc;
  }

 private:
  std::string source_;
};

// JSON text laid out as the library's dump(1) lays it out (one value a line, one space of
// indent a level), written as it goes.
class JsonOut {
 public:
  explicit JsonOut(std::ostream& out) : out_(out) {}

  // Open writes only the bracket. The first Next or Close decides whether a line break follows, so
  // an empty container prints as [] or {}.
  void Open(char bracket) {
    out_.put(bracket);
    ++depth_;
    empty_ = true;
  }
  // Depth drops before the newline, so the closing bracket gets its opener's indent.
  void Close(char bracket) {
    --depth_;
    if (!empty_) NewLine();
    out_.put(bracket);
    empty_ = false;
  }
  // Before each element of an array, and by Key before each member of an object.
  void Next() {
    // A comma precedes every entry except the first in each container.
    if (!empty_) out_.put(',');
    NewLine();
    empty_ = false;
  }
  void Key(const char* key) {
    Next();
    out_.put('"');
    out_ << key;
    out_ << "\": ";
  }
  void Real(float value) {
    char text[64];
    // The value goes through ShortestDouble and then the library's own double formatter. For
    // example, 0.1f comes out as 0.1, not as the longer decimal of the double nearest the float.
    char* end = nlohmann::detail::to_chars(text, text + sizeof text, ShortestDouble(value));
    out_.write(text, end - text);
  }
  void Whole(int64_t value) { out_ << value; }
  void Bool(bool value) { out_ << (value ? "true" : "false"); }
  // Going through dump applies JSON string escaping, with the quotes included.
  void String(const std::string& value) { out_ << json(value).dump(); }

  void Reals(std::initializer_list<float> values) {
    Open('[');
    for (float value : values) {
      Next();
      Real(value);
    }
    Close(']');
  }

 private:
  void NewLine() {
    out_.put('\n');
    for (int n = 0; n < depth_; ++n) out_.put(' ');
  }
  std::ostream& out_;
  int depth_ = 0;
  bool empty_ = true;
};

void WriteColor(JsonOut& out, const HostColor& color) {
  // A named form is used only if every field outside the listed slots is all-zero bits and every
  // listed field is finite. Slot 0 of a custom colour is a reference, not a real, so it is not
  // tested. For example, a grey colour with non-zero bits in field 2 falls through to the raw
  // form.
  auto used = [&](std::initializer_list<int> slots) {
    for (int n = 0; n < 4; ++n) {
      bool isUsed = false;
      for (int slot : slots) isUsed = isUsed || slot == n;
      if (!isUsed && Bits(color.c[n]) != 0) return false;
    }
    for (int slot : slots)
      if (color.kind != kHostColorCustom || slot != 0)
        if (!std::isfinite(color.c[slot].value)) return false;
    return true;
  };
  // Reads a field as a real, meaningful only for the slots a named form uses.
  auto v = [&](int n) { return color.c[n].value; };
  auto named = [&](const char* kind) {
    out.Key("kind");
    out.String(kind);
  };
  out.Open('{');
  if (color.kind == kHostColorGray && used({0})) {
    named("gray");
    out.Key("gray");
    out.Real(v(0));
  } else if (color.kind == kHostColorProcess && used({0, 1, 2, 3})) {
    named("process");
    out.Key("cmyk");
    out.Reals({v(0), v(1), v(2), v(3)});
  } else if (color.kind == kHostColorCustom && used({0, 1})) {
    named("custom");
    out.Key("ref");
    out.Whole(color.c[0].ref);
    out.Key("tint");
    out.Real(v(1));
  } else if (color.kind == kHostColorRGB && used({0, 1, 2})) {
    named("rgb");
    out.Key("rgb");
    out.Reals({v(0), v(1), v(2)});
  } else {
    // Kept bit for bit: other kinds, and named kinds whose fields a named form would lose.
    out.Key("kind");
    out.Whole(color.kind);
    out.Key("raw");
    out.Open('[');
    for (const HostColorField& field : color.c) {
      out.Next();
      out.Whole(Bits(field));
    }
    out.Close(']');
  }
  out.Close('}');
}

// Writes the same keys, in the same slot order, that Reader::Vertex requires.
void WriteVertex(JsonOut& out, const MeshVertex& vertex) {
  out.Open('{');
  out.Key("anchor");
  out.Reals({vertex.anchor.h, vertex.anchor.v});
  out.Key("color");
  WriteColor(out, vertex.color);
  out.Key("tangents");
  out.Open('{');
  for (int slot = 0; slot < 4; ++slot) {
    out.Key(kSlotKeys[slot]);
    out.Reals({vertex.tangent[slot].h, vertex.tangent[slot].v});
  }
  out.Close('}');
  out.Key("smooth");
  out.Open('{');
  for (int slot = 0; slot < 4; ++slot) {
    out.Key(kSlotKeys[slot]);
    out.Bool(vertex.smooth[slot]);
  }
  out.Close('}');
  out.Close('}');
}

}  // namespace

// Returns the shortest decimal that reads back as this float, parsed as a double. For example,
// 0.1f becomes the double 0.1. Values that are not finite pass through unchanged.
double ShortestDouble(float value) {
  if (!std::isfinite(value)) return double(value);
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;
  double shortest = 0;
  std::from_chars(text, end, shortest);
  return shortest;
}

std::string LineColumn(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t n = 0; n < offset && n < text.size(); ++n) {
    if (text[n] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {

// Builds the value as the library's own parser does, with a bound on nesting, and keeps
// where and why parsing stopped: a number too large for a double ("1e400") is reported
// with its place only through this interface. An array that Streams() picks keeps none
// of its elements: each is built alone and handed to Element() once it is complete, so
// that a big array never stands whole as a tree.
class JsonBuilder : public nlohmann::json_sax<json> {
 public:
  explicit JsonBuilder(json* root) : root_(root) {}
  virtual ~JsonBuilder() = default;

  bool null() override { return Value(nullptr); }
  bool boolean(bool value) override { return Value(value); }
  bool number_integer(number_integer_t value) override { return Value(value); }
  bool number_unsigned(number_unsigned_t value) override { return Value(value); }
  bool number_float(number_float_t value, const string_t&) override { return Value(value); }
  bool string(string_t& value) override { return Value(std::move(value)); }
  bool binary(binary_t& value) override { return Value(json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  // The key waits here until the value after it is added. Open also records it as the key that a
  // nested container was entered by.
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const json::exception& error) override {
    // The reason without the library's prefix and its own position.
    std::string what = error.what();
    // The reason is taken after the ": " that follows ", column " in the library's message, or
    // after the "] " of its error id when there is no column.
    size_t column = what.find(", column ");
    size_t start = column != std::string::npos ? what.find(": ", column) : what.find("] ");
    reason_ = start == std::string::npos ? what : what.substr(start + 2);
    // The position is one past the byte where parsing stopped, and it is clamped at zero for an
    // error at the very start.
    at_ = position > 0 ? position - 1 : 0;  // the byte where the parser stopped
    // Returning false makes sax_parse stop and return false.
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  const std::string& reason() const { return reason_; }
  size_t at() const { return at_; }

 protected:
  // An open array or object, and the key it was entered by (in an object).
  struct Level {
    json* value;
    std::string key;
    bool streamed;
  };
  // Whether the array about to open, entered by `key` inside `open`, hands its elements on.
  virtual bool Streams(const std::vector<Level>& /*open*/, const std::string& /*key*/) {
    // By default no array is streamed, so the builder makes the whole tree.
    return false;
  }
  // One complete element of a streamed array; `open` ends with that array.
  virtual void Element(json&& /*element*/, const std::vector<Level>& /*open*/) {}

 private:
  json* Add(json value) {
    // With nothing open, the value becomes the root.
    if (open_.empty()) {
      *root_ = std::move(value);
      return root_;
    }
    // Inside a streamed array, the value goes into the one-element holder rather than into the
    // array, which stays empty.
    if (open_.back().streamed) {
      element_ = std::move(value);
      return &element_;
    }
    json& parent = *open_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // In an object, operator[] creates or overwrites the member, so a repeated key keeps its last
    // value.
    json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  // An element of a streamed array is handed on as soon as it is complete.
  bool Completed() {
    // This runs after each scalar and after each container closes. Close pops first, so when the
    // innermost open container is a streamed array, element_ holds one finished element.
    if (!open_.empty() && open_.back().streamed) Element(std::move(element_), open_);
    return true;
  }
  bool Value(json value) {
    Add(std::move(value));
    return Completed();
  }
  bool Open(json value) {
    // Opening one more container while kMaxJsonDepth are open fails and sets tooDeep_, so Parse
    // can tell this apart from a syntax error.
    if (open_.size() >= kMaxJsonDepth) {
      tooDeep_ = true;
      return false;
    }
    // Streams is asked before Add, while key_ still names this array's key and open_ still ends
    // with its parent.
    bool streamed = value.is_array() && Streams(open_, key_);
    json* added = Add(std::move(value));
    // The key is saved with the level, because keys met inside the container overwrite key_.
    open_.push_back({added, key_, streamed});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return Completed();
  }

  json* root_;
  std::vector<Level> open_;
  std::string key_;
  json element_;
  bool tooDeep_ = false;
  std::string reason_;
  size_t at_ = 0;
};

// Parses with the builder; malformed text throws ToolError with `status`.
void Parse(const std::string& text, const std::string& source, int status, JsonBuilder* builder) {
  // sax_parse returns false for malformed text or a refused callback. The depth flag is checked
  // first because a refused Open leaves no parse reason behind.
  if (json::sax_parse(text, builder)) return;
  if (builder->tooDeep())
    throw ToolError(status, source + ": malformed JSON: nested deeper than " +
                                std::to_string(kMaxJsonDepth) + " levels, the most the tool reads");
  throw ToolError(status, source + ": " + LineColumn(text, builder->at()) +
                              ": malformed JSON: " + builder->reason());
}

// A document's tree without its vertices: each vertex is read as soon as it is parsed, so
// a big mesh is never held as a tree beside the document.
class DocumentBuilder : public JsonBuilder {
 public:
  DocumentBuilder(json* root, const Reader& reader) : JsonBuilder(root), reader_(reader) {}
  // By art object, the vertices of its mesh.
  std::vector<std::vector<MeshVertex>>& vertices() { return vertices_; }

 protected:
  // art[n].mesh.vertices of the document object.
  bool Streams(const std::vector<Level>& open, const std::string& key) override {
    // Matches only an array under the key "vertices" opened inside this chain: the root object,
    // then the "art" array, then an element object, then a "mesh" object.
    if (open.size() != 4 || key != "vertices" || open[3].key != "mesh" || open[1].key != "art" ||
        !open[0].value->is_object() || !open[1].value->is_array() || !open[2].value->is_object() ||
        !open[3].value->is_object())
      return false;
    std::vector<MeshVertex>& vertices = Of(open);
    vertices.clear();  // a repeated key: the last one stands
    const json& mesh = *open[3].value;
    // A side counts (n + 1) only when it was already seen as an unsigned number within the limit,
    // and 0 otherwise, in which case nothing is reserved. For example, ni 2 and nj 3 reserve 12.
    auto count = [&](const char* side) {
      auto it = mesh.find(side);
      return it != mesh.end() && it->is_number_unsigned() && *it <= kMaxPatchesPerSide
                 ? it->get<size_t>() + 1
                 : 0;
    };
    vertices.reserve(count("ni") * count("nj"));
    return true;
  }
  void Element(json&& element, const std::vector<Level>& open) override {
    std::vector<MeshVertex>& vertices = Of(open);
    // The art object being read is the newest element of the art array. The Path chain is rebuilt
    // here so that an error names art[n].mesh.vertices[k].
    const Path document, art = document / "art", object = art[open[1].value->size() - 1],
                         mesh = object / "mesh", list = mesh / "vertices";
    // Each vertex is checked as it arrives. A ToolError thrown here propagates out of sax_parse
    // and ends the read.
    vertices.push_back(reader_.Vertex(element, list[vertices.size()]));
  }

 private:
  std::vector<MeshVertex>& Of(const std::vector<Level>& open) {
    // The lists grow on demand, so the list at index n always belongs to art[n].
    size_t art = open[1].value->size() - 1;
    if (vertices_.size() <= art) vertices_.resize(art + 1);
    return vertices_[art];
  }
  const Reader& reader_;
  std::vector<std::vector<MeshVertex>> vertices_;
};

}  // namespace

// Parses general JSON with the same depth limit and error messages, but builds the whole tree.
// Malformed text throws with the caller's exit status.
json ParseJson(const std::string& text, const std::string& source, int status) {
  json root;
  JsonBuilder builder(&root);
  Parse(text, source, status, &builder);
  return root;
}

// Read must run after Parse, because it needs both the tree without its vertices and the vertices
// the builder collected.
Document ReadDocumentJson(const std::string& text, const std::string& source) {
  Reader reader(source);
  json root;
  DocumentBuilder builder(&root, reader);
  Parse(text, source, kExitBadDocument, &builder);
  return reader.Read(root, &builder.vertices());
}

// True only when the double is finite and stays finite once narrowed to float. For example, 3e38
// fits but 1e39 does not.
bool FitsHostReal(double value) { return std::isfinite(value) && std::isfinite(float(value)); }

// Every real the writer prints as a JSON number is checked, since JSON has no spelling for NaN or
// infinity. Colours are not checked, because WriteColor falls back to raw bits for them. Errors
// name the same paths the reader uses.
void CheckFinite(const Document& doc) {
  auto check = [](double value, const Path& path) {
    if (!std::isfinite(value))
      throw ToolError(kExitOutput,
                      path.Text() + " is not a finite number, which the file cannot hold");
  };
  const Path document, page = document / "page", view = document / "view";
  check(doc.width, page / "width");
  check(doc.height, page / "height");
  check(doc.view.zoom, view / "zoom");
  // Both coordinates of topLeft report the same path.
  check(doc.view.topLeft.h, view / "topLeft");
  check(doc.view.topLeft.v, view / "topLeft");
  const Path colors = document / "customColors";
  for (size_t n = 0; n < doc.customColors.size(); ++n) {
    const Path color = colors[n];
    for (HostReal channel :
         {doc.customColors[n].red, doc.customColors[n].green, doc.customColors[n].blue})
      check(channel, color / "rgb");
  }
  const Path artPath = document / "art";
  for (size_t n = 0; n < doc.art.size(); ++n) {
    const ArtObject& art = doc.art[n];
    const Path path = artPath[n], mesh = path / "mesh", vertices = mesh / "vertices";
    check(art.opacity, path / "opacity");
    const HostRealRect& b = art.otherBounds;
    // Bounds are checked for every object, whatever its type.
    for (HostReal side : {b.left, b.top, b.right, b.bottom}) check(side, path / "bounds");
    for (size_t v = 0; v < art.mesh.vertices.size(); ++v) {
      const MeshVertex& vertex = art.mesh.vertices[v];
      const Path at = vertices[v];
      check(vertex.anchor.h, at / "anchor");
      check(vertex.anchor.v, at / "anchor");
      for (const HostRealPoint& tangent : vertex.tangent) {
        check(tangent.h, at / "tangents");
        check(tangent.v, at / "tangents");
      }
    }
  }
}

void WriteDocumentJson(std::ostream& stream, const Document& doc) {
  // The check runs before anything is written, so a failure leaves the stream untouched.
  CheckFinite(doc);
  JsonOut out(stream);
  out.Open('{');
  out.Key("format");
  out.String(kFormatName);
  out.Key("version");
  out.Whole(kFormatVersion);
  out.Key("page");
  out.Open('{');
  out.Key("width");
  out.Real(doc.width);
  out.Key("height");
  out.Real(doc.height);
  out.Close('}');
  // customColors and view are always written, even though the reader accepts them absent.
  out.Key("customColors");
  out.Open('[');
  for (const simhost::CustomColor& custom : doc.customColors) {
    out.Next();
    out.Open('{');
    out.Key("name");
    out.String(custom.name);
    out.Key("rgb");
    out.Reals({custom.red, custom.green, custom.blue});
    out.Close('}');
  }
  out.Close(']');
  out.Key("view");
  out.Open('{');
  out.Key("zoom");
  out.Real(doc.view.zoom);
  out.Key("topLeft");
  out.Reals({doc.view.topLeft.h, doc.view.topLeft.v});
  out.Close('}');
  out.Key("art");
  out.Open('[');
  for (const ArtObject& object : doc.art) {
    out.Next();
    out.Open('{');
    out.Key("type");
    // Any type other than the mesh type is written as "other", with its bounds.
    out.String(object.type == kHostArtTypeMesh ? "mesh" : "other");
    if (!object.id.empty()) {
      out.Key("id");
      out.String(object.id);
    }
    out.Key("selected");
    out.Bool(object.selected);
    out.Key("opacity");
    out.Real(object.opacity);
    out.Key("blendMode");
    out.Whole(object.blendMode);
    if (object.type == kHostArtTypeMesh) {
      out.Key("mesh");
      out.Open('{');
      out.Key("ni");
      out.Whole(object.mesh.ni);
      out.Key("nj");
      out.Whole(object.mesh.nj);
      out.Key("vertices");
      out.Open('[');
      for (const MeshVertex& vertex : object.mesh.vertices) {
        out.Next();
        WriteVertex(out, vertex);
      }
      out.Close(']');
      out.Close('}');
    } else {
      const HostRealRect& b = object.otherBounds;
      out.Key("bounds");
      out.Reals({b.left, b.top, b.right, b.bottom});
    }
    out.Close('}');
  }
  out.Close(']');
  out.Close('}');
  // The text ends with a newline after the closing brace.
  stream.put('\n');
}

// Returns the same text as the stream form, as a string.
std::string WriteDocumentJson(const Document& doc) {
  std::ostringstream out;
  WriteDocumentJson(out, doc);
  return out.str();
}

}  // namespace quibtool
