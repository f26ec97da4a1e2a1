// The display of the engine's own software renderer: surfaces as pixel buffers in the
// display's format, clippers, the flipping chain, colour-keyed fills and copies
// (stretched nearest neighbour), all clipped. The platform is needed only to show a
// flipped frame (platform/Presenter.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "../common/Faults.h"
#include "../platform/Presenter.h"
#include "../platform/Window.h"
#include "Canvas.h"
#include "Display.h"
#include "NearestNeighbour.h"
#include "PixelOps.h"

namespace Vorn2DEngine::platform {

namespace {
// Larger surfaces are refused rather than half-allocated.
constexpr int kMaxSide = 32768;
// The side limit alone is not enough: 32768 x 32768 pixels of 32 bits would take 4 GiB.
constexpr long long kMaxBytes = 1LL << 30;

// Windows that already have a display, shared by all displays. SetCooperativeLevel adds to the set
// and the DisplayState destructor removes. There is no lock around it.
std::set<Window*>& ClaimedWindows() {
  static std::set<Window*> claimed;
  return claimed;
}

int BytesPerPixel(PixelFormat f) { return f == PixelFormat::XRGB8888 ? 4 : 2; }

// Rectangles that do not meet give a zero-sized result, never an inverted one: columns 0 to 10 and
// 20 to 30 give left 20, right 20. Callers can therefore test the result with Empty alone.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}
bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
// Kept apart from Empty because callers refuse an inverted rectangle as an error, but accept an
// empty one as a successful operation that draws nothing.
bool Inverted(const Rect& r) { return r.right < r.left || r.bottom < r.top; }
}  // namespace

// Held jointly by the Display and the surfaces it made, so the presenter and the claim on the
// window last until the last of them is gone, even if the Display is deleted first.
struct DisplayState {
  // Each surface remembers the generation it was made or restored in; raising this number loses
  // all of them at once, without a list of surfaces.
  uint32_t generation = 1;
  Window* window = nullptr;
  Presenter* presenter = nullptr;
  int width = 0, height = 0;  // 0 until a mode is set
  PixelFormat format = PixelFormat::XRGB8888;

  bool ModeSet() const { return width > 0; }

  ~DisplayState() {
    if (presenter) present::Release(presenter);
    // The window is not owned here. Only its claim is dropped, after which another display may
    // take it.
    if (window) ClaimedWindows().erase(window);
  }
};

struct SurfaceMemory {
  int width = 0, height = 0, pitch = 0;
  PixelFormat format = PixelFormat::XRGB8888;
  uint8_t* data = nullptr;
  ~SurfaceMemory() { std::free(data); }

  // Null when the size is negative, too large or the memory cannot be had.
  static std::shared_ptr<SurfaceMemory> Make(int width, int height, PixelFormat format) {
    // A side of zero is allowed: such a surface exists with null data, and drawing into it is
    // clipped away.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto m = std::shared_ptr<SurfaceMemory>(new (std::nothrow) SurfaceMemory());
    if (!m) return nullptr;
    m->width = width;
    m->height = height;
    m->format = format;
    // Rows are padded to a multiple of 4 bytes. Three 16-bit pixels take 6 bytes, and (6 + 3) & ~3
    // gives a pitch of 8. Step between rows by the pitch, not by the width.
    m->pitch = (width * BytesPerPixel(format) + 3) & ~3;
    // Multiplied in 64 bits, since the largest permitted sides give a product beyond the int
    // range, which the limit below could then not catch.
    const long long bytes = static_cast<long long>(m->pitch) * height;
    if (bytes > kMaxBytes) return nullptr;
    if (bytes > 0) {
      m->data = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(bytes)));
      if (!m->data) return nullptr;
    }
    return m;
  }
  void Zero() {
    if (data) std::memset(data, 0, static_cast<size_t>(pitch) * height);
  }
};

// The front and back buffers; a flip swaps which memory is which.
struct FlipChain {
  std::shared_ptr<SurfaceMemory> buffers[2];
  int front = 0;
};

