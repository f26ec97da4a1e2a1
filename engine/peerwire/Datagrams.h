#pragma once
// The bytes the ENet peer exchanges, read and written field by field (little-endian).
// Every reader checks the size first and reads nothing of a datagram or packet whose
// size is not exactly what its kind and its own length fields give.
//
// Search datagrams travel as plain UDP on the host's port, beside ENet's own:
//   query   "V2DQ", application (16), token (4), zeros up to 308 bytes         = 308 bytes
//   answer  "V2DA", application (16), instance (16), token (4), flags (4),
//           maxPlayers (4), currentPlayers (4), name length (1), name (no zero) = 53 + n
// A query is as long as the longest answer, so that a host answering a forged sender
// never sends more than it was sent.
// Session packets travel on ENet's reliable channel 0:
//   join    'J', application (16), instance (16)    joined peer -> host, first packet
//   accept  'A', the joined peer's identifier (4)    host -> joined peer
//   message 'M', payload                             joined peer -> host
//   relay   'R', sender (4), payload                 host -> joined peer
// It calls no network library: any backend of the peer may speak it, and the fuzz
// target reads it alone.
#include <cstddef>
#include <cstdint>

#include "../platform/Peer.h"

namespace Vorn2DEngine::platform::wire {

enum : size_t {
  kAnswerFixedBytes = 53,
  kAnswerMaxBytes = kAnswerFixedBytes + kMaxSessionNameChars,
  kQueryFieldBytes = 24,  // magic, application, token; zeros follow
  kQueryBytes = kAnswerMaxBytes,
  kJoinBytes = 33,
  kAcceptBytes = 5,
  kMessageHeaderBytes = 1,
  kRelayHeaderBytes = 5,
  kMaxPacketBytes = kRelayHeaderBytes + Peer::kMaxMessageBytes,
};

struct SearchQuery {
  Guid application;
  uint32_t token;
};

struct SearchAnswer {
  uint32_t token;
  SessionDescription description;
};

// True when the datagram starts like a search datagram (query or answer), so that it is
// never handed to ENet, whether or not it is whole.
bool IsSearchDatagram(const uint8_t* data, size_t size);

bool ReadQuery(const uint8_t* data, size_t size, SearchQuery* query);
size_t WriteQuery(const SearchQuery& query, uint8_t (&out)[kQueryBytes]);
bool ReadAnswer(const uint8_t* data, size_t size, SearchAnswer* answer);
size_t WriteAnswer(const SearchAnswer& answer, uint8_t (&out)[kAnswerMaxBytes]);

enum class PacketKind { kJoin, kAccept, kMessage, kRelay };

struct SessionPacket {
  PacketKind kind;
  Guid application;      // join
  Guid instance;         // join
  uint32_t peer;         // accept: the joined peer's identifier; relay: the sender
  const uint8_t* payload;  // message, relay: points into the packet read
  size_t payloadSize;
};

bool ReadPacket(const uint8_t* data, size_t size, SessionPacket* packet);
size_t WriteJoin(const Guid& application, const Guid& instance, uint8_t (&out)[kJoinBytes]);
size_t WriteAccept(uint32_t peer, uint8_t (&out)[kAcceptBytes]);
// The header of a message ('M') or relay ('R', with the sender); the payload follows.
size_t WriteMessageHeader(uint8_t (&out)[kRelayHeaderBytes]);
size_t WriteRelayHeader(uint32_t sender, uint8_t (&out)[kRelayHeaderBytes]);

}  // namespace Vorn2DEngine::platform::wire
