// The peer on ENet. A hosting or joined peer owns one ENet host (one UDP socket) and one
// worker thread that services it; the search datagrams (peerwire/Datagrams.h) share the
// hosting socket, taken out of ENet's stream by its intercept hook before ENet reads
// them. A search uses a plain UDP socket of its own on a thread of its own. Every ENet
// call on a host is made under the peer's lock, which only the worker (and a joined
// peer's Pump) holds for a pass: Send hands its copy over through the outbox, and the
// counts the game reads are kept in atomics. The message handler is called with no lock
// held. Joined peers know only the host: the host relays each message to every other
// peer, through a bounded relay queue of each peer. IPv4 only (ENet 1.3).
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../../common/Faults.h"
#include "../../peersession/RelayQueue.h"
#include "../../peersession/SessionRules.h"
#include "../../peerwire/Datagrams.h"
#include "../Peer.h"

namespace Vorn2DEngine::platform {
namespace {

using Clock = std::chrono::steady_clock;

enum : size_t { kHostPeers = 128, kChannels = 1 };
enum : uint32_t { kServiceWaitMs = 5, kCloseWaitMs = 250 };

struct Timings {
  std::atomic<uint32_t> retryMs{Peer::kDefaultRetryMs};
  std::atomic<uint32_t> searchTimeoutMs{Peer::kDefaultSearchTimeoutMs};
  std::atomic<uint32_t> connectTimeoutMs{Peer::kDefaultConnectTimeoutMs};
};
Timings g_timings;

std::mutex g_limitsLock;
PeerLimits g_limits;

PeerLimits CurrentLimits() {
  std::lock_guard<std::mutex> lock(g_limitsLock);
  return g_limits;
}

bool StartEnet() {
  static const bool started = enet_initialize() == 0;
  return started;
}

uint32_t RandomWord() {
  static std::mutex m;
  static std::random_device device;
  std::lock_guard<std::mutex> lock(m);
  return device();
}

Guid FreshGuid() {
  Guid g;
  for (int i = 0; i < 16; i += 4) {
    const uint32_t w = RandomWord();
    std::memcpy(g.bytes + i, &w, 4);
  }
  g.bytes[7] = uint8_t((g.bytes[7] & 0x0F) | 0x40);  // a random (version 4) identifier
  g.bytes[8] = uint8_t((g.bytes[8] & 0x3F) | 0x80);
  return g;
}

bool IsZero(const Guid& g) {
  static const Guid zero = {};
  return SameGuid(g, zero);
}

// The address's host name and port as an ENet address (the name resolved).
bool ResolveAddress(const PeerAddress* address, ENetAddress* out) {
  if (!address || !address->HasHostName() || !address->HasPort() || address->Port() > 65535) return false;
  if (enet_address_set_host(out, address->HostName()) != 0) return false;
  out->port = enet_uint16(address->Port());
  return true;
}

// The local address a device address names: its port (0 when it names none) on its
// host name (every interface when it names none).
bool DeviceAddress(const PeerAddress* device, ENetAddress* out) {
  out->host = ENET_HOST_ANY;
  out->port = 0;
  if (!device) return true;
  if (device->HasPort()) {
    if (device->Port() > 65535) return false;
    out->port = enet_uint16(device->Port());
  }
  return !device->HasHostName() || enet_address_set_host_ip(out, device->HostName()) == 0;
}

ENetPacket* NewPacket(const uint8_t* header, size_t headerSize, const void* payload, size_t payloadSize) {
  ENetPacket* packet = enet_packet_create(nullptr, headerSize + payloadSize, ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return nullptr;
  std::memcpy(packet->data, header, headerSize);
  if (payloadSize) std::memcpy(packet->data + headerSize, payload, payloadSize);
  return packet;
}

template <typename T>
T ReadNet(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// True when an ENet datagram holds a packet piece that claims more pieces than its
// length needs at ENet's smallest piece, or a length no sender would cut in pieces: the
// memory such claims would take is never given. Datagrams ENet itself would refuse (cut
// short, compressed, unknown commands) are left to it.
bool ClaimsTooManyPieces(const uint8_t* data, size_t size, bool checksum) {
  if (size < 2) return false;
  const uint16_t peerId = ENET_NET_TO_HOST_16(ReadNet<enet_uint16>(data));
  if (peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
  size_t at = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
  if (checksum) at += sizeof(enet_uint32);
  while (at + sizeof(ENetProtocolCommandHeader) <= size) {
    const uint8_t command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
    if (command >= ENET_PROTOCOL_COMMAND_COUNT) return false;
    const size_t commandSize = enet_protocol_command_size(command);
    if (!commandSize || at + commandSize > size) return false;
    size_t dataLength = 0;
    switch (command) {
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
        ENetProtocolSendFragment f;
        std::memcpy(&f, data + at, sizeof f);
        const uint32_t count = ENET_NET_TO_HOST_32(f.fragmentCount);
        const uint32_t total = ENET_NET_TO_HOST_32(f.totalLength);
        if (total <= PeerLimits::kMinFragmentBytes || total > wire::kMaxPacketBytes ||
            count > (total + PeerLimits::kMinFragmentBytes - 1) / PeerLimits::kMinFragmentBytes)
          return true;
        dataLength = ENET_NET_TO_HOST_16(f.dataLength);
        break;
      }
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        dataLength = ENET_NET_TO_HOST_16(ReadNet<ENetProtocolSendReliable>(data + at).dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        dataLength = ENET_NET_TO_HOST_16(ReadNet<ENetProtocolSendUnreliable>(data + at).dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        dataLength = ENET_NET_TO_HOST_16(ReadNet<ENetProtocolSendUnsequenced>(data + at).dataLength);
        break;
      default:
        break;
    }
    at += commandSize + dataLength;
  }
  return false;
}

}  // namespace

// What the worker hands to the handler once the lock is let go.
struct Delivery {
  PeerMessage type;
  uint32_t peer;
  ENetPacket* packet;  // kReceive: the packet holding the bytes, destroyed after delivery
  size_t offset;
};

// What a relay packet for one peer keeps: the shared bytes and its peer's queue.
struct RelayPacketRef {
  session::RelayBytes bytes;
  std::shared_ptr<session::RelayQueue> queue;
};

void FreeRelayPacket(ENetPacket* packet) {
  auto* ref = static_cast<RelayPacketRef*>(packet->userData);
  ref->queue->Freed(ref->bytes->size());
  delete ref;
}

struct Member {
  uint32_t id = 0;  // 0 until the peer asked to join
  std::shared_ptr<session::RelayQueue> relay;
};

struct Peer::State {
  enum class Mode { kIdle, kHosting, kJoining, kJoined, kLost };

  std::mutex lock;  // guards the ENet host and everything below it
  void* context = nullptr;
  PeerMessageHandler handler = nullptr;
  std::atomic<bool> initialized{false};
  std::atomic<Mode> mode{Mode::kIdle};
  ENetHost* host = nullptr;
  SessionDescription session;
  PeerLimits limits;
  // hosting
  std::unordered_map<ENetPeer*, Member> members;
  session::PendingJoins pending;  // by place in host->peers
  std::vector<ENetPeer*> offenders;  // sent what no ENet sender sends: dropped after the pass
  std::atomic<int> joined{0};
  std::atomic<uint64_t> relayDropped{0};
  uint32_t nextId = kHostPeerId + 1;
  // joining
  ENetPeer* server = nullptr;
  std::condition_variable joinSettled;

  // Send's copies, taken by the next pass; the worker is woken through `wake`.
  std::mutex outboxLock;
  std::vector<ENetPacket*> outbox;
  int wake = -1;

  std::mutex deliverLock;  // held by a pass from taking events until they are handed out
  std::thread worker;
  std::atomic<bool> stop{false};
  std::vector<Delivery> deliveries;  // filled under the lock, handed out without it
  std::vector<Delivery> handing;     // under deliverLock: the pass's deliveries being handed out

  State() : wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~State() {
    if (wake >= 0) close(wake);
  }

  // The connections that asked to join and were accepted.
  template <typename F>
  void ForEachJoined(F f) const {
    for (const auto& m : members)
      if (m.second.id) f(m.first, m.second);
  }
  size_t JoinedCount() const {
    size_t n = 0;
    ForEachJoined([&n](ENetPeer*, const Member&) { ++n; });
    return n;
  }
  void CountJoined() { joined.store(int(JoinedCount()), std::memory_order_release); }
};

namespace {

void Wake(Peer::State* s) {
  const uint64_t one = 1;
  if (s->wake >= 0 && write(s->wake, &one, sizeof one) < 0) {
    // Already woken: the counter is full only when nobody reads it.
  }
}

int InterceptDatagram(ENetHost* host, ENetEvent*);
void DropOutbox(Peer::State* s);

// The host's checks and bounds; a message sent before this host was made is not sent.
void ConfigureHost(Peer::State* s) {
  DropOutbox(s);
  s->host->intercept = InterceptDatagram;
  s->host->checksum = enet_crc32;
  s->host->maximumPacketSize = wire::kMaxPacketBytes;
  s->host->maximumWaitingData = s->limits.maxWaitingBytes;
  // ENet itself takes no more connections of one address than may be joined and
  // pending from it, so that a burst of one address cannot fill the slots in one pass.
  s->host->duplicatePeers = s->limits.maxJoinedPerAddress + s->limits.maxPendingJoinsPerAddress;
}

// Sends the packet to every joined peer the filter accepts; destroys it when nobody took it.
template <typename Filter>
bool SendToJoined(const Peer::State* s, ENetPacket* packet, Filter accept) {
  bool sent = false, failed = false;
  s->ForEachJoined([&](ENetPeer* p, const Member&) {
    if (!accept(p)) return;
    if (enet_peer_send(p, 0, packet) == 0) sent = true;
    else failed = true;
  });
  if (!sent) enet_packet_destroy(packet);
  return !failed;
}

// Hands the peer's waiting relayed messages to ENet as far as its queue lets them go.
void FeedRelay(Peer::State* s, ENetPeer* to, const std::shared_ptr<session::RelayQueue>& q) {
  session::RelayBytes bytes;
  while (q->Next(s->limits, &bytes)) {
    ENetPacket* packet = enet_packet_create(bytes->data(), bytes->size(),
                                            ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_NO_ALLOCATE);
    RelayPacketRef* ref = packet ? new (std::nothrow) RelayPacketRef{bytes, q} : nullptr;
    if (!ref) {
      if (packet) enet_packet_destroy(packet);
      s->relayDropped.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    packet->userData = ref;
    packet->freeCallback = FreeRelayPacket;
    q->Handed(bytes->size());
    if (enet_peer_send(to, 0, packet) != 0) enet_packet_destroy(packet);
  }
}

// Queues a relayed message for one peer; what made room for it is counted.
void QueueRelay(Peer::State* s, ENetPeer* to, const std::shared_ptr<session::RelayQueue>& q,
                const session::RelayBytes& bytes) {
  s->relayDropped.fetch_add(q->Queue(bytes, s->limits), std::memory_order_relaxed);
  FeedRelay(s, to, q);
}

// The state whose host the current thread is servicing (for the intercept hook).
thread_local Peer::State* t_servicing = nullptr;

// Answers a search query for the hosted session and swallows every search datagram;
// drops datagrams whose packet pieces claim more than any sender would, and marks the
// connection that sent them for dropping.
int InterceptDatagram(ENetHost* host, ENetEvent*) {
  Peer::State* s = t_servicing;
  if (!wire::IsSearchDatagram(host->receivedData, host->receivedDataLength)) {
    if (!ClaimsTooManyPieces(host->receivedData, host->receivedDataLength, host->checksum != nullptr)) return 0;
    const uint16_t peerId = ENET_NET_TO_HOST_16(ReadNet<enet_uint16>(host->receivedData)) &
                            ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (s && peerId < host->peerCount) {
      ENetPeer* from = &host->peers[peerId];
      if (from->state != ENET_PEER_STATE_DISCONNECTED && from->address.host == host->receivedAddress.host &&
          from->address.port == host->receivedAddress.port)
        s->offenders.push_back(from);
    }
    return 1;
  }
  if (!s || s->mode != Peer::State::Mode::kHosting) return 1;
  uint8_t bytes[wire::kAnswerMaxBytes];
  ENetBuffer buffer;
  buffer.data = bytes;
  buffer.dataLength = session::AnswerQuery(host->receivedData, host->receivedDataLength, s->session,
                                           uint32_t(1 + s->JoinedCount()), bytes);
  if (buffer.dataLength) enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
  return 1;
}

// Ends a connection of the host that has not joined or broke the rules.
void DropConnection(Peer::State* s, ENetPeer* p) {
  auto it = s->members.find(p);
  if (it != s->members.end()) {
    if (it->second.id) s->deliveries.push_back({PeerMessage::kPeerLeft, it->second.id, nullptr, 0});
    s->members.erase(it);
  }
  if (p->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(p, 0);
  else enet_peer_reset(p);
  s->pending.Forget(size_t(p - s->host->peers));
}

size_t JoinedFrom(const Peer::State* s, enet_uint32 address) {
  size_t n = 0;
  s->ForEachJoined([&](ENetPeer* p, const Member&) { n += p->address.host == address; });
  return n;
}

void HostReceive(Peer::State* s, ENetPeer* from, ENetPacket* packet) {
  auto it = s->members.find(from);
  wire::SessionPacket p;
  const bool valid = it != s->members.end() && wire::ReadPacket(packet->data, packet->dataLength, &p);
  if (valid && !it->second.id) {
    // The first packet must ask to join this very session; anything else ends the link,
    // and so does a join beyond the address's share.
    if (session::JoinsSession(p, s->session, JoinedFrom(s, from->address.host), s->limits)) {
      it->second.id = s->nextId++;
      it->second.relay = std::make_shared<session::RelayQueue>();
      s->pending.Forget(size_t(from - s->host->peers));
      enet_peer_timeout(from, ENET_PEER_TIMEOUT_LIMIT, Peer::kDropAfterSilenceMs / 3, Peer::kDropAfterSilenceMs);
      uint8_t accept[wire::kAcceptBytes];
      wire::WriteAccept(it->second.id, accept);
      ENetPacket* reply = NewPacket(accept, sizeof accept, nullptr, 0);
      if (reply && enet_peer_send(from, 0, reply) != 0) enet_packet_destroy(reply);
      s->deliveries.push_back({PeerMessage::kPeerJoined, it->second.id, nullptr, 0});
      s->CountJoined();
    } else {
      DropConnection(s, from);
    }
    enet_packet_destroy(packet);
    return;
  }
  if (!valid || p.kind != wire::PacketKind::kMessage) {
    enet_packet_destroy(packet);
    return;
  }
  const uint32_t sender = it->second.id;
  if (s->members.size() > 1) {
    if (const session::RelayBytes shared = session::MakeRelay(sender, p.payload, p.payloadSize)) {
      s->ForEachJoined([&](ENetPeer* q, const Member& m) {
        if (q != from) QueueRelay(s, q, m.relay, shared);
      });
    }
  }
  s->deliveries.push_back({PeerMessage::kReceive, sender, packet, wire::kMessageHeaderBytes});
}

void JoinerReceive(Peer::State* s, ENetPacket* packet) {
  wire::SessionPacket p;
  if (wire::ReadPacket(packet->data, packet->dataLength, &p)) {
    if (p.kind == wire::PacketKind::kAccept && s->mode == Peer::State::Mode::kJoining) {
      s->mode = Peer::State::Mode::kJoined;
      s->joinSettled.notify_all();
    } else if (p.kind == wire::PacketKind::kRelay && s->mode == Peer::State::Mode::kJoined) {
      s->deliveries.push_back({PeerMessage::kReceive, p.peer, packet, wire::kRelayHeaderBytes});
      return;
    }
  }
  enet_packet_destroy(packet);
}

void HandleEvent(Peer::State* s, const ENetEvent& e) {
  using Mode = Peer::State::Mode;
  const bool hosting = s->mode == Mode::kHosting;
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (hosting) {
        s->members[e.peer] = Member{};  // its join-request time runs from its request
      } else if (e.peer == s->server) {
        enet_peer_timeout(e.peer, ENET_PEER_TIMEOUT_LIMIT, Peer::kDropAfterSilenceMs / 3, Peer::kDropAfterSilenceMs);
        uint8_t join[wire::kJoinBytes];
        wire::WriteJoin(s->session.application, s->session.instance, join);
        ENetPacket* packet = NewPacket(join, sizeof join, nullptr, 0);
        if (packet && enet_peer_send(e.peer, 0, packet) != 0) enet_packet_destroy(packet);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      if (hosting) HostReceive(s, e.peer, e.packet);
      else if (e.peer == s->server) JoinerReceive(s, e.packet);
      else enet_packet_destroy(e.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (hosting) {
        auto it = s->members.find(e.peer);
        if (it != s->members.end() && it->second.id)
          s->deliveries.push_back({PeerMessage::kPeerLeft, it->second.id, nullptr, 0});
        if (it != s->members.end()) s->members.erase(it);
        s->pending.Forget(size_t(e.peer - s->host->peers));
        s->CountJoined();
      } else if (e.peer == s->server) {
        if (s->mode == Mode::kJoined) s->deliveries.push_back({PeerMessage::kPeerLeft, Peer::kHostPeerId, nullptr, 0});
        s->mode = Mode::kLost;
        s->server = nullptr;
        s->joinSettled.notify_all();
      }
      break;
    default:
      break;
  }
}

bool IsJoining(const ENetPeer& p) {
  switch (p.state) {
    case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
    case ENET_PEER_STATE_CONNECTION_PENDING:
    case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
    case ENET_PEER_STATE_CONNECTED:
      return true;
    default:
      return false;
  }
}

// Connections that have not asked to join: each is noted once (ENet then gives up on
// its unanswered handshake within the time it has to ask), and those the rules say go
// are dropped.
void BoundPendingJoins(Peer::State* s) {
  const auto now = Clock::now();
  for (size_t i = 0; i < s->host->peerCount; ++i) {
    ENetPeer* p = &s->host->peers[i];
    auto member = s->members.find(p);
    if (!IsJoining(*p) || (member != s->members.end() && member->second.id)) {
      s->pending.Forget(i);
      continue;
    }
    if (s->pending.Note(i, p->connectID, p->address.host, now))
      enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT, 250, s->limits.joinRequestTimeoutMs);
  }
  for (size_t place : s->pending.ToDrop(now, s->limits)) DropConnection(s, &s->host->peers[place]);
}

// What Send handed over: a host's own messages to every joined peer, a joined peer's
// to the host.
void SendOutbox(Peer::State* s) {
  std::vector<ENetPacket*> packets;
  {
    std::lock_guard<std::mutex> lock(s->outboxLock);
    packets.swap(s->outbox);
  }
  for (ENetPacket* packet : packets) {
    if (s->mode == Peer::State::Mode::kHosting) {
      SendToJoined(s, packet, [](ENetPeer*) { return true; });
    } else if (s->mode == Peer::State::Mode::kJoined && s->server) {
      if (enet_peer_send(s->server, 0, packet) != 0) enet_packet_destroy(packet);
    } else {
      enet_packet_destroy(packet);
    }
  }
}

void Deliver(Peer::State* s, std::vector<Delivery>& batch) {
  for (Delivery& d : batch) {
    if (d.type == PeerMessage::kReceive) {
      const ReceivedData data{d.peer, d.packet->data + d.offset, d.packet->dataLength - d.offset};
      if (s->handler) s->handler(s->context, d.type, &data);
      enet_packet_destroy(d.packet);
    } else {
      const PeerChange change{d.peer};
      if (s->handler) s->handler(s->context, d.type, &change);
    }
  }
  batch.clear();
}

// One pass of socket work under the lock, then only the events it already holds; what
// arrived is handed to the handler before the next pass's socket calls. Passes of the
// worker and of Pump deliver one after the other (deliverLock, always taken before the
// lock), so messages reach the handler in the order they arrived. False when nothing
// happened.
bool ServicePass(Peer::State* s, std::unique_lock<std::mutex>& delivering) {
  bool handled = false;
  {
    std::lock_guard<std::mutex> lock(s->lock);
    if (!s->host) return false;
    SendOutbox(s);
    t_servicing = s;
    ENetEvent event;
    for (int got = enet_host_service(s->host, &event, 0); got > 0; got = enet_host_check_events(s->host, &event)) {
      HandleEvent(s, event);
      handled = true;
    }
    t_servicing = nullptr;
    if (s->mode == Peer::State::Mode::kHosting) {
      for (ENetPeer* p : s->offenders)
        if (p->state != ENET_PEER_STATE_DISCONNECTED) DropConnection(s, p);
      if (!s->offenders.empty()) s->CountJoined();
      BoundPendingJoins(s);
      s->ForEachJoined([s](ENetPeer* p, const Member& m) { FeedRelay(s, p, m.relay); });
    }
    s->offenders.clear();
    s->handing.swap(s->deliveries);
  }
  Deliver(s, s->handing);
  delivering.unlock();
  return handled;
}

void ServiceLoop(Peer::State* s) {
  ENetSocket socket = s->host->socket;  // the host lives until this thread has ended
  while (!s->stop.load(std::memory_order_acquire)) {
    std::unique_lock<std::mutex> delivering(s->deliverLock);
    // After events the next pass comes at once: it sends their acknowledgements and
    // replies, and takes what arrived meanwhile.
    if (ServicePass(s, delivering)) continue;
    pollfd waits[2] = {{socket, POLLIN, 0}, {s->wake, POLLIN, 0}};
    if (poll(waits, s->wake >= 0 ? 2 : 1, kServiceWaitMs) > 0 && (waits[1].revents & POLLIN)) {
      uint64_t count;
      if (read(s->wake, &count, sizeof count) < 0) {
        // Another pass took the wake-up first.
      }
    }
  }
}

bool StartWorker(Peer::State* s) {
  s->stop.store(false);
  try {
    s->worker = std::thread(ServiceLoop, s);
  } catch (...) {
    return false;
  }
  return true;
}

void DropOutbox(Peer::State* s) {
  std::lock_guard<std::mutex> lock(s->outboxLock);
  for (ENetPacket* packet : s->outbox) enet_packet_destroy(packet);
  s->outbox.clear();
}

// Called without the lock: the handler may be sending.
void StopWorker(Peer::State* s) {
  s->stop.store(true, std::memory_order_release);
  Wake(s);
  if (s->worker.joinable()) s->worker.join();
  std::lock_guard<std::mutex> lock(s->lock);
  for (Delivery& d : s->deliveries)
    if (d.packet) enet_packet_destroy(d.packet);
  s->deliveries.clear();
}

// True while a peer waits for the other side to confirm its disconnection.
bool AnyDisconnecting(const ENetHost* host) {
  for (size_t i = 0; i < host->peerCount; ++i)
    if (host->peers[i].state == ENET_PEER_STATE_DISCONNECTING) return true;
  return false;
}

// Ends the session's host, telling the other peers when `tell`. The worker has stopped.
void DropHost(Peer::State* s, bool tell) {
  std::lock_guard<std::mutex> lock(s->lock);
  if (!s->host) return;
  s->mode = Peer::State::Mode::kIdle;  // Send refuses from here on
  DropOutbox(s);
  if (tell) {
    for (size_t i = 0; i < s->host->peerCount; ++i)
      if (s->host->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(&s->host->peers[i], 0);
    const auto end = Clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    ENetEvent event;
    while (AnyDisconnecting(s->host) && Clock::now() < end) {
      if (enet_host_service(s->host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event.packet);
    }
  }
  enet_host_destroy(s->host);
  s->host = nullptr;
  s->server = nullptr;
  s->members.clear();
  s->pending.Reset(0);
  s->offenders.clear();
  s->joined.store(0);
}

// A joined peer whose host has gone keeps its dead link until it hosts or joins again:
// that link ends first. Called without the lock.
void EndLostLink(Peer::State* s) {
  if (s->mode != Peer::State::Mode::kLost) return;
  StopWorker(s);
  DropHost(s, false);
}

}  // namespace

namespace {

// One search: the queries and the answers, on the search's own thread.
struct Search {
  Peer::State* state;
  ENetSocket socket;
  ENetAddress target;
  wire::SearchQuery query;
  int attempts;
  uint32_t retryMs;
  uint32_t timeoutMs;
  bool broadcast;  // the target is a broadcast address: answers come from anywhere
};

// True for the limited broadcast address and for the broadcast address of an interface.
bool IsBroadcast(const ENetAddress& target) {
  if (target.host == ENET_HOST_BROADCAST) return true;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* a = list; a && !found; a = a->ifa_next)
    found = (a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr && a->ifa_broadaddr->sa_family == AF_INET &&
            reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr == target.host;
  freeifaddrs(list);
  return found;
}

// Hands every answer of the search's application that arrives until `end` from the
// searched address to the handler.
void TakeAnswers(const Search& search, Clock::time_point end) {
  uint8_t bytes[wire::kAnswerMaxBytes + 1];  // one more: a longer datagram shows as too long
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    if (enet_socket_wait(search.socket, &wait, enet_uint32(left)) != 0 || !(wait & ENET_SOCKET_WAIT_RECEIVE)) continue;
    ENetAddress from;
    ENetBuffer buffer;
    buffer.data = bytes;
    buffer.dataLength = sizeof bytes;
    const int got = enet_socket_receive(search.socket, &from, &buffer, 1);
    wire::SearchAnswer answer;
    if (got <= 0 || !session::TakeAnswer(bytes, size_t(got), from.host, from.port, search.query, search.target.host,
                                         search.target.port, search.broadcast, &answer))
      continue;
    char ip[64] = {};
    if (enet_address_get_host_ip(&from, ip, sizeof ip) != 0) continue;
    std::unique_ptr<PeerAddress, void (*)(PeerAddress*)> sender(PeerAddress::Make(ip, from.port),
                                                                PeerAddress::Release);
    if (!sender) continue;
    const HostAnswer found{&answer.description, sender.get()};
    if (search.state->handler) search.state->handler(search.state->context, PeerMessage::kHostFound, &found);
  }
}

void RunSearch(const Search& search) {
  uint8_t bytes[wire::kQueryBytes];
  ENetBuffer buffer;
  buffer.data = bytes;
  buffer.dataLength = wire::WriteQuery(search.query, bytes);
  auto next = Clock::now();
  for (int attempt = 0; attempt < search.attempts; ++attempt) {
    enet_socket_send(search.socket, &search.target, &buffer, 1);
    const bool last = attempt + 1 == search.attempts;
    next += std::chrono::milliseconds(last ? search.timeoutMs : search.retryMs);
    TakeAnswers(search, next);
  }
}

}  // namespace

bool Peer::EnumHosts(const SessionDescription& wanted, const PeerAddress* hostAddress, const PeerAddress* device,
                     int attempts, uint32_t retryMs, uint32_t timeoutMs) {
  if (ShouldFail("Peer.EnumHosts")) return false;
  Search search{state_, ENET_SOCKET_NULL, {}, {wanted.application, RandomWord()}, attempts, retryMs, timeoutMs, false};
  if (search.attempts <= 0) search.attempts = kDefaultSearchAttempts;
  if (!search.retryMs) search.retryMs = g_timings.retryMs.load();
  if (!search.timeoutMs) search.timeoutMs = g_timings.searchTimeoutMs.load();
  ENetAddress local;
  if (!IsInitialized() || IsZero(wanted.application) || !ResolveAddress(hostAddress, &search.target) ||
      !DeviceAddress(device, &local))
    return false;
  local.host = ENET_HOST_ANY;  // answers of a broadcast come to every address
  search.broadcast = IsBroadcast(search.target);
  search.socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (search.socket == ENET_SOCKET_NULL) return false;
  bool done = false;
  if (enet_socket_set_option(search.socket, ENET_SOCKOPT_NONBLOCK, 1) == 0 &&
      enet_socket_set_option(search.socket, ENET_SOCKOPT_BROADCAST, 1) == 0 &&
      enet_socket_bind(search.socket, &local) == 0) {
    try {
      std::thread worker(RunSearch, std::cref(search));
      worker.join();
      done = true;
    } catch (...) {
    }
  }
  enet_socket_destroy(search.socket);
  return done;
}

Peer::Peer() : state_(new State) {}
Peer::~Peer() { delete state_; }

Peer* Peer::Create() {
  if (ShouldFail("Peer.Create")) return nullptr;
  return new (std::nothrow) Peer();
}

void Peer::Release(Peer* peer) {
  if (!peer) return;
  StopWorker(peer->state_);
  DropHost(peer->state_, true);
  DropOutbox(peer->state_);
  delete peer;
}

bool Peer::Initialize(void* context, PeerMessageHandler handler) {
  if (ShouldFail("Peer.Initialize") || !StartEnet()) return false;
  std::lock_guard<std::mutex> lock(state_->lock);
  if (state_->initialized || state_->wake < 0) return false;
  state_->context = context;
  state_->handler = handler;
  state_->initialized = true;
  return true;
}

bool Peer::IsInitialized() const { return state_->initialized.load(std::memory_order_acquire); }

uint64_t Peer::RelayDropped() const { return state_->relayDropped.load(std::memory_order_relaxed); }

bool Peer::Host(const SessionDescription& description, const PeerAddress* device) {
  if (ShouldFail("Peer.Host")) return false;
  State* s = state_;
  EndLostLink(s);
  std::lock_guard<std::mutex> lock(s->lock);
  ENetAddress address;
  if (!s->initialized || s->host || IsZero(description.application) || !DeviceAddress(device, &address)) return false;
  address.host = ENET_HOST_ANY;  // hosts serve every interface
  s->host = enet_host_create(&address, kHostPeers, kChannels, 0, 0);
  if (!s->host) return false;
  s->limits = CurrentLimits();
  ConfigureHost(s);
  s->pending.Reset(s->host->peerCount);
  s->relayDropped.store(0);
  s->joined.store(0);
  s->session = description;
  s->session.instance = FreshGuid();
  s->nextId = kHostPeerId + 1;
  s->mode = State::Mode::kHosting;
  if (StartWorker(s)) return true;
  enet_host_destroy(s->host);
  s->host = nullptr;
  s->mode = State::Mode::kIdle;
  return false;
}

bool Peer::Connect(const SessionDescription& description, const PeerAddress* hostAddress, const PeerAddress* device) {
  if (ShouldFail("Peer.Connect")) return false;
  State* s = state_;
  ENetAddress target, local;
  if (!IsInitialized() || !ResolveAddress(hostAddress, &target) || !DeviceAddress(device, &local)) return false;
  EndLostLink(s);
  {
    std::unique_lock<std::mutex> lock(s->lock);
    if (s->host || IsZero(description.application)) return false;
    const bool bound = local.port || local.host != ENET_HOST_ANY;
    s->host = enet_host_create(bound ? &local : nullptr, 1, kChannels, 0, 0);
    if (!s->host) return false;
    s->limits = CurrentLimits();
    ConfigureHost(s);
    s->server = enet_host_connect(s->host, &target, kChannels, 0);
    s->session = description;
    s->mode = State::Mode::kJoining;
    if (s->server && StartWorker(s)) {
      const auto wait = std::chrono::milliseconds(g_timings.connectTimeoutMs.load());
      s->joinSettled.wait_for(lock, wait, [s] { return s->mode != State::Mode::kJoining; });
      if (s->mode == State::Mode::kJoined) return true;
    }
  }
  StopWorker(s);
  DropHost(s, false);
  return false;
}

bool Peer::Send(const void* data, size_t size) {
  if (ShouldFail("Peer.Send") || size > kMaxMessageBytes || (size && !data)) return false;
  State* s = state_;
  const State::Mode mode = s->mode.load();
  if (mode != State::Mode::kHosting && mode != State::Mode::kJoined) return false;
  uint8_t header[wire::kRelayHeaderBytes];
  const size_t headerSize =
      mode == State::Mode::kHosting ? wire::WriteRelayHeader(kHostPeerId, header) : wire::WriteMessageHeader(header);
  ENetPacket* packet = NewPacket(header, headerSize, data, size);  // the copy, made outside every lock
  if (!packet) return false;
  try {
    std::lock_guard<std::mutex> lock(s->outboxLock);
    s->outbox.push_back(packet);
  } catch (...) {
    enet_packet_destroy(packet);
    return false;
  }
  Wake(s);
  return true;
}

void Peer::Pump() {
  State::Mode mode = state_->mode.load();
  if (mode != State::Mode::kJoined && mode != State::Mode::kJoining) return;
  std::unique_lock<std::mutex> delivering(state_->deliverLock, std::try_to_lock);
  if (!delivering.owns_lock()) return;  // the worker is at it
  ServicePass(state_, delivering);
}

int Peer::ConnectedPeers() const {
  const State::Mode mode = state_->mode.load();
  if (mode == State::Mode::kHosting) return state_->joined.load(std::memory_order_acquire);
  return mode == State::Mode::kJoined ? 1 : 0;
}

bool Peer::Close() {
  if (ShouldFail("Peer.Close") || !IsInitialized()) return false;
  StopWorker(state_);
  DropHost(state_, true);
  return true;
}

void Peer::VanishForTest() {
  StopWorker(state_);
  DropHost(state_, false);
}

void Peer::SetTimingsForTest(uint32_t retryMs, uint32_t searchTimeoutMs, uint32_t connectTimeoutMs) {
  g_timings.retryMs = retryMs;
  g_timings.searchTimeoutMs = searchTimeoutMs;
  g_timings.connectTimeoutMs = connectTimeoutMs;
}

void Peer::ResetTimingsForTest() {
  SetTimingsForTest(kDefaultRetryMs, kDefaultSearchTimeoutMs, kDefaultConnectTimeoutMs);
}

void Peer::SetLimitsForTest(const PeerLimits& limits) {
  std::lock_guard<std::mutex> lock(g_limitsLock);
  g_limits = limits;
}

void Peer::ResetLimitsForTest() { SetLimitsForTest(PeerLimits()); }

PeerLimits Peer::Limits() { return CurrentLimits(); }

}  // namespace Vorn2DEngine::platform
