// The bounded relay queue of one joined peer (RelayQueue.h).
#include "RelayQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "../peerwire/Datagrams.h"

namespace Vorn2DEngine::platform::session {

RelayBytes MakeRelay(uint32_t sender, const void* payload, size_t payloadSize) {
  uint8_t header[wire::kRelayHeaderBytes];
  const size_t headerSize = wire::WriteRelayHeader(sender, header);
  std::shared_ptr<std::vector<uint8_t>> bytes;
  try {
    // Header and payload share one allocation, and the copies held by the queues only count
    // references to it.
    bytes = std::make_shared<std::vector<uint8_t>>(headerSize + payloadSize);
  } catch (...) {
    return nullptr;
  }
  std::memcpy(bytes->data(), header, headerSize);
  // An empty payload may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (payloadSize) std::memcpy(bytes->data() + headerSize, payload, payloadSize);
  return bytes;
}

size_t RelayQueue::Queue(const RelayBytes& bytes, const PeerLimits& limits) {
  waiting_.push_back(bytes);
  waitingBytes_ += bytes->size();
  size_t dropped = 0;
  // Handed messages count against the bounds but cannot be taken back, so only waiting ones go.
  // With maxRelayMessages 8, 2 handed and 7 waiting, one is dropped; if the handed ones alone
  // exceed a bound, the queue empties, the new message included.
  while (!waiting_.empty() && (handedBytes_ + waitingBytes_ > limits.maxRelayBytes ||
                               handedMessages_ + waiting_.size() > limits.maxRelayMessages)) {
    waitingBytes_ -= waiting_.front()->size();
    waiting_.pop_front();
    ++dropped;
  }
  return dropped;
}

bool RelayQueue::Next(const PeerLimits& limits, RelayBytes* out) {
  // The floors keep small limits from stalling the queue: a maxRelayMessages of 3 gives 3 / 4 = 0,
  // raised to 1.
  const size_t bytes = std::max<size_t>(limits.maxRelayBytes / 4, wire::kMaxPacketBytes);
  const size_t messages = std::max<size_t>(limits.maxRelayMessages / 4, 1);
  if (waiting_.empty() || handedBytes_ >= bytes || handedMessages_ >= messages) return false;
  *out = std::move(waiting_.front());
  waiting_.pop_front();
  waitingBytes_ -= (*out)->size();
  return true;
}

void RelayQueue::Handed(size_t bytes) {
  handedBytes_ += bytes;
  ++handedMessages_;
}

// Must get the same size as the matching Handed call, since these unsigned totals would wrap below
// zero.
void RelayQueue::Freed(size_t bytes) {
  handedBytes_ -= bytes;
  --handedMessages_;
}

}  // namespace Vorn2DEngine::platform::session