// Shared between a Clipper and the surfaces it is set on: a later SetClipList takes effect on them
// at once, and the rectangle outlives the Clipper. It starts empty, so a surface with a fresh
// clipper draws nothing through Fill or Blit until a rectangle is set.
struct ClipList {
  Rect rect{0, 0, 0, 0};
};

// Takes red from the low byte of the ColourRef. For 16 bits the low bits of each channel are cut
// off, not rounded: red 255, green 128, blue 64 gives 31, 32, 8, packed as 0xFC08.
uint32_t ColourToPixel(ColourRef colour, PixelFormat format) {
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  if (format == PixelFormat::XRGB8888) return r << 16 | g << 8 | b;
  return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

// --- Clipper -----------------------------------------------------------------------

Clipper::Clipper() : list_(std::make_shared<ClipList>()) {}
Clipper::~Clipper() = default;

bool Clipper::SetClipList(const Rect& rect) {
  if (ShouldFail("Clipper.SetClipList")) return false;
  if (Inverted(rect)) return false;
  list_->rect = rect;
  return true;
}

// --- Surface -----------------------------------------------------------------------

Surface::Surface() = default;
Surface::~Surface() = default;

// Looked up anew at each call, because a flip changes only the chain's index: with front at 1, the
// front surface uses buffer 1 and the back surface buffer 0. A reference or pixel pointer kept
// across a flip therefore belongs to the other role afterwards.
SurfaceMemory& Surface::Memory() const {
  if (role_ == Role::Plain) return *memory_;
  const int i = role_ == Role::Front ? chain_->front : 1 - chain_->front;
  return *chain_->buffers[i];
}

int Surface::Width() const { return Memory().width; }
int Surface::Height() const { return Memory().height; }
PixelFormat Surface::Format() const { return Memory().format; }
uint32_t Surface::ColourKey() const { return colourKey_; }
const uint8_t* Surface::Pixels() const { return Memory().data; }
int Surface::Pitch() const { return Memory().pitch; }

// Lost either singly, through MarkLost, or together with the rest when the display's generation
// has moved on.
bool Surface::IsLost() const { return lost_ || generation_ != state_->generation; }

void Surface::MarkLost() { lost_ = true; }

// Clears the pixels only if the surface was lost, so restoring an intact one keeps its picture.
// The memory keeps its old size and format even when a new mode caused the loss; Blit refuses it
// if the formats then differ.
bool Surface::Restore() {
  if (ShouldFail("Surface.Restore")) return false;
  if (IsLost()) Memory().Zero();
  lost_ = false;
  generation_ = state_->generation;
  return true;
}

// Makes a new Surface at each call, a second view of the same chain. It inherits the colour key
// and the generation, so it is lost if the front's generation is out of date, but it has no
// clipper of its own yet and must be restored separately.
Surface* Surface::GetBackBuffer() {
  if (ShouldFail("Surface.GetBackBuffer")) return nullptr;
  if (role_ != Role::Front) return nullptr;
  Surface* back = new (std::nothrow) Surface();
  if (!back) return nullptr;
  back->state_ = state_;
  back->chain_ = chain_;
  back->role_ = Role::Back;
  back->colourKey_ = colourKey_;
  back->generation_ = generation_;
  return back;
}

bool Surface::SetClipper(Clipper* clipper) {
  if (ShouldFail("Surface.SetClipper")) return false;
  clip_ = clipper ? clipper->list_ : nullptr;
  return true;
}

// The clip is cut to the surface's bounds here, so rectangles intersected with the result can be
// used for addressing without further checks.
Rect Surface::ClipRect() const {
  const SurfaceMemory& m = Memory();
  Rect r{0, 0, m.width, m.height};
  return clip_ ? Intersect(r, clip_->rect) : r;
}

// Gives the raw value in the surface's own format, and 0 outside it, which cannot be told from a
// black pixel.
uint32_t Surface::PixelAt(int x, int y) const {
  const SurfaceMemory& m = Memory();
  if (x < 0 || y < 0 || x >= m.width || y >= m.height) return 0;
  const uint8_t* row = m.data + static_cast<long>(y) * m.pitch;
  return m.format == PixelFormat::XRGB8888 ? reinterpret_cast<const uint32_t*>(row)[x]
                                           : reinterpret_cast<const uint16_t*>(row)[x];
}

bool Surface::Fill(const Rect* rect, uint32_t pixelValue) {
  if (ShouldFail("Surface.Fill")) return false;
  if (IsLost()) return false;
  SurfaceMemory& m = Memory();
  Rect r = rect ? *rect : Rect{0, 0, m.width, m.height};
  if (Inverted(r)) return false;
  // Clipping comes before the address is computed, so the offsets below are never negative.
  r = Intersect(r, ClipRect());
  if (Empty(r)) return true;
  const int bpp = BytesPerPixel(m.format);
  uint8_t* start = m.data + static_cast<long>(r.top) * m.pitch + static_cast<long>(r.left) * bpp;
  if (bpp == 4)
    pixels::Fill32(start, m.pitch, r.right - r.left, r.bottom - r.top, pixelValue);
  else
    pixels::Fill16(start, m.pitch, r.right - r.left, r.bottom - r.top, static_cast<uint16_t>(pixelValue));
  return true;
}

namespace {

// Copies the visible part, `clipped`, of a picture stretched from `src` to `dest`. The whole
// `dest` is passed too, because scale and starting point must come from the unclipped rectangle,
// or a picture would change its stretching at the screen's edge. Blit guarantees that both
// rectangles are non-empty, that `src` lies inside its memory and that both memories have the
// format of Pixel.
template <typename Pixel>
void CopyRows(const SurfaceMemory& dm, const Rect& clipped, const Rect& dest, const SurfaceMemory& sm,
              const Rect& src, Pixel key) {
  const long long dw = static_cast<long long>(dest.right) - dest.left;
  const long long dh = static_cast<long long>(dest.bottom) - dest.top;
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  const int n = clipped.right - clipped.left;
  const bool sameWidth = dw == sw;
  if (sameWidth && dh == sh) {  // a plain keyed copy
    // What was clipped off at the top and left is skipped in the source as well: dest.left = -10
    // clipped to 0 starts 10 source columns in.
    const long long skippedRows = static_cast<long long>(clipped.top) - dest.top;
    const long long skippedColumns = static_cast<long long>(clipped.left) - dest.left;
    uint8_t* d = dm.data + static_cast<long>(clipped.top) * dm.pitch + static_cast<long>(clipped.left) * sizeof(Pixel);
    const uint8_t* s = sm.data + (src.top + skippedRows) * sm.pitch + (src.left + skippedColumns) * sizeof(Pixel);
    const int rows = clipped.bottom - clipped.top;
    if constexpr (sizeof(Pixel) == 4)
      pixels::KeyedRect32(d, dm.pitch, s, sm.pitch, n, rows, key);
    else
      pixels::KeyedRect16(d, dm.pitch, s, sm.pitch, n, rows, key);
    return;
  }
  // Offsets from the unclipped edges can pass the int range for far-off rectangles.
  const long long skipped = static_cast<long long>(clipped.left) - dest.left;
  // Kept between calls so that stretched copies need no allocation once it has grown; each thread
  // has its own.
  thread_local std::vector<int> columns;
  int firstColumn = 0;
  if (sameWidth) {
    // The cast cannot overflow: the skipped part is smaller than the width, which here equals the
    // source's.
    firstColumn = src.left + static_cast<int>(skipped);
  } else {
    // The source column of each visible pixel is worked out once and reused for every row.
    columns.resize(static_cast<size_t>(n));
    NearestNeighbourWalk sx(skipped, sw, dw);
    for (int i = 0; i < n; ++i) columns[i] = src.left + sx.Next();
  }
  NearestNeighbourWalk rows(static_cast<long long>(clipped.top) - dest.top, sh, dh);
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    // The walk moves on at each call, so it must be asked exactly once per destination row, from
    // top to bottom.
    const int sy = src.top + rows.Next();
    const Pixel* srow = reinterpret_cast<const Pixel*>(sm.data + static_cast<long>(sy) * sm.pitch);
    Pixel* drow = reinterpret_cast<Pixel*>(dm.data + static_cast<long>(y) * dm.pitch) + clipped.left;
    if constexpr (sizeof(Pixel) == 4) {
      if (sameWidth)
        pixels::KeyedRow32(drow, srow + firstColumn, n, key);
      else
        pixels::KeyedGather32(drow, srow, sm.width, columns.data(), n, key);
    } else {
      if (sameWidth)
        pixels::KeyedRow16(drow, srow + firstColumn, n, key);
      else
        pixels::KeyedGather16(drow, srow, sm.width, columns.data(), n, key);
    }
  }
}

}  // namespace

