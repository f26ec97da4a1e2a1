#include "CVideoStream.h"

namespace Vorn2DEngine {

CVideoStream::CVideoStream()
    : playing(0), surface(nullptr), multiMediaStream(nullptr), videoStream(nullptr),
      directDrawStream(nullptr), sample(nullptr) {}

CVideoStream::~CVideoStream() {}

// Without a stream behind it, a video neither plays nor updates.
bool CVideoStream::Play() {
  playing = 0;
  return false;
}
bool CVideoStream::Stop() {
  playing = 0;
  return false;
}
bool CVideoStream::Update() { return false; }

}  // namespace Vorn2DEngine
