#pragma once
// Types shared by the public class declarations. No third-party header is included
// here: platform objects are held through pointers to opaque engine/platform types.

#ifndef VORN2D_API
#define VORN2D_API __attribute__((visibility("default")))
#endif

namespace Vorn2DEngine {

/// The engine window as handed to the graphic and sound systems (`CRoot::window`).
typedef void* WindowHandle;

/// A colour reference 0x00BBGGRR, as taken by lines and text.
typedef unsigned int ColourRef;

namespace platform {
class Window;
class Display;
class Surface;
class Clipper;
class Font;
class InputDevice;
class InputContext;
class AudioDevice;
class SoundBuffer;
class MediaStream;
class Peer;
class PeerAddress;
}  // namespace platform

class CRoot;
class CLogManager;
class CConsole;
class CPackEntry;
class CPackManager;
class CLUA;
class CGraphicSystem;
class CRenderSurface;
class CTexture;
class CGUIManager;
class CGUIWindow;
class CInputSystem;
class CSoundSystem;
class CSoundBuffer;
class CMusicStream;
class CVideoSystem;
class CVideoStream;
class CNetworkManager;
class CNetworkSession;
class CWorldManager;
class CMap;
class CUnit;
class CMapObject;
class CPathFinder;

/// Event types travelling through `CRoot::HandleEvent` as (type, a, b): keys (a = key code),
/// mouse buttons (a = button 0 to 7), mouse movement in game pixels and the wheel (120 a
/// notch), GUI windows (a = window slot; the drags' b = movement), sounds, music and videos
/// (a = their slot). New types take numbers after these.
enum EventType {
  KeyDown = 1,
  KeyUp = 2,
  MouseDown = 3,
  MouseDoubleClick = 4,
  MouseUp = 5,
  MouseMoveX = 6,
  MouseMoveY = 7,
  MouseWheel = 8,
  WindowClicked = 11,
  WindowTextChanged = 12,
  WindowDraggedX = 13,
  WindowDraggedY = 14,
  SoundStarted = 21,
  SoundFinished = 22,
  MusicStarted = 31,
  MusicFinished = 32,
  VideoStarted = 41,
  VideoStopped = 42,
};

}  // namespace Vorn2DEngine
