/*
 * Declares the engine's classes without a single body, so that a game can drive objects made
 * inside a library loaded at run time. The game gets a CRoot from the library's CreateRoot, calls
 * Init on it, and reaches the subsystems through its getters or public pointers. Virtual calls are
 * bound by position in the vtable and members by byte offset, so the order and types below are the
 * contract: a swapped or dropped line still compiles but reaches the wrong function or field. The
 * names match the engine's own, so both sets of headers cannot be included in one source file.
 */
#pragma once
// The engine as a game knows it from the documentation alone: every class a game
// touches, its virtual operations in their documented order and its public members in
// their documented order and types. Nothing here comes from the engine's own headers.
// Platform objects the game never looks into are opaque pointers; platform records of a
// documented size are byte arrays of that size.
#include <vorbis/vorbisfile.h>

#include <cstdio>

// Declared outside the namespace so that it is the same type as the one in Lua's own headers. A
// game that includes those can hand CLUA::state to the Lua API without a cast.
struct lua_State;

namespace Vorn2DEngine {

using PlatformObject = void;  // window, DirectDraw, DirectInput, DirectSound, ... handles

// Stored by value in CRenderSurface and CGraphicSystem, so its size counts in their layout. In
// CGraphicSystem, with 8-byte pointers, it starts at byte 20520 and ends at 20628, and font
// follows at 20632 after four bytes of padding.
struct SurfaceDescription {
  unsigned char bytes[108];
};

// ---- engine core -------------------------------------------------------------------

class CLogManager {
 public:
  virtual ~CLogManager();
  virtual bool Open(const char* fileName);
  virtual bool Close();
  virtual bool Log(const char* text);
  // The stream the log is written to. It is null after Close and set again by Open, so a pointer
  // copied from here must not be used across a Close.
  FILE* file;
};

// 4 bytes of colour and 256 of text make 260 bytes with no padding, which is the step between
// elements of CConsole::lines.
struct ConsoleEntry {
  unsigned int colour;
  char text[256];
};

class CConsole {
 public:
  virtual ~CConsole();
  virtual bool Init();
  virtual bool Deinit();
  virtual bool AddLine(const char* text, unsigned int colour);
  // The newest line is expected at index 7 and older ones below it: after adding "first" and then
  // "second", they stand in lines[6] and lines[7].
  ConsoleEntry lines[8];
};

// CRoot only holds and returns pointers to these, so the names are enough here and the full
// classes can follow in any order.
class CGraphicSystem;
class CSoundSystem;
class CInputSystem;
class CNetworkManager;
class CGUIManager;
class CWorldManager;
class CLUA;
class CVideoSystem;
class CPackManager;

// Objects of this class come from the library. The virtual functions have no definition here, so a
// game that tried to construct a CRoot itself would not link. Under the Itanium C++ ABI the
// virtual destructor takes two vtable entries, which puts Shutdown at entry 2 and Init at entry 3;
// the same offset applies to the other classes with a virtual destructor.
class CRoot {
 public:
  virtual ~CRoot();
  virtual bool Shutdown();
  virtual bool Init(const char* logFileName, int width, int height, int bitsPerPixel);
  virtual bool Run();
  virtual bool Quit();
  virtual bool HandleEvent(int type, int a, int b);
  virtual CLogManager* GetLogManager();
  virtual CGraphicSystem* GetGraphicSystem();
  virtual CSoundSystem* GetSoundSystem();
  virtual CInputSystem* GetInputSystem();
  virtual CNetworkManager* GetNetworkManager();
  virtual CGUIManager* GetGUIManager();
  virtual CWorldManager* GetWorldManager();
  virtual CLUA* GetLUA();
  virtual CVideoSystem* GetVideoSystem();
  virtual CConsole* GetConsole();
  virtual CPackManager* GetPackManager();

