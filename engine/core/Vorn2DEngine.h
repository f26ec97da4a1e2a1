#pragma once
// The one header a game includes. It needs the engine's own headers, the C++ standard
// library and vorbisfile's <vorbis/vorbisfile.h>, which CMusicStream.h includes (the
// music stream holds its decoder state in place); the installed pkg-config file and CMake
// target bring vorbisfile's compile flags.

#include "Types.h"
#include "CRoot.h"
#include "CLogManager.h"
#include "CConsole.h"
#include "../packs/CPackEntry.h"
#include "../packs/CPackManager.h"
#include "../script/CLUA.h"
#include "../graphics/CGraphicSystem.h"
#include "../graphics/CRenderSurface.h"
#include "../graphics/CTexture.h"
#include "../gui/CGUIManager.h"
#include "../gui/CGUIWindow.h"
#include "../input/CInputSystem.h"
#include "../sound/CSoundSystem.h"
#include "../sound/CSoundBuffer.h"
#include "../sound/CMusicStream.h"
#include "../video/CVideoSystem.h"
#include "../video/CVideoStream.h"
#include "../network/CNetworkManager.h"
#include "../network/CNetworkSession.h"
#include "../world/CWorldManager.h"
#include "../world/CMap.h"
#include "../world/CUnit.h"
#include "../world/CMapObject.h"
