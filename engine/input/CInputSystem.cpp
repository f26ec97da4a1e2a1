#include "CInputSystem.h"

namespace Vorn2DEngine {

CInputSystem::CInputSystem()
    : directInput(nullptr), mouse(nullptr), keyboard(nullptr), cursorX(0), cursorY(0), bufferSize(16) {}
CInputSystem::~CInputSystem() {}
bool CInputSystem::Deinit() { return true; }
bool CInputSystem::Init() { return true; }
bool CInputSystem::Update() { return true; }
bool CInputSystem::GetCursorPosition(int*, int*, int) { return false; }
bool CInputSystem::IsCursorOverSurface(bool*, int) { return false; }
bool CInputSystem::KeyToChar(unsigned int, char*) { return false; }

}  // namespace Vorn2DEngine
