#pragma once
// The one header a game includes. It needs no include path but the engine's own and
// the C++ standard library.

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
#include "../video/CVideoSystem.h"
#include "../video/CVideoStream.h"
#include "../network/CNetworkManager.h"
#include "../world/CWorldManager.h"
#include "../world/CMap.h"
