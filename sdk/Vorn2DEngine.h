#pragma once
// The one line a game writes against an installed engine:
//   #include <Vorn2DEngine/Vorn2DEngine.h>
// (the include path comes from pkg-config vorn2dengine or Vorn2DEngine::Vorn2DEngine).
#include "core/Vorn2DEngine.h"
