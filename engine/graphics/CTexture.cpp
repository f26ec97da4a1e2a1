#include "CTexture.h"

namespace Vorn2DEngine {

CTexture::CTexture() : index(0), surface(nullptr), width(0), height(0) { fileName[0] = '\0'; }
CTexture::~CTexture() {}
bool CTexture::Reload() { return false; }

}  // namespace Vorn2DEngine
