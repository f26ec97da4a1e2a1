#include "internal/DeletionWatch.h"

namespace Vorn2DEngine::internal {
namespace {
// The innermost live watch; everything runs on the frame-loop thread.
DeletionWatch* g_innermost = nullptr;
}  // namespace

DeletionWatch::DeletionWatch(void** objects, int count)
    : objects_(objects), count_(count), outer_(g_innermost) {
  g_innermost = this;
}

DeletionWatch::~DeletionWatch() { g_innermost = outer_; }

void DeletionWatch::Deleted(const void* object) {
  for (DeletionWatch* w = g_innermost; w; w = w->outer_) {
    for (int i = 0; i < w->count_; ++i) {
      if (w->objects_[i] == object) w->objects_[i] = nullptr;
    }
  }
}

}  // namespace Vorn2DEngine::internal
