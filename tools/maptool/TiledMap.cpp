// TMX and TSX files read with pugixml; layer data decoded from CSV, base64 and
// zlib or gzip streams, never beyond the bytes the map's size asks for.
#include "TiledMap.h"

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace maptool {
namespace {

// The biggest map or tileset file read: a 2048 × 2048 map in CSV is about 45 MiB.
constexpr uintmax_t kMaxXmlBytes = 64u << 20;

// A whole number attribute in [low, high]; `fallback` when it is absent.
int IntAttribute(const pugi::xml_node& node, const char* name, int fallback, int low, int high) {
  const pugi::xml_attribute a = node.attribute(name);
  // The fallback is returned without the range check, so a caller can pass one that no written
  // value could give: tilewidth accepts 1 to 4096 but falls back to 0, which ReadTileset later
  // takes as "absent".
  if (!a) return fallback;
  const char* text = a.value();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  // An empty value leaves `end` at `text`, and trailing characters leave it before the terminator,
  // so both "" and "12px" are refused and not read as 0 or 12.
  if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high)
    throw Refusal(std::string("<") + node.name() + "> has " + name + "=\"" + text + "\", not a whole number from " +
                  std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(v);
}

void LoadXml(pugi::xml_document& doc, const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  // The error code overload turns a missing file into a Refusal and not a filesystem_error; the
  // second test refuses folders and devices.
  if (ec || !fs::is_regular_file(file, ec)) throw Refusal(file.string() + ": cannot be read");
  // The size is tested before parsing because load_file reads the whole document into memory.
  if (size > kMaxXmlBytes) throw Refusal(file.string() + ": larger than 64 MiB");
  const pugi::xml_parse_result r = doc.load_file(file.c_str());
  if (!r) throw Refusal(file.string() + ": not XML (" + r.description() + " at byte " + std::to_string(r.offset) + ")");
}

// Turns "#FF00FF" or "FF00FF" into 0xFF00FF, the layout EngineColour compares with a pixel's low
// 24 bits. The length is tested as well as the end of the number, since a short "F0F" would
// otherwise parse as 0x000F0F.
uint32_t ColourAttribute(const char* text) {
  if (*text == '#') ++text;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (std::strlen(text) != 6 || *end != '\0') throw Refusal(std::string("trans=\"") + text + "\" is no colour RRGGBB");
  return static_cast<uint32_t>(v);
}

// The <tileset> element's own contents (embedded in the map or the root of a TSX).
void ReadTileset(const pugi::xml_node& node, const fs::path& root, const fs::path& file, Tileset& ts) {
  // Read first because the refusals below quote it.
  const std::string name = node.attribute("name").value();
  ts.tileWidth = IntAttribute(node, "tilewidth", 0, 1, 4096);
  ts.tileHeight = IntAttribute(node, "tileheight", 0, 1, 4096);
  ts.spacing = IntAttribute(node, "spacing", 0, 0, 4096);
  ts.margin = IntAttribute(node, "margin", 0, 0, 4096);
  ts.tileCount = IntAttribute(node, "tilecount", 0, 0, 1 << 24);
  ts.columns = IntAttribute(node, "columns", 0, 0, 1 << 24);
  const pugi::xml_node offset = node.child("tileoffset");
  if (offset && (IntAttribute(offset, "x", 0, INT_MIN, INT_MAX) || IntAttribute(offset, "y", 0, INT_MIN, INT_MAX)))
    throw Refusal("tileset \"" + name + "\": tile offsets are not imported yet");
  const pugi::xml_node image = node.child("image");
  // A collection keeps an <image> inside each <tile>, so the tileset element itself has none.
  if (!image) throw Refusal("tileset \"" + name + "\": image-collection tilesets are not imported yet");
  // Looks only at the direct <tile> children; a single animated tile refuses the whole tileset,
  // even if no layer uses that tile.
  if (node.find_child(
          [](const pugi::xml_node& n) { return std::strcmp(n.name(), "tile") == 0 && n.child("animation"); }))
    throw Refusal("tileset \"" + name + "\": tile animations are not imported yet");
  if (!image.attribute("source")) throw Refusal("tileset \"" + name + "\": an image without a file");
  // The source is relative to the file that holds the element, while the limit stays the map's
  // folder: with the map in /m, "../img/t.png" in /m/sets/a.tsx gives /m/img/t.png.
  ts.image = Inside(root, file, image.attribute("source").value());
  if (const pugi::xml_attribute trans = image.attribute("trans")) {
    ts.hasTransparentColour = true;
    ts.transparentColour = ColourAttribute(trans.value());
  }
  // Zero can only be the fallback here, since a written size must be at least 1.
  if (ts.tileWidth == 0 || ts.tileHeight == 0) throw Refusal("tileset \"" + name + "\": no tile size");
}

// Gives the six-bit value of a character, 0 to 63, or -1 for one outside the alphabet; '=' is also
// -1, so Base64 must handle padding before it calls this.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Collects six bits per character and emits a byte whenever eight are waiting: "AQID" has the
// digits 0, 16, 8, 3 and gives the bytes 1, 2, 3. The length is not judged here but by
// DecodeLayerBytes or Inflate.
std::string Base64(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int count = 0;
  bool padded = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int v = Base64Digit(c);
    if (v < 0 || padded) throw Refusal("layer data: not base64");
    // Only the low `count` bits are still waiting; older ones drift off the top of the unsigned
    // value, which is well defined, and the 0xFF mask below drops the rest.
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  // Bits left over at the end are dropped: "AQ==" carries 12 bits and yields one byte.
  return out;
}

// Inflates the whole stream in one call into a buffer of fixed size, so a small input that expands
// enormously cannot take more memory than the layer calls for.
std::string Inflate(const std::string& in, bool gzip, size_t bytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer in place of its own.
  if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) throw Refusal("layer data: cannot start inflating");
  std::string out(bytes + 1, '\0');  // one byte more shows a stream longer than the layer
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_FINISH);
  const size_t made = out.size() - z.avail_out;
  // Released before the result is judged, so the throw below does not leak zlib's state.
  inflateEnd(&z);
  // Both tests are needed: a stream of exactly `bytes` + 1 bytes still ends properly and shows
  // only in `made`, while a longer or truncated one never reaches Z_STREAM_END.
  if (r != Z_STREAM_END || made != bytes)
    throw Refusal(std::string("layer data: a damaged ") + (gzip ? "gzip" : "zlib") + " stream or one not " +
                  std::to_string(bytes / 4) + " tiles long");
  out.resize(bytes);
  return out;
}

