#include "CNetworkManager.h"

#include <new>

#include "../common/SlotTable.h"
#include "CNetworkSession.h"

namespace Vorn2DEngine {

CNetworkManager::CNetworkManager() {
  for (CNetworkSession*& s : sessions) s = nullptr;
}

// Sessions still in the table (Deinit not called) are deleted too: each holds a peer
// whose thread and socket must not outlive the engine.
CNetworkManager::~CNetworkManager() { internal::ReleaseAll(sessions); }

// Closes and deletes every session: their peers' threads end here.
bool CNetworkManager::Deinit() {
  internal::ReleaseAll(sessions);
  return true;
}

bool CNetworkManager::Init() { return true; }

bool CNetworkManager::CreateSession(int slot) {
  if (!internal::Vacant(sessions, slot)) return false;
  CNetworkSession* session = nullptr;
  try {
    session = new CNetworkSession();
  } catch (...) {
    return false;
  }
  sessions[slot] = session;
  session->Init();  // a session whose peer was not made stays in its slot
  return true;
}

}  // namespace Vorn2DEngine