// The destination may reach beyond the surface and is clipped, but a source rectangle beyond its
// surface is refused. Sizes that differ stretch the picture. The colour key is the source's; the
// destination's plays no part.
bool Surface::Blit(const Rect* dest, Surface* source, const Rect* sourceRect) {
  if (ShouldFail("Surface.Blit")) return false;
  if (!source || IsLost() || source->IsLost()) return false;
  SurfaceMemory& dm = Memory();
  SurfaceMemory& sm = source->Memory();
  // Compares memories, not Surface objects, since two back-buffer objects can share one buffer.
  // Formats must match because pixels are copied without conversion.
  if (&dm == &sm || dm.format != sm.format) return false;
  const Rect s = sourceRect ? *sourceRect : Rect{0, 0, sm.width, sm.height};
  if (Inverted(s) || s.left < 0 || s.top < 0 || s.right > sm.width || s.bottom > sm.height) return false;
  const Rect d = dest ? *dest : Rect{0, 0, dm.width, dm.height};
  if (Inverted(d)) return false;
  // Tested after the validity checks, so a bad rectangle still fails; past this point the sizes
  // that CopyRows scales by are above zero.
  if (Empty(s) || Empty(d)) return true;
  const Rect clipped = Intersect(d, ClipRect());
  if (Empty(clipped)) return true;
  if (dm.format == PixelFormat::XRGB8888)
    CopyRows<uint32_t>(dm, clipped, d, sm, s, source->colourKey_);
  else
    CopyRows<uint16_t>(dm, clipped, d, sm, s, static_cast<uint16_t>(source->colourKey_));
  return true;
}

