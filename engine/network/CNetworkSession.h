#pragma once
#include <cstdint>

#include "../core/Types.h"

namespace Vorn2DEngine {

namespace platform {
struct HostAnswer;
}
namespace internal {
struct SessionState;
}

// A 16-byte identifier in its usual layout.
struct NetworkGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// A session's description as a host search reports it. In a found-host record the name
// points to the record's own copy of the name; the other pointers are null.
struct ApplicationDescription {
  uint32_t size;
  uint32_t flags;
  NetworkGuid instance;
  NetworkGuid application;
  uint32_t maxPlayers;
  uint32_t currentPlayers;
  const char* sessionName;
  const char* password;
  void* reservedData;
  uint32_t reservedDataSize;
  void* applicationReservedData;
  uint32_t applicationReservedDataSize;
};

// One host that answered a search. The record owns its address and its copies.
struct HostRecord {
  NetworkGuid instance;
  char name[256];
  ApplicationDescription description;
  platform::PeerAddress* address;
};

// One peer of a session over UDP/IPv4: hosts a session on a port, searches a host for
// sessions and joins one of them. Created by CNetworkManager::CreateSession.
//
// Messages (after the documented interface, which sends and delivers nothing): a hosting
// or joined session sends a message of 0 to 65,536 bytes to every other peer of the
// session, reliably and in order; joined peers reach each other through the host. The
// game takes received messages one at a time on its own thread. At most
// kMaxQueuedMessages messages and kMaxQueuedBytes bytes wait; beyond either the oldest
// waiting messages are dropped and counted. A peer that falls silent without closing
// is dropped at most 3.5 seconds after it fell silent; its messages stop there.
class CNetworkSession {
 public:
  enum { kMaxHosts = 256 };
  enum { kMaxMessageBytes = 65536, kMaxQueuedMessages = 4096, kMaxQueuedBytes = 16 * 1024 * 1024 };
  enum { kHostPeerId = 1 };  // the hosting peer's identifier; joined peers get 2, 3, ...

  CNetworkSession();
  virtual ~CNetworkSession();
  virtual bool Init();
  virtual bool Close();
  virtual bool Host(unsigned int port, const char* name);
  virtual bool Connect(int hostIndex);
  virtual bool SessionReserved(unsigned int value);
  virtual void OnHostFound(const platform::HostAnswer* response);
  virtual bool FindHosts(unsigned int port, const char* hostName);

  // Beyond the documented interface.
  // Sends `size` bytes to every other peer; false when the session neither hosts nor is
  // joined, or the message is larger than kMaxMessageBytes.
  virtual bool SendMessage(const void* data, unsigned int size);
  // Takes the oldest received message: its bytes into `buffer`, its length into `size`
  // and the sending peer's identifier into `sender`. False when none waits, or (keeping
  // the message, with `size` set to its length) when `capacity` is too small.
  virtual bool ReceiveMessage(void* buffer, unsigned int capacity, unsigned int* size, unsigned int* sender);
  // The messages waiting, and the messages dropped because too many waited.
  virtual bool GetMessageCounts(int* waiting, unsigned int* dropped);
  // The peers this one is connected to: the joined peers for a host, 1 (the host) for a
  // joined peer, 0 otherwise.
  virtual bool GetPeerCount(int* count);

  platform::Peer* peer;
  platform::PeerAddress* deviceAddress;
  platform::PeerAddress* hostAddress;
  char sessionName[260];
  int32_t hostCount;
  HostRecord* hosts[kMaxHosts];

 private:
  internal::SessionState* state_;
};

}  // namespace Vorn2DEngine
