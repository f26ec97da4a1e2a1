#pragma once
// The relay of a hosted session, the same for every network backend: a host hands each
// message a joined peer sends to every other joined peer, prefixed with the relay
// header of its sender (peerwire/Datagrams.h). Each joined peer has a bounded queue of
// such messages: those handed to the transport and not yet acknowledged, and those
// waiting to be handed. Beyond the peer's bounds the oldest messages not yet handed make
// room, and are counted; the transport is given more only while it holds less than a
// quarter of the bounds, so that the rest wait where the oldest can still be dropped.
// Under the backend's lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "../platform/Peer.h"

namespace Vorn2DEngine::platform::session {

// The bytes of one relayed message (relay header and payload), shared by every peer's
// queue and by the transport's packets that carry it.
typedef std::shared_ptr<const std::vector<uint8_t>> RelayBytes;

// The relayed message `sender` sent, with its relay header; null without memory.
RelayBytes MakeRelay(uint32_t sender, const void* payload, size_t payloadSize);

class RelayQueue {
 public:
  // Queues a message for the peer; returns how many messages made room for it (the
  // oldest waiting ones, this one itself when it alone exceeds the bounds).
  size_t Queue(const RelayBytes& bytes, const PeerLimits& limits);
  // The next message to hand to the transport while it holds less than a quarter of
  // the bounds (at least one largest packet, at least one message); false when none is
  // to be handed now. The caller hands it and calls Handed, or counts it dropped.
  bool Next(const PeerLimits& limits, RelayBytes* out);
  // The transport took a message of `bytes`; and freed one (acknowledged or dropped).
  void Handed(size_t bytes);
  void Freed(size_t bytes);

  size_t WaitingMessages() const { return waiting_.size(); }
  size_t WaitingBytes() const { return waitingBytes_; }
  size_t HandedMessages() const { return handedMessages_; }
  size_t HandedBytes() const { return handedBytes_; }

 private:
  size_t handedBytes_ = 0, handedMessages_ = 0;
  size_t waitingBytes_ = 0;
  std::deque<RelayBytes> waiting_;
};

}  // namespace Vorn2DEngine::platform::session