std::vector<uint32_t> Csv(const std::string& text, size_t count) {
  std::vector<uint32_t> gids;
  gids.reserve(count);
  const char* p = text.c_str();
  while (true) {
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    // Reached after a last number or after a trailing comma; the count check after the loop
    // decides whether enough ids came.
    if (*p == '\0') break;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(p, &end, 10);
    // strtoull accepts a minus sign and wraps the value, hence the test for '-'. Values up to 32
    // bits pass, so flip flags in the top bits survive for Import to refuse. The size test comes
    // before the push, so the list never outgrows the layer.
    if (end == p || *p == '-' || errno == ERANGE || v > UINT32_MAX || gids.size() == count)
      throw Refusal("layer data: CSV of other than " + std::to_string(count) + " tile ids");
    gids.push_back(static_cast<uint32_t>(v));
    p = end;
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    if (*p == ',') ++p;
  }
  if (gids.size() != count) throw Refusal("layer data: CSV of other than " + std::to_string(count) + " tile ids");
  return gids;
}

// Reads one layer in any of three encodings and returns exactly width × height ids, or throws;
// Import relies on that when it indexes `gids` by cell.
TileLayer ReadLayer(const pugi::xml_node& layer, int width, int height) {
  TileLayer out;
  out.name = layer.attribute("name").value();
  // The map's own size is the fallback, so a layer without these attributes passes.
  if (IntAttribute(layer, "width", width, 0, INT_MAX) != width ||
      IntAttribute(layer, "height", height, 0, INT_MAX) != height)
    throw Refusal("layer \"" + out.name + "\": a size other than the map's");
  const pugi::xml_node data = layer.child("data");
  if (!data) throw Refusal("layer \"" + out.name + "\": no data");
  if (data.child("chunk")) throw Refusal("layer \"" + out.name + "\": chunked (infinite) data is not imported yet");
  const size_t count = static_cast<size_t>(width) * height;
  const std::string encoding = data.attribute("encoding").value();
  const std::string compression = data.attribute("compression").value();
  if (encoding == "csv") {
    if (!compression.empty()) throw Refusal("layer \"" + out.name + "\": CSV data compressed with " + compression);
    out.gids = Csv(data.child_value(), count);
  } else if (encoding == "base64") {
    // Four bytes per id: a 100 × 100 layer must decode to 40000 bytes.
    const std::string bytes = DecodeLayerBytes(data.child_value(), compression, count * 4);
    out.gids.resize(count);
    for (size_t i = 0; i < count; ++i) {
      // Ids are stored low byte first, so 05 01 00 00 is 5 + 256 = 261. Reading through unsigned
      // char keeps bytes above 127 from turning negative, and the top byte is widened before its
      // shift because it could overflow a signed int.
      const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
      out.gids[i] = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
  } else if (encoding.empty()) {
    // Without an encoding each cell is a <tile> element; one without a gid attribute reads as 0,
    // an empty cell.
    for (const pugi::xml_node& tile : data.children("tile")) {
      if (out.gids.size() == count) throw Refusal("layer \"" + out.name + "\": more <tile> elements than cells");
      out.gids.push_back(static_cast<uint32_t>(tile.attribute("gid").as_ullong()));
    }
    if (out.gids.size() != count) throw Refusal("layer \"" + out.name + "\": fewer <tile> elements than cells");
  } else {
    throw Refusal("layer \"" + out.name + "\": unknown data encoding \"" + encoding + "\"");
  }
  return out;
}

}  // namespace