  // Null in a new root, as are the log manager and the callbacks; Init fills in the window and the
  // subsystems. Each subsystem pointer can be read here or through its getter, and both must give
  // the same object.
  PlatformObject* window;
  CLogManager* logManager;
  CGraphicSystem* graphicSystem;
  CSoundSystem* soundSystem;
  CInputSystem* inputSystem;
  CNetworkManager* networkManager;
  CGUIManager* guiManager;
  CWorldManager* worldManager;
  CLUA* scriptHost;
  CVideoSystem* videoSystem;
  CConsole* console;
  CPackManager* packManager;
  float frameTime;
  // Still true after Run has returned because of Quit, so a game can check it afterwards.
  bool quitRequested;
  // Plain function pointers with no context argument, so a game keeps what its callbacks need in
  // globals or statics. They may be set between CreateRoot and Init, and Init must leave them in
  // place.
  void (*frameCallback)();
  void (*eventCallback)(int type, int a, int b);
};

// ---- packs -------------------------------------------------------------------------

class CPackEntry {
 public:
  virtual ~CPackEntry();
  int slot;
  FILE* file;
};

// The slot arguments index packs, which has 512 entries, so 0 to 511 is the range the table can
// hold.
class CPackManager {
 public:
  virtual ~CPackManager();
  virtual bool Init();
  virtual bool Shutdown();
  virtual bool OpenPack(int slot, const char* fileName);
  virtual bool ClosePack(int slot);
  virtual bool IsValidPack(int slot);
  // The parameter is a non-const char*, so a string literal does not convert to it; pass a
  // writable buffer. LoadTexture, LoadSound and LoadMusic are declared the same way.
  virtual bool ExtractFile(char* fileName);
  CPackEntry* packs[512];
};

// ---- script host -------------------------------------------------------------------

class CLUA {
 public:
  virtual ~CLUA();
  // Deinit stands before Init here, as in CInputSystem, CVideoSystem and CNetworkManager, but
  // after it in CConsole, CGUIManager and CWorldManager. Where both take no arguments and return
  // bool, putting them in the wrong order compiles cleanly and makes a call to one run the other.
  virtual bool Deinit();
  virtual bool Init();
  virtual void EventReceiver(int type, int a, int b);
  virtual bool DoFile(const char* fileName);
  virtual bool DoString(const char* text);
  lua_State* state;
};

// ---- graphics ----------------------------------------------------------------------

class CTexture {
 public:
  virtual ~CTexture();
  virtual bool Reload();
  int index;
  PlatformObject* surface;
  int width;
  int height;
  char fileName[260];
};

class CRenderSurface {
 public:
  virtual ~CRenderSurface();
  virtual bool SetViewOffset(float x, float y);
  virtual bool SetScreenPosition(float x, float y);
  // Sizes and offsets are floats in this class, unlike the int sizes of CTexture. Both are four
  // bytes wide, so a wrong type would keep the layout and only garble the values.
  virtual bool Create(float width, float height);
  int index;
  float viewX, viewY;
  float screenX, screenY;
  float width, height;
  PlatformObject* surface;
  PlatformObject* clipper;
  SurfaceDescription surfaceDesc;
};

class CGraphicSystem {
 public:
  virtual ~CGraphicSystem();
  virtual bool Deinit();
  virtual bool Init(PlatformObject* window, int width, int height, int bitsPerPixel);
  virtual bool GetTextureCount(int* count);
  virtual bool GetRenderSurfaceCount(int* count);
  // In the drawing calls, surface is an int and not one of the PlatformObject pointers that other
  // classes store under the same name.
  virtual bool Clear(unsigned int pixelValue, int surface);
  virtual bool Flip();
  virtual bool DrawPixel(int x, int y, unsigned int pixelValue, int surface);
  virtual bool FillRect(int x, int y, int width, int height, unsigned int pixelValue, int surface);
  virtual bool DrawLine(int x1, int y1, int x2, int y2, int penWidth, unsigned int colour, int surface);
  virtual bool DrawText(const char* text, int x, int y, unsigned int colour, bool centred, int surface);
  virtual bool DrawTextInBox(const char* text, int x, int y, int width, int height, unsigned int colour,
                             int surface);
  virtual bool LoadTexture(int slot, char* fileName, int width, int height);
  virtual bool FreeTexture(int slot);
  // Holds a place in the vtable. Without it, DrawTexture and the operations after it would each be
  // called one entry too early. SessionReserved, VideoReserved and VideoReserved2 matter for the
  // same reason.
  virtual bool TextureReserved(unsigned int a, unsigned int b);
  virtual bool DrawTexture(int texture, int x, int y, int width, int height, int surface);
  virtual bool DrawMap(int map, bool useFog, int surface);
  virtual bool CreateRenderSurface(int slot);
  virtual bool FreeRenderSurface(int slot);
  virtual bool DrawRenderSurface(int slot);
  virtual bool DrawVideo(int video, int x, int y, int width, int height, int surface);
  virtual bool IsRenderSurfaceValid(int slot);
  virtual bool IsTextureValid(int slot);

