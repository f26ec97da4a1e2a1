#include "CLUA.h"

namespace Vorn2DEngine {

CLUA::CLUA() : state(nullptr) {}
CLUA::~CLUA() {}
bool CLUA::Deinit() { return true; }
bool CLUA::Init() { return true; }
void CLUA::EventReceiver(int, int, int) {}
bool CLUA::DoFile(const char*) { return true; }
bool CLUA::DoString(const char*) { return true; }

}  // namespace Vorn2DEngine
