#pragma once
// Nearest-neighbour scaling, the one way the renderer and the image loader pick source
// pixels: destination pixel i of n (counted from the unclipped destination edge) takes
// source pixel (2i + 1) * sourceSize / (2n), the one under its centre.
namespace Vorn2DEngine::platform {

// Walks the source pixels of destination pixels first, first + 1, ... keeping quotient
// and remainder, so that no step divides.
class NearestNeighbourWalk {
 public:
  NearestNeighbourWalk(long long first, long long sourceSize, long long n)
      : den_(2 * n), stepQ_(2 * sourceSize / den_), stepR_(2 * sourceSize % den_) {
    const long long num = (2 * first + 1) * sourceSize;
    q_ = num / den_;
    r_ = num % den_;
  }

  // The source pixel of the next destination pixel.
  int Next() {
    const int v = static_cast<int>(q_);
    q_ += stepQ_;
    r_ += stepR_;
    if (r_ >= den_) r_ -= den_, ++q_;
    return v;
  }

 private:
  long long den_, stepQ_, stepR_, q_, r_;
};

}  // namespace Vorn2DEngine::platform