  CTexture* textures[2048];
  CRenderSurface* renderSurfaces[512];
  PlatformObject* directDraw;
  PlatformObject* clipper;
  PlatformObject* primary;
  PlatformObject* backBuffer;
  SurfaceDescription surfaceDesc;
  PlatformObject* font;
};

// ---- input -------------------------------------------------------------------------

class CInputSystem {
 public:
  virtual ~CInputSystem();
  virtual bool Deinit();
  virtual bool Init();
  virtual bool Update();
  virtual bool GetCursorPosition(int* x, int* y, int surface);
  virtual bool IsCursorOverSurface(bool* inside, int surface);
  // No buffer length is passed, so the caller has to provide enough room for whatever is written
  // to text.
  virtual bool KeyToChar(unsigned int key, char* text);

  PlatformObject* directInput;
  PlatformObject* mouse;
  PlatformObject* keyboard;
  int cursorX;
  int cursorY;
  int bufferSize;
};

// ---- sound -------------------------------------------------------------------------

class CSoundBuffer {
 public:
  virtual ~CSoundBuffer();
  virtual bool Play(bool loop);
  virtual bool Stop();
  virtual bool UpdateStatus();
  int slot;
  // One byte followed by a pointer, so padding comes between them: with 8-byte pointers slot is at
  // 8, playing at 12 and buffer at 16.
  unsigned char playing;
  PlatformObject* buffer;
};

class CMusicStream {
 public:
  virtual ~CMusicStream();
  virtual bool Play(bool loop);
  virtual bool Stop();
  virtual bool Update();
  int slot;
  unsigned char playing;
  // Held by value, so the vorbisfile header the game is built with decides its size and thereby
  // the offsets of streamInfo and all members after it. That header has to agree with the one the
  // library was built with.
  OggVorbis_File decoder;
  vorbis_info* streamInfo;
  PlatformObject* buffer;
  int lastHalf;
  bool endReached;
  bool stopPending;
};

class CSoundSystem {
 public:
  virtual ~CSoundSystem();
  virtual bool Deinit();
  virtual bool Init(PlatformObject* window);
  virtual bool CountSounds(int* count);
  virtual bool CountMusic(int* count);
  virtual bool LoadSound(int slot, char* file);
  virtual bool DeleteSound(int slot);
  virtual bool PlaySound(int slot, bool loop);
  virtual bool StopSound(int slot);
  // The answer is written through playing, apart from the returned bool, so a caller must not take
  // the return value for the playing state.
  virtual bool IsSoundPlaying(int slot, bool* playing);
  virtual bool LoadMusic(int slot, char* file);
  virtual bool DeleteMusic(int slot);
  virtual bool PlayMusic(int slot, bool loop);
  virtual bool StopMusic(int slot);
  virtual bool IsMusicPlaying(int slot, bool* playing);
  virtual bool IsValidSound(int slot);
  virtual bool IsValidMusic(int slot);
  virtual bool Update();