// Both paths enforce the length: plain data is compared here, compressed data inside Inflate,
// where the size is known only after inflating.
std::string DecodeLayerBytes(const std::string& text, const std::string& compression, size_t bytes) {
  const std::string raw = Base64(text);
  if (compression.empty()) {
    if (raw.size() != bytes)
      throw Refusal("layer data: base64 of other than " + std::to_string(bytes / 4) + " tile ids");
    return raw;
  }
  if (compression == "zlib" || compression == "gzip") return Inflate(raw, compression == "gzip", bytes);
  throw Refusal("layer data: " + compression + " compression is not imported yet");
}

fs::path Inside(const fs::path& root, const fs::path& file, const std::string& name) {
  std::error_code ec;
  // Links and ".." are resolved on both sides first, so the comparison below works on real
  // locations and not on spellings.
  const fs::path base = fs::weakly_canonical(fs::absolute(root), ec);
  const fs::path full = fs::weakly_canonical(fs::absolute(file).parent_path() / name, ec);
  if (ec || name.empty()) throw Refusal("\"" + name + "\" cannot be resolved");
  // Paths are compared component by component, so /m/map2/a.png does not count as inside /m/map as
  // it would with a text prefix. The root must be used up and something must remain, which also
  // refuses the root itself.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end() || f == full.end()) throw Refusal("\"" + name + "\" lies outside the map's folder");
  return full;
}

TiledMap ReadTmx(const fs::path& file) {
  pugi::xml_document doc;
  LoadXml(doc, file);
  const pugi::xml_node map = doc.child("map");
  if (!map) throw Refusal(file.string() + ": no <map> element");
  const std::string orientation = map.attribute("orientation").value();
  if (orientation != "isometric")
    throw Refusal("a map of orientation \"" + orientation + "\": only isometric maps are imported");
  TiledMap out;
  // A missing size falls back to 0 and is refused by the comparison below.
  const int tileWidth = IntAttribute(map, "tilewidth", 0, 0, INT_MAX),
            tileHeight = IntAttribute(map, "tileheight", 0, 0, INT_MAX);
  if (tileWidth != 64 || tileHeight != 32)
    throw Refusal("a grid of " + std::to_string(tileWidth) + " x " + std::to_string(tileHeight) +
                  " pixels: the engine's grid is 64 x 32");
  if (IntAttribute(map, "infinite", 0, 0, 1)) throw Refusal("infinite maps are not imported yet");
  // The range is left wide so that an oversized map gets the message about the engine's limits and
  // not the general one about the attribute.
  out.width = IntAttribute(map, "width", 0, 0, INT_MAX);
  out.height = IntAttribute(map, "height", 0, 0, INT_MAX);
  if (out.width < 1 || out.height < 1 || out.width > kMaxSide || out.height > kMaxSide)
    throw Refusal("a map of " + std::to_string(out.width) + " x " + std::to_string(out.height) +
                  " tiles: the engine's maps have sides from 1 to " + std::to_string(kMaxSide));
  const fs::path root = fs::absolute(file).parent_path();
  for (const pugi::xml_node& child : map.children()) {
    const std::string kind = child.name();
    if (kind == "tileset") {
      Tileset ts;
      // The upper limit keeps first ids clear of the four top bits, which Import treats as flip
      // flags.
      ts.firstGid = static_cast<uint32_t>(IntAttribute(child, "firstgid", 0, 1, 0x0FFFFFFF));
      // TilesetOf depends on this order, as it takes the last tileset whose firstGid is not above
      // the id: with first ids 1 and 101, id 150 belongs to the second, as its local tile 49.
      if (!out.tilesets.empty() && ts.firstGid <= out.tilesets.back().firstGid)
        throw Refusal("tilesets not in rising firstgid order");
      if (const pugi::xml_attribute source = child.attribute("source")) {
        const fs::path tsx = Inside(root, file, source.value());
        if (tsx.extension() != ".tsx")
          throw Refusal("tileset \"" + std::string(source.value()) + "\": only TSX tilesets are read yet");
        pugi::xml_document tsDoc;
        LoadXml(tsDoc, tsx);
        const pugi::xml_node node = tsDoc.child("tileset");
        if (!node) throw Refusal(tsx.string() + ": no <tileset> element");
        // The TSX is passed as the file, so its image resolves from the TSX's folder; firstGid was
        // already taken from the map's element.
        ReadTileset(node, root, tsx, ts);
      } else {
        ReadTileset(child, root, file, ts);
      }
      out.tilesets.push_back(ts);
    } else if (kind == "layer") {
      // Document order is kept, since Import puts the first layer in texture0 and the second in
      // texture1.
      out.layers.push_back(ReadLayer(child, out.width, out.height));
    } else if (kind == "objectgroup" || kind == "imagelayer" || kind == "group") {
      // Refused because skipping them would lose part of the map silently; elements of other
      // kinds, such as <properties>, are passed over.
      throw Refusal("<" + kind + "> \"" + child.attribute("name").value() +
                    "\": layers of this kind are not imported yet");
    }
  }
  // Fewer than two layers are accepted, even none: Import fills the textures of an absent layer
  // with -1.
  if (out.layers.size() > 2)
    throw Refusal(std::to_string(out.layers.size()) + " tile layers: the engine's tiles hold two");
  return out;
}

}  // namespace maptool
