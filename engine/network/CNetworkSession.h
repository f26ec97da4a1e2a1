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
  /// The first 4 bytes, as a 32-bit number.
  uint32_t data1;
  /// Bytes 4 and 5, as a 16-bit number.
  uint16_t data2;
  /// Bytes 6 and 7, as a 16-bit number.
  uint16_t data3;
  /// Bytes 8 to 15.
  uint8_t data4[8];
};

// A session's description as a host search reports it. In a found-host record the name
// points to the record's own copy of the name; the other pointers are null.
struct ApplicationDescription {
  /// The size of this record in bytes.
  uint32_t size;
  /// The session's flags as its host set them.
  uint32_t flags;
  /// The session's own identifier, fresh each time a host starts hosting; `Connect` joins
  /// the session of this identifier.
  NetworkGuid instance;
  /// The application the session belongs to: always the engine's own.
  NetworkGuid application;
  /// The most players the host takes, as it reports it; 0: no limit.
  uint32_t maxPlayers;
  /// The host and every joined peer, when the host answered.
  uint32_t currentPlayers;
  /// The session's name: the record's own copy (`HostRecord::name`).
  const char* sessionName;
  /// Null.
  const char* password;
  /// Null.
  void* reservedData;
  /// 0.
  uint32_t reservedDataSize;
  /// Null.
  void* applicationReservedData;
  /// 0.
  uint32_t applicationReservedDataSize;
};

// One host that answered a search. The record owns its address and its copies.
struct HostRecord {
  /// The session's identifier (the same as `description.instance`); a search records each
  /// session once.
  NetworkGuid instance;
  /// The session's name as the host gave it, at most 255 characters.
  char name[256];
  /// The session's description.
  ApplicationDescription description;
  /// Where the answer came from (the host's numeric IPv4 address and port), owned; null
  /// when it could not be copied.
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
  /// Found-host records 0 to 255.
  enum { kMaxHosts = 256 };
  /// The largest message `SendMessage` carries (65,536 bytes), and the most messages
  /// (4,096) and bytes (16 MiB) waiting to be taken before the oldest are dropped.
  enum { kMaxMessageBytes = 65536, kMaxQueuedMessages = 4096, kMaxQueuedBytes = 16 * 1024 * 1024 };
  /// The hosting peer's identifier, as `ReceiveMessage` gives the sender; joined peers get
  /// 2, 3, ... in joining order.
  enum { kHostPeerId = 1 };  // the hosting peer's identifier; joined peers get 2, 3, ...