  CSoundBuffer* sounds[512];
  CMusicStream* music[512];
  PlatformObject* directSound;
};

// ---- video -------------------------------------------------------------------------

class CVideoStream {
 public:
  virtual ~CVideoStream();
  virtual bool Play();
  virtual bool Stop();
  virtual bool Update();
  unsigned char playing;
  PlatformObject* surface;
  PlatformObject* multiMediaStream;
  PlatformObject* videoStream;
  PlatformObject* directDrawStream;
  PlatformObject* sample;
};

class CVideoSystem {
 public:
  virtual ~CVideoSystem();
  virtual bool Deinit();
  virtual bool Init();
  virtual bool GetVideoCount(int* count);
  virtual bool LoadVideo(int slot, const char* fileName);
  virtual bool VideoReserved(int value);
  virtual bool PlayVideo(int slot);
  virtual bool StopVideo(int slot);
  virtual bool VideoReserved2(int a, int b);
  virtual bool IsVideoValid(int slot);
  virtual bool UpdateVideos();
  CVideoStream* videos[512];
};

// ---- GUI ---------------------------------------------------------------------------

class CGUIWindow {
 public:
  virtual ~CGUIWindow();
  virtual void HandleEvent(int type, int a, int b);
  int index;
  int x, y;
  int width, height;
  // Kept zero-terminated within its 260 bytes, also when the window comes from a damaged window
  // file.
  char text[260];
  int kind;
  // Five one-byte flags in a row, then three bytes of padding before normalTexture. With 8-byte
  // pointers the flags lie at 292 to 296 and normalTexture at 300.
  unsigned char visible;
  unsigned char mouseOver;
  unsigned char pressed;
  unsigned char focused;
  unsigned char digitsOnly;
  int normalTexture;
  int pressedTexture;
};

class CGUIManager {
 public:
  virtual ~CGUIManager();
  virtual bool Init();
  virtual bool Deinit();
  virtual bool GetWindowCount(int* count);
  virtual void HandleEvent(int type, int a, int b);
  virtual bool DrawAll();
  virtual bool LoadWindows(const char* fileName);
  virtual bool SaveWindows(const char* fileName);
  virtual bool CreateWindow(int slot, int kind);
  virtual bool DeleteWindow(int slot);
  virtual bool DeleteAllWindows();
  virtual bool DrawWindow(int slot);
  virtual bool SetWindowText(int slot, const char* text);
  // Takes no length, so out must have room for the window's text; 260 bytes cover all that
  // CGUIWindow::text can hold.
  virtual bool GetWindowText(int slot, char* out);
  virtual bool SetWindowPosition(int slot, int x, int y);
  virtual bool SetWindowSize(int slot, int width, int height);
  virtual bool MoveWindow(int slot, int dx, int dy);
  virtual bool SetWindowTextures(int slot, int normalTexture, int pressedTexture);
  virtual bool SetWindowVisible(int slot, bool visible);
  virtual bool IsWindowValid(int slot);
  // A null entry is an empty slot, so test the pointer before using a window.
  CGUIWindow* windows[512];
};

// ---- network -----------------------------------------------------------------------

struct HostRecord {
  unsigned char instance[16];
  char name[256];
  // then the platform's application description and the sender's address
};

class CNetworkSession {
 public:
  virtual ~CNetworkSession();
  virtual bool Init();
  virtual bool Close();
  virtual bool Host(unsigned int port, const char* name);
  virtual bool Connect(int hostIndex);
  virtual bool SessionReserved(unsigned int value);
  virtual void OnHostFound(void* response);
  virtual bool FindHosts(unsigned int port, const char* hostName);
  PlatformObject* peer;
  PlatformObject* deviceAddress;
  PlatformObject* hostAddress;
  char sessionName[260];
  int hostCount;
  HostRecord* hosts[256];
};

class CNetworkManager {
 public:
  virtual ~CNetworkManager();
  virtual bool Deinit();
  virtual bool Init();
  virtual bool CreateSession(int slot);
  CNetworkSession* sessions[32];
};

// ---- world -------------------------------------------------------------------------

struct CarriedItem {
  unsigned char present;
  int object;
};

class CUnit {
 public:
  virtual ~CUnit();
  virtual bool MoveTo(int column, int row);
  virtual bool Stop();
  virtual bool Draw(int surface);
  virtual bool SetUserValue(int value);
  virtual bool Update();
  virtual void HandleEvent(int type, int a, int b);