bool Surface::Flip() {
  if (ShouldFail("Surface.Flip")) return false;
  if (role_ != Role::Front || IsLost()) return false;
  // Swapping first makes Memory() below return the former back buffer, the picture just drawn. No
  // pixels are copied, so the new back buffer holds the previous front picture.
  chain_->front = 1 - chain_->front;
  DisplayState& st = *state_;
  if (!st.presenter || !st.window) return false;
  const SurfaceMemory& m = Memory();
  return present::Show(st.presenter, *st.window, m.data, m.pitch);
}

// The surface owns the Canvas. It points at the memory current at this call, so after a flip GetDC
// must be called again to draw into the right buffer.
Canvas* Surface::GetDC() {
  if (ShouldFail("Surface.GetDC")) return nullptr;
  if (IsLost()) return nullptr;
  SurfaceMemory& m = Memory();
  // The context is made once and pointed at the current memory at each call, so that
  // drawing text and lines every frame allocates nothing.
  if (canvas_)
    *canvas_ = Canvas(m.data, m.pitch, m.width, m.height, m.format);
  else
    canvas_ = std::make_unique<Canvas>(m.data, m.pitch, m.width, m.height, m.format);
  return canvas_.get();
}

// Nothing to undo: drawing goes straight into the surface's memory, and the Canvas is kept for the
// next GetDC.
void Surface::ReleaseDC(Canvas*) {}