  /// Makes a session with no peer, no addresses, an empty name and no found hosts;
  /// `CNetworkManager::CreateSession` makes one and calls `Init`.
  CNetworkSession();
  /// Releases the addresses, ends the peer (it leaves its session, telling the other
  /// peers, and its threads end) and deletes the found-host records.
  virtual ~CNetworkSession();
  /// Makes the session's peer, a fresh one replacing an earlier one, and registers the
  /// session's message handler. False, with "Failed to create DirectPlay peer object" or
  /// "Failed to initialize DirectPlay session" in the log; the session then hosts,
  /// searches and joins nothing.
  virtual bool Init();
  /// Leaves or ends the session, telling the other peers; the session may host or join
  /// again, and messages already received still wait. "Failed to close DirectPlay
  /// session" in the log when the peer cannot (as when it was never initialised). Always
  /// true.
  virtual bool Close();
  /// Hosts a session named `name` (kept in `sessionName`, cut at 259 characters; 255 of
  /// them are sent) on UDP `port` of every IPv4 interface (0: a port the system chooses).
  /// The session then answers searches of that port from the engine's application and
  /// accepts its peers' joins, within the host's bounds (the guide's network section).
  /// False with its line in the log: "Failed to create DirectPlay address object",
  /// "Failed to set SP for DirectPlay address", "Failed to add DirectPlay address
  /// component", or "Failed to host DirectPlay session" (no initialised peer, already
  /// hosting or joined, or the port taken).
  virtual bool Host(unsigned int port, const char* name);
  /// Joins the session of the found-host record `hostIndex` (`hosts`), waiting until its
  /// host accepts, at most 5 seconds. False without a log line when the index is outside
  /// 0 to 255 or its record is empty; with "Failed to set SP for DirectPlay address" when
  /// the local address cannot be made; with "Failed to connect to DirectPlay address" when
  /// the session has no initialised peer, already hosts or is joined, or the host refuses
  /// (a fifth joined peer from one IPv4 address) or does not answer in time.
  virtual bool Connect(int hostIndex);
  /// Does nothing; true.
  virtual bool SessionReserved(unsigned int value);
  /// Called by the network on its search thread for each answer to a search: the answer
  /// becomes `hosts[hostCount]` (replacing a record an earlier search left there), with
  /// its own copies of the name and address, and `hostCount` goes up; an answer of a
  /// session already recorded, a 257th answer and a null answer are ignored. The network
  /// calls it on the session of slot 0 only. A game has no use for it.
  virtual void OnHostFound(const platform::HostAnswer* response);
  /// Searches the host `hostName` (a name the resolver knows or a dotted IPv4 address, at
  /// most 255 characters; a broadcast address asks every machine) on UDP `port` for
  /// sessions of the engine's application, and returns when the search is over: four
  /// attempts, about a second. It first sets this session's `hostCount` to 0; the answers
  /// are recorded in the session of slot 0 (`OnHostFound`), only those from the searched
  /// address and port (from any address with that port for a broadcast address). True
  /// also when nothing answers, the name cannot be resolved or the session has no peer;
  /// false only when its addresses cannot be made.
  virtual bool FindHosts(unsigned int port, const char* hostName);

  // Beyond the documented interface.
  /// Sends the `size` bytes at `data` to every other peer of the session, reliably and in
  /// order; a joined peer's messages reach the others through the host. The message is
  /// copied and handed to the network's own thread: the call never waits on network work.
  /// False when the session neither hosts nor is joined, has no peer, or the message is
  /// larger than kMaxMessageBytes.
  virtual bool SendMessage(const void* data, unsigned int size);
  /// Takes the oldest received message: its bytes into `buffer`, its length into `size`
  /// and the sending peer's identifier into `sender` (`kHostPeerId` for the host); `size`
  /// and `sender` may be null. A joined peer first takes in what has arrived, on the
  /// calling thread. False when none waits (`size` set to 0), or (keeping the message,
  /// with `size` set to its length) when `capacity` is too small, or `buffer` null for a
  /// message of one byte or more. Messages wait until taken: take them every frame.
  virtual bool ReceiveMessage(void* buffer, unsigned int capacity, unsigned int* size, unsigned int* sender);
  /// Writes the number of messages waiting to `waiting`, and to `dropped` the number
  /// dropped since the session was made because too many waited (or memory ran out);
  /// either may be null. True.
  virtual bool GetMessageCounts(int* waiting, unsigned int* dropped);
  /// Writes to `count` (which may be null) the peers this one is connected to: the joined
  /// peers for a host, 1 (the host) for a joined peer, 0 otherwise; read without waiting
  /// on network work. False, with 0, when the session has no peer.
  virtual bool GetPeerCount(int* count);

  /// The session's platform peer, owned; null when it could not be made.
  platform::Peer* peer;
  /// The local address of the last `Host`, `Connect` or `FindHosts`, owned; null before
  /// them and when it could not be made.
  platform::PeerAddress* deviceAddress;
  /// The address the last `FindHosts` searched, owned; null before the first.
  platform::PeerAddress* hostAddress;
  /// The name `Host` was given, cut at 259 characters; empty until then.
  char sessionName[260];
  /// The found-host records of the last search, `hosts[0 .. hostCount - 1]`: set to 0 when
  /// this session starts a search, raised only in the session of slot 0.
  int32_t hostCount;
  /// The found hosts, owned; null for an empty slot. Records of an earlier search may
  /// stand beyond `hostCount` until an answer replaces them.
  HostRecord* hosts[kMaxHosts];

 private:
  internal::SessionState* state_;
};

}  // namespace Vorn2DEngine