  int index;
  int map;
  int pathStep;
  int animationTables[4][64];
  int stepSound;
  int hitSound;
  float animFrame;
  // The reserved members keep the later ones at their offsets, so they have to stay even though
  // they carry no documented meaning.
  int reserved1;
  CarriedItem inventory[15];
  CarriedItem equipment[4];
  int state;
  int direction;
  float x, y;
  int width, height;
  int offsetX, offsetY;
  float speed;
  float health;
  float energy;
  float stamina;
  float attack;
  int userValue;
  char name[260];
  unsigned char reserved2;
  unsigned char visible;
  int reserved3;
  unsigned char reserved4;
  float sightRadius;
  float updateTimer;
  unsigned char hitDone;
  int reserved5;
  int level;
  float attackExperience;
  float defenceExperience;
  float energyExperience;
  float walkExperience;
};

class CMapObject {
 public:
  virtual ~CMapObject();
  virtual bool Draw(int surface);
  virtual bool Update();
  virtual void HandleEvent(int type, int a, int b);

  int index;
  int map;
  int frameTextures[8];
  float frame;
  // One byte, then three of padding. With 8-byte pointers frame lies at 48, animated at 52 and the
  // next int at 56. The gameField members hold their places in the same way and cannot be removed.
  unsigned char animated;
  int gameField52;
  int gameField56;
  int gameField60;
  float x, y;
  int width, height;
  int offsetX, offsetY;
  int gameField88;
  int gameField92;
  int sizeX, sizeY;
  char name[260];
  unsigned char gameField364;
  unsigned char visible;
  float animationTimer;
  int gameField372;
  int gameField376;
  int attackBonus;
  int defenceBonus;
};

// 12 bytes in all, which is the step through CMap::tiles: tiles[10] begins at byte 120.
struct Tile {
  int texture0;
  int texture1;
  unsigned char walkable;
  unsigned char hidden;
  unsigned char reserved[2];
};

class CPathFinder;

class CMap {
 public:
  virtual ~CMap();
  virtual bool Draw(bool useFog, int surface);
  virtual bool Update();
  int index;
  Tile* tiles;
  int width, height;
  int viewerUnit;
  int fogTexture;
  int unitBound;
  int objectBound;
  CUnit* units[512];
  CPathFinder* pathFinders[512];
  CMapObject* objects[512];
};

class CWorldManager {
 public:
  virtual ~CWorldManager();
  virtual bool Init();
  virtual bool Deinit();
  virtual bool Update();
  virtual void HandleEvent(int type, int a, int b);
  virtual bool GetMapCount(int* count);
  virtual bool GetUnitCount(int* count, int map);
  virtual bool GetMapObjectCount(int* count, int map);
  virtual bool CreateMap(int map, int width, int height);
  virtual bool LoadMap(int map, const char* fileName);
  virtual bool DeleteMap(int map);
  virtual bool SaveMap(int map, const char* fileName);
  // Tile and map operations take the map first, while unit and object operations take it last, as
  // in CreateUnit(unit, map). The indices are all ints, so swapped arguments compile without a
  // warning.
  virtual bool ScreenToTile(int map, int screenX, int screenY, float* tileX, float* tileY, bool clamp);
  virtual bool TileToScreen(int map, float tileX, float tileY, int* screenX, int* screenY, bool clamp);
  virtual bool SetTileTexture(int map, int x, int y, int layer, int texture);
  virtual bool GetTileTexture(int map, int x, int y, int layer, int* texture);
  virtual bool SetTileWalkable(int map, int x, int y, unsigned char walkable);
  virtual bool IsTileWalkable(int map, int x, int y, unsigned char* result, bool checkUnits);
  virtual bool SetTileHidden(int map, int x, int y, unsigned char hidden);
  virtual bool GetTileHidden(int map, int x, int y, unsigned char* hidden);
  virtual bool CreateUnit(int unit, int map);
  virtual bool DeleteUnit(int unit, int map);
  virtual bool SetUnitPosition(int unit, float x, float y, int map);
  virtual bool GetUnitPosition(int unit, float* x, float* y, int map);
  virtual bool CreateMapObject(int object, int map);
  virtual bool DeleteMapObject(int object, int map);
  virtual bool SetMapObjectPosition(int object, float x, float y, int map);
  virtual bool GetMapObjectPosition(int object, float* x, float* y, int map);
  virtual bool IsValidMap(int map);
  virtual bool IsValidUnit(int unit, int map);
  virtual bool IsValidMapObject(int object, int map);
  virtual bool SetPaused(bool paused);

  // Three maps at most, so valid map indices are 0 to 2.
  CMap* maps[3];
  int paused;
};

}  // namespace Vorn2DEngine