// --- Display -----------------------------------------------------------------------

Display::Display() : state_(std::make_shared<DisplayState>()) {}
Display::~Display() = default;

Display* Display::Create() {
  if (ShouldFail("Display.Create")) return nullptr;
  return new (std::nothrow) Display();
}

// Ties the display to one window for good: repeating the call with that window succeeds, while
// another window, or one claimed by another display, is refused. It must come before SetMode,
// which needs the presenter made here.
bool Display::SetCooperativeLevel(Window* window) {
  if (ShouldFail("Display.SetCooperativeLevel")) return false;
  if (!window || !window->Native()) return false;
  if (state_->window == window) return true;
  if (state_->window || ClaimedWindows().count(window)) return false;
  Presenter* p = present::Claim(window);
  if (!p) return false;
  state_->presenter = p;
  state_->window = window;
  ClaimedWindows().insert(window);
  return true;
}

bool Display::SetMode(int width, int height, int bitsPerPixel) {
  if (ShouldFail("Display.SetMode")) return false;
  if (!state_->presenter) return false;
  if (bitsPerPixel != 32 && bitsPerPixel != 16) return false;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  DisplayState& st = *state_;
  const PixelFormat format = bitsPerPixel == 32 ? PixelFormat::XRGB8888 : PixelFormat::RGB565;
  // Done before any state changes, so a refusal leaves the old mode and its surfaces valid. The
  // first mode loses nothing, as surfaces cannot be created without a mode.
  if (!present::SetFrame(st.presenter, width, height, format)) return false;
  // Surfaces of an earlier mode are lost, as on any change of display.
  if (st.ModeSet()) ++st.generation;
  st.width = width;
  st.height = height;
  st.format = format;
  return true;
}

// Both buffers take the size and format of the current mode. If one cannot be had, the chain frees
// the other on return.
Surface* Display::CreatePrimary() {
  if (ShouldFail("Display.CreatePrimary")) return nullptr;
  if (!state_->ModeSet()) return nullptr;
  auto chain = std::make_shared<FlipChain>();
  for (auto& b : chain->buffers) {
    b = SurfaceMemory::Make(state_->width, state_->height, state_->format);
    if (!b) return nullptr;
  }
  Surface* s = new (std::nothrow) Surface();
  if (!s) return nullptr;
  s->state_ = state_;
  s->chain_ = chain;
  s->role_ = Surface::Role::Front;
  s->generation_ = state_->generation;
  return s;
}

Surface* Display::CreateSurface(int width, int height, uint32_t colourKey) {
  if (ShouldFail("Display.CreateSurface")) return nullptr;
  if (!state_->ModeSet()) return nullptr;
  auto memory = SurfaceMemory::Make(width, height, state_->format);
  if (!memory) return nullptr;
  Surface* s = new (std::nothrow) Surface();
  if (!s) return nullptr;
  s->state_ = state_;
  s->memory_ = memory;
  // The key is a raw pixel value, not a ColourRef. Cutting it to 16 bits lets it equal the values
  // stored in such a surface.
  s->colourKey_ = state_->format == PixelFormat::XRGB8888 ? colourKey : (colourKey & 0xFFFF);
  s->generation_ = state_->generation;
  return s;
}

Clipper* Display::CreateClipper() {
  if (ShouldFail("Display.CreateClipper")) return nullptr;
  return new (std::nothrow) Clipper();
}

// Existing surfaces refuse Fill, Blit, Flip and GetDC from now on, until each is restored.
void Display::LoseSurfaces() { ++state_->generation; }

int Display::Width() const { return state_->width; }
int Display::Height() const { return state_->height; }
PixelFormat Display::Format() const { return state_->format; }
// The format has a default before any mode is set, so the mode is checked to report 0 instead of
// 32.
int Display::BitsPerPixel() const { return state_->ModeSet() ? BytesPerPixel(state_->format) * 8 : 0; }

}  // namespace Vorn2DEngine::platform
