#pragma once
// The rules of a session's join handshake and search, the same for every network
// backend: which search queries a host answers and with what, which answers a search
// takes, which first packet of a connection joins it, and which connections that have
// not asked to join yet are dropped (half-open limits: their time, their address's
// share, the share of all). The bytes are peerwire's (Datagrams.h); the backend moves
// them and keeps the connections.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../peerwire/Datagrams.h"
#include "../platform/Peer.h"

namespace Vorn2DEngine::platform::session {

// The answer of a host of `session` with `players` in it (itself included) to the
// search datagram `data`, written into `out`: its size, or 0 when the datagram is no
// query of the session's application (nothing is answered).
size_t AnswerQuery(const uint8_t* data, size_t size, const SessionDescription& session, uint32_t players,
                   uint8_t (&out)[wire::kAnswerMaxBytes]);

// Whether a search takes the datagram `data` from fromHost:fromPort (IPv4, network
// order host) as an answer to `query` sent to targetHost:targetPort: it must come from
// the port searched, and from the address searched unless that is a broadcast address,
// and answer this very query of its application. Fills `answer`.
bool TakeAnswer(const uint8_t* data, size_t size, uint32_t fromHost, uint16_t fromPort, const wire::SearchQuery& query,
                uint32_t targetHost, uint16_t targetPort, bool broadcast, wire::SearchAnswer* answer);

// Whether the first packet of a connection joins the session: it asks to join this very
// session, and its address has fewer than its share of joined peers.
bool JoinsSession(const wire::SessionPacket& first, const SessionDescription& session, size_t joinedFromAddress,
                  const PeerLimits& limits);

// The connections of a host that have not asked to join, by their place in the
// backend's table of connections.
class PendingJoins {
 public:
  typedef std::chrono::steady_clock Clock;

  // A table of `places` connections, none pending.
  void Reset(size_t places);
  // The connection at `place` (the transport's id of the connection, its IPv4 address)
  // is connecting and has not asked to join: true when it is a new one, whose time runs
  // from `now`.
  bool Note(size_t place, uint32_t connection, uint32_t address, Clock::time_point now);
  // The connection at `place` joined, left or was dropped.
  void Forget(size_t place);
  // The pending connections to drop now: those past their time; beyond an address's
  // share the newest of that address; beyond the share of all the oldest, so that a
  // flood of requests that are never completed keeps places free and cannot keep out a
  // request that completes at once. The caller drops them (and forgets them).
  std::vector<size_t> ToDrop(Clock::time_point now, const PeerLimits& limits) const;

 private:
  struct Pending {
    bool active = false;
    uint32_t connection = 0;
    uint32_t address = 0;
    uint64_t order = 0;  // the order in which requests were first seen
    Clock::time_point since;
  };
  std::vector<Pending> places_;
  uint64_t order_ = 0;
};

}  // namespace Vorn2DEngine::platform::session
