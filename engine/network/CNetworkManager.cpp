#include "CNetworkManager.h"

namespace Vorn2DEngine {

CNetworkManager::CNetworkManager() {
  for (CNetworkSession*& s : sessions) s = nullptr;
}

// Sessions are never deleted by the engine.
CNetworkManager::~CNetworkManager() {}

bool CNetworkManager::Deinit() { return true; }
bool CNetworkManager::Init() { return true; }
bool CNetworkManager::CreateSession(int) { return false; }

}  // namespace Vorn2DEngine
