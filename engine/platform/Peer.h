#pragma once
// Peer sessions over UDP/IPv4: a peer hosts a session on a port, answers host searches
// on that same port, searches a named host for sessions and joins one. Sessions carry
// messages of bytes between their peers, reliably and in order.
//
// Threads: a hosting or joined peer runs one worker thread of its own; a search runs on
// a worker thread of its own while EnumHosts waits for it. The message handler is called
// on those threads, never with a lock of the layer held, so it may call Send. Release
// ends every thread of the peer before it returns. Send and ConnectedPeers never wait
// for the worker: Send copies the message and hands it over, ConnectedPeers reads a
// count the worker keeps.
//
// Times (defaults; a test may shorten the search and connect times):
//   search:   kDefaultSearchAttempts queries kDefaultRetryMs apart, then answers are
//             taken for kDefaultSearchTimeoutMs after the last one: a search of four
//             attempts lasts one second, wherever the host is.
//   connect:  Connect waits at most kDefaultConnectTimeoutMs for the host to accept.
//   silence:  a peer that stops answering without closing is dropped once a packet
//             to it has gone unanswered for kDropAfterSilenceMs (ENet's own time-out
//             with that bound; ENet pings an idle peer every 500 ms): at most 3.5 s
//             after it fell silent.
//   joining:  a host drops a connection that has not asked to join its session
//             within kJoinRequestTimeoutMs of its connection request (ENet's handshake
//             and the join request together).
//
// Bounds of a host (PeerLimits, defaults below): connections not yet joined, in all and
// per source address; joined peers per address; what ENet may hold of a peer's
// incoming packets; the fragments a packet may claim; the relayed messages waiting for
// each peer (beyond them the oldest waiting are dropped and counted).
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorn2DEngine::platform {

// A 16-byte identifier, compared byte by byte.
struct Guid {
  uint8_t bytes[16];
};
bool SameGuid(const Guid& a, const Guid& b);

enum : int { kMaxSessionNameChars = 255 };

// What a session says of itself: the application it belongs to, its own instance
// identifier and its name.
struct SessionDescription {
  uint32_t flags = 0;
  Guid instance = {};     // given by the host when it starts hosting
  Guid application = {};  // hosts answer and accept only their own application's
  uint32_t maxPlayers = 0;      // 0: no limit
  uint32_t currentPlayers = 0;  // the host and every joined peer
  char name[kMaxSessionNameChars + 1] = {};  // 8-bit text
};

// The service providers an address can name.
enum class ServiceProvider { kTcpIp };

// An address: a service provider and the components "port" (32-bit value) and
// "hostname" (text: a name the resolver knows, such as "localhost", or a dotted IPv4
// address). Plain data; holds no socket.
class PeerAddress {
 public:
  // Step "PeerAddress.Create": an empty address. Null on failure.
  static PeerAddress* Create();
  static void Release(PeerAddress* address);
  // A TCP/IP address of a known host and port, as a backend reports a sender; no fault
  // step. Null when out of memory.
  static PeerAddress* Make(const char* hostName, uint32_t port);

  // Step "PeerAddress.SetSP".
  bool SetServiceProvider(ServiceProvider provider);
  // Step "PeerAddress.AddComponent": "port" takes a value, "hostname" a text; any other
  // key, or a key given the other kind of value, fails. A component given again is
  // replaced.
  bool AddComponent(const char* key, uint32_t value);
  bool AddComponent(const char* key, const char* text);
  // Step "PeerAddress.Duplicate": a copy that lives on its own. Null on failure.
  PeerAddress* Duplicate() const;

  bool HasPort() const { return hasPort_; }
  uint32_t Port() const { return port_; }
  bool HasHostName() const { return hasHostName_; }
  const char* HostName() const { return hostName_.c_str(); }

 private:
  PeerAddress() = default;
  bool hasPort_ = false;
  bool hasHostName_ = false;
  uint32_t port_ = 0;
  std::string hostName_;
};

// The kinds of message the handler is given.
enum class PeerMessage {
  kHostFound,  // a HostAnswer: a host answered a search
  kReceive,    // a ReceivedData: a message of another peer of the session arrived
  kPeerJoined, // a PeerChange: a peer joined the session
  kPeerLeft,   // a PeerChange: a peer left the session, closing or falling silent
};

// An answer to a search; valid only during the handler's call.
struct HostAnswer {
  const SessionDescription* description;
  const PeerAddress* sender;  // the host's address: numeric "hostname" and "port"
};

// A message of another peer; its bytes are valid only during the handler's call.
struct ReceivedData {
  uint32_t sender;  // the sending peer's identifier within the session
  const uint8_t* data;
  size_t size;
};

struct PeerChange {
  uint32_t peer;
};

// Returns nothing: every message counts as handled.
typedef void (*PeerMessageHandler)(void* context, PeerMessage type, const void* message);

// What a host allows the connections it serves. Process-wide; a host takes the values in
// force when it starts hosting.
struct PeerLimits {
  // Connections that have not yet asked to join (ENet's handshake included).
  enum : uint32_t { kDefaultMaxPendingJoins = 32, kDefaultMaxPendingJoinsPerAddress = 4 };
  // Joined peers from one IPv4 address.
  enum : uint32_t { kDefaultMaxJoinedPerAddress = 4 };
  // Bytes of one peer's incoming packets ENet may hold, whole or in pieces, before it
  // takes no more from that peer: two of the largest packets.
  enum : uint32_t { kDefaultMaxWaitingBytes = 2 * (65536 + 5) };
  // A packet in pieces may claim no more pieces than its length needs at ENet's smallest
  // piece (its minimum MTU less headers), and must be longer than one piece.
  enum : uint32_t { kMinFragmentBytes = 576 - 32 };
  // Relayed messages waiting for one joined peer (handed to ENet and not yet
  // acknowledged, or not yet handed): beyond either bound the oldest not yet handed
  // are dropped and counted.
  enum : uint32_t { kDefaultMaxRelayBytes = 1024 * 1024, kDefaultMaxRelayMessages = 1024 };

  // Connection request to join request, at most.
  enum : uint32_t { kDefaultJoinRequestTimeoutMs = 2000 };

  uint32_t joinRequestTimeoutMs = kDefaultJoinRequestTimeoutMs;
  uint32_t maxPendingJoins = kDefaultMaxPendingJoins;
  uint32_t maxPendingJoinsPerAddress = kDefaultMaxPendingJoinsPerAddress;
  uint32_t maxJoinedPerAddress = kDefaultMaxJoinedPerAddress;
  uint32_t maxWaitingBytes = kDefaultMaxWaitingBytes;
  uint32_t maxRelayBytes = kDefaultMaxRelayBytes;
  uint32_t maxRelayMessages = kDefaultMaxRelayMessages;
};

class Peer {
 public:
  enum : int { kDefaultSearchAttempts = 4 };
  enum : uint32_t {
    kDefaultRetryMs = 250,
    kDefaultSearchTimeoutMs = 250,
    kDefaultConnectTimeoutMs = 5000,
    kDropAfterSilenceMs = 3000,
    kJoinRequestTimeoutMs = PeerLimits::kDefaultJoinRequestTimeoutMs,
  };
  // The largest message Send carries; larger ones are refused.
  enum : uint32_t { kMaxMessageBytes = 65536 };
  // The identifier of the hosting peer; joined peers get 2, 3, ... in joining order.
  enum : uint32_t { kHostPeerId = 1 };

  // Step "Peer.Create". Null on failure.
  static Peer* Create();
  // Closes what is open, ends every thread of the peer and deletes it.
  static void Release(Peer* peer);

  // Step "Peer.Initialize": registers the handler, called with `context`. Fails when
  // the peer is already initialised.
  bool Initialize(void* context, PeerMessageHandler handler);

  // Step "Peer.Host": hosts the described session on the device address's port (0: a
  // port of the system's choice) on every IPv4 interface. The description's instance
  // is replaced by a fresh identifier. Fails when not initialised, when the peer already
  // hosts or is joined, when the application is all zero or when the port is taken. A
  // joined peer whose host has gone (ConnectedPeers 0) is no longer joined.
  bool Host(const SessionDescription& description, const PeerAddress* device);

  // Step "Peer.EnumHosts": asks the host address's "hostname" and "port" (names are
  // resolved) for sessions of the description's application, `attempts` times (0: the
  // default) `retryMs` apart, and takes answers until `timeoutMs` after the last one (0:
  // the defaults). Each answer of the application that comes from the searched address
  // and port (from any address with the searched port when the searched address is a
  // broadcast address) is given to the handler on the search's worker thread; the call
  // returns when the search is over. The device address's port, when it has one, is
  // the port searched from.
  bool EnumHosts(const SessionDescription& wanted, const PeerAddress* host, const PeerAddress* device,
                 int attempts, uint32_t retryMs, uint32_t timeoutMs);

  // Step "Peer.Connect": joins the described session (its application and instance)
  // at the host address, waiting until the host accepts or the connect time passes.
  // Fails when the peer hosts or is joined (a link whose host has gone does not count),
  // or when the host refuses. The device address's "port" and "hostname" (a local IPv4
  // address), when given, are where the peer joins from.
  bool Connect(const SessionDescription& description, const PeerAddress* host, const PeerAddress* device);

  // Step "Peer.Send": a message to every other peer of the session, reliably and in
  // order (a joined peer's messages reach the others through the host). Fails when the
  // peer neither hosts nor is joined, or the message is larger than kMaxMessageBytes.
  // Copies the message and hands it to the worker, which sends it.
  bool Send(const void* data, size_t size);

  // A joined peer: takes what has arrived on the calling thread, unless the worker is
  // taking it just then; the handler is called here for it. Lets a thread that polls
  // for messages get them without waiting for the worker to wake. A host does nothing
  // here: its passes serve every connection and stay on the worker.
  void Pump();

  // The peers this one is connected to: the joined peers for a host, 1 (the host) for a
  // joined peer, 0 otherwise.
  int ConnectedPeers() const;
  bool IsInitialized() const;
  // A host: the relayed messages dropped because a peer's relay queue was full, since
  // it started hosting.
  uint64_t RelayDropped() const;

  // Step "Peer.Close": leaves or ends the session, telling the other peers. The peer
  // stays initialised and may host or join again. Fails when not initialised.
  bool Close();

  // Tests: the peer vanishes as a crashed program would: its socket closes and nobody
  // is told.
  void VanishForTest();
  // Tests: the defaults that 0 stands for in EnumHosts, and the connect time-out.
  static void SetTimingsForTest(uint32_t retryMs, uint32_t searchTimeoutMs, uint32_t connectTimeoutMs);
  static void ResetTimingsForTest();
  // Tests: the limits of hosts started afterwards.
  static void SetLimitsForTest(const PeerLimits& limits);
  static void ResetLimitsForTest();
  static PeerLimits Limits();

  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  struct State;

 private:
  Peer();
  ~Peer();
  State* state_;
};

}  // namespace Vorn2DEngine::platform
