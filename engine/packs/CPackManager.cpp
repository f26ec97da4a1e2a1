#include "CPackManager.h"

#include "CPackEntry.h"

namespace Vorn2DEngine {

CPackManager::CPackManager() {
  for (CPackEntry*& p : packs) p = nullptr;
}

CPackManager::~CPackManager() {}

bool CPackManager::Init() { return true; }
bool CPackManager::Shutdown() { return true; }
bool CPackManager::OpenPack(int, const char*) { return false; }
bool CPackManager::ClosePack(int) { return false; }
bool CPackManager::IsValidPack(int slot) { return slot >= 0 && slot < kPackSlots && packs[slot]; }
bool CPackManager::ExtractFile(char*) { return false; }

}  // namespace Vorn2DEngine
