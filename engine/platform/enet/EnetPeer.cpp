// The peer on ENet. A hosting or joined peer owns one ENet host (one UDP socket) and one
// worker thread that services it; the search datagrams (peerwire/Datagrams.h) share the
// hosting socket, taken out of ENet's stream by its intercept hook before ENet reads
// them. A search uses a plain UDP socket of its own on a thread of its own. Every ENet
// call on a host is made under the peer's lock; the message handler is called with no
// lock held. Joined peers know only the host: the host relays each message to every
// other peer. IPv4 only (ENet 1.3).
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../../peerwire/Datagrams.h"
#include "../Faults.h"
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

// The local port an address names (0 when it names none).
bool DevicePort(const PeerAddress* device, enet_uint16* port) {
  *port = 0;
  if (!device || !device->HasPort()) return true;
  if (device->Port() > 65535) return false;
  *port = enet_uint16(device->Port());
  return true;
}

void ConfigureHost(ENetHost* host) {
  host->checksum = enet_crc32;
  host->maximumPacketSize = wire::kMaxPacketBytes;
}

ENetPacket* NewPacket(const uint8_t* header, size_t headerSize, const void* payload, size_t payloadSize) {
  ENetPacket* packet = enet_packet_create(nullptr, headerSize + payloadSize, ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return nullptr;
  std::memcpy(packet->data, header, headerSize);
  if (payloadSize) std::memcpy(packet->data + headerSize, payload, payloadSize);
  return packet;
}

}  // namespace

// What the worker hands to the handler once the lock is let go.
struct Delivery {
  PeerMessage type;
  uint32_t peer;
  ENetPacket* packet;  // kReceive: the packet holding the bytes, destroyed after delivery
  size_t offset;
};

struct Member {
  uint32_t id = 0;  // 0 until the peer asked to join
  Clock::time_point since;
};

struct Peer::State {
  enum class Mode { kIdle, kHosting, kJoining, kJoined, kLost };

  std::mutex lock;  // guards the ENet host and everything below it
  void* context = nullptr;
  PeerMessageHandler handler = nullptr;
  bool initialized = false;
  Mode mode = Mode::kIdle;
  ENetHost* host = nullptr;
  SessionDescription session;
  // hosting
  std::unordered_map<ENetPeer*, Member> members;
  uint32_t nextId = kHostPeerId + 1;
  // joining
  ENetPeer* server = nullptr;
  std::condition_variable joinSettled;

  std::mutex deliverLock;  // held by a pass from taking events until they are handed out
  std::thread worker;
  std::atomic<bool> stop{false};
  std::vector<Delivery> deliveries;  // filled under the lock, handed out without it
  std::vector<Delivery> handing;     // under deliverLock: the pass's deliveries being handed out

  // The connections that asked to join and were accepted.
  template <typename F>
  void ForEachJoined(F f) const {
    for (const auto& m : members)
      if (m.second.id) f(m.first);
  }
  size_t JoinedCount() const {
    size_t n = 0;
    ForEachJoined([&n](ENetPeer*) { ++n; });
    return n;
  }
};

namespace {

// Sends the packet to every joined peer the filter accepts; destroys it when nobody took it.
template <typename Filter>
bool SendToJoined(const Peer::State* s, ENetPacket* packet, Filter accept) {
  bool sent = false, failed = false;
  s->ForEachJoined([&](ENetPeer* p) {
    if (!accept(p)) return;
    if (enet_peer_send(p, 0, packet) == 0) sent = true;
    else failed = true;
  });
  if (!sent) enet_packet_destroy(packet);
  return !failed;
}

// The state whose host the current thread is servicing (for the intercept hook).
thread_local Peer::State* t_servicing = nullptr;

// Answers a search query for the hosted session; swallows every search datagram.
int InterceptDatagram(ENetHost* host, ENetEvent*) {
  if (!wire::IsSearchDatagram(host->receivedData, host->receivedDataLength)) return 0;
  Peer::State* s = t_servicing;
  wire::SearchQuery query;
  if (!s || s->mode != Peer::State::Mode::kHosting ||
      !wire::ReadQuery(host->receivedData, host->receivedDataLength, &query) ||
      !SameGuid(query.application, s->session.application))
    return 1;
  wire::SearchAnswer answer;
  answer.token = query.token;
  answer.description = s->session;
  answer.description.currentPlayers = uint32_t(1 + s->JoinedCount());
  uint8_t bytes[wire::kAnswerMaxBytes];
  ENetBuffer buffer;
  buffer.data = bytes;
  buffer.dataLength = wire::WriteAnswer(answer, bytes);
  enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
  return 1;
}

void HostReceive(Peer::State* s, ENetPeer* from, ENetPacket* packet) {
  auto it = s->members.find(from);
  wire::SessionPacket p;
  const bool valid = it != s->members.end() && wire::ReadPacket(packet->data, packet->dataLength, &p);
  if (valid && !it->second.id) {
    // The first packet must ask to join this very session; anything else ends the link.
    if (p.kind == wire::PacketKind::kJoin && SameGuid(p.application, s->session.application) &&
        SameGuid(p.instance, s->session.instance)) {
      it->second.id = s->nextId++;
      uint8_t accept[wire::kAcceptBytes];
      wire::WriteAccept(it->second.id, accept);
      ENetPacket* reply = NewPacket(accept, sizeof accept, nullptr, 0);
      if (reply && enet_peer_send(from, 0, reply) != 0) enet_packet_destroy(reply);
      s->deliveries.push_back({PeerMessage::kPeerJoined, it->second.id, nullptr, 0});
    } else {
      s->members.erase(it);
      enet_peer_disconnect_now(from, 0);
    }
    enet_packet_destroy(packet);
    return;
  }
  if (!valid || p.kind != wire::PacketKind::kMessage) {
    enet_packet_destroy(packet);
    return;
  }
  const uint32_t sender = it->second.id;
  uint8_t header[wire::kRelayHeaderBytes];
  wire::WriteRelayHeader(sender, header);
  if (ENetPacket* relay = NewPacket(header, sizeof header, p.payload, p.payloadSize))
    SendToJoined(s, relay, [from](ENetPeer* q) { return q != from; });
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
      enet_peer_timeout(e.peer, ENET_PEER_TIMEOUT_LIMIT, Peer::kDropAfterSilenceMs / 3, Peer::kDropAfterSilenceMs);
      if (hosting) {
        s->members[e.peer] = Member{0, Clock::now()};
      } else if (e.peer == s->server) {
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

// Connections that never asked to join are dropped after their time.
void DropSilentJoiners(Peer::State* s) {
  const auto limit = Clock::now() - std::chrono::milliseconds(Peer::kJoinRequestTimeoutMs);
  for (auto it = s->members.begin(); it != s->members.end();) {
    if (!it->second.id && it->second.since < limit) {
      enet_peer_disconnect_now(it->first, 0);
      it = s->members.erase(it);
    } else {
      ++it;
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
    t_servicing = s;
    ENetEvent event;
    for (int got = enet_host_service(s->host, &event, 0); got > 0; got = enet_host_check_events(s->host, &event)) {
      HandleEvent(s, event);
      handled = true;
    }
    t_servicing = nullptr;
    if (s->mode == Peer::State::Mode::kHosting) DropSilentJoiners(s);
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
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(socket, &wait, kServiceWaitMs);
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

// Called without the lock: the handler may be sending.
void StopWorker(Peer::State* s) {
  s->stop.store(true, std::memory_order_release);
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
  s->mode = Peer::State::Mode::kIdle;
}

// A joined peer whose host has gone keeps its dead link until it hosts or joins again:
// that link ends first. Called without the lock.
void EndLostLink(Peer::State* s) {
  {
    std::lock_guard<std::mutex> lock(s->lock);
    if (s->mode != Peer::State::Mode::kLost) return;
  }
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
};

// Hands every answer of the search's application that arrives until `end` to the handler.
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
    if (got <= 0 || !wire::ReadAnswer(bytes, size_t(got), &answer) || answer.token != search.query.token ||
        !SameGuid(answer.description.application, search.query.application))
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
  Search search{state_, ENET_SOCKET_NULL, {}, {wanted.application, RandomWord()}, attempts, retryMs, timeoutMs};
  if (search.attempts <= 0) search.attempts = kDefaultSearchAttempts;
  if (!search.retryMs) search.retryMs = g_timings.retryMs.load();
  if (!search.timeoutMs) search.timeoutMs = g_timings.searchTimeoutMs.load();
  ENetAddress local;
  local.host = ENET_HOST_ANY;
  if (!IsInitialized() || IsZero(wanted.application) || !ResolveAddress(hostAddress, &search.target) ||
      !DevicePort(device, &local.port))
    return false;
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
  delete peer;
}

bool Peer::Initialize(void* context, PeerMessageHandler handler) {
  if (ShouldFail("Peer.Initialize") || !StartEnet()) return false;
  std::lock_guard<std::mutex> lock(state_->lock);
  if (state_->initialized) return false;
  state_->context = context;
  state_->handler = handler;
  state_->initialized = true;
  return true;
}

bool Peer::IsInitialized() const {
  std::lock_guard<std::mutex> lock(state_->lock);
  return state_->initialized;
}

bool Peer::Host(const SessionDescription& description, const PeerAddress* device) {
  if (ShouldFail("Peer.Host")) return false;
  State* s = state_;
  EndLostLink(s);
  std::lock_guard<std::mutex> lock(s->lock);
  enet_uint16 port = 0;
  if (!s->initialized || s->host || IsZero(description.application) || !DevicePort(device, &port)) return false;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  s->host = enet_host_create(&address, kHostPeers, kChannels, 0, 0);
  if (!s->host) return false;
  ConfigureHost(s->host);
  s->host->intercept = InterceptDatagram;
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
  ENetAddress target;
  enet_uint16 port = 0;
  if (!IsInitialized() || !ResolveAddress(hostAddress, &target) || !DevicePort(device, &port)) return false;
  EndLostLink(s);
  {
    std::unique_lock<std::mutex> lock(s->lock);
    if (s->host || IsZero(description.application)) return false;
    ENetAddress local;
    local.host = ENET_HOST_ANY;
    local.port = port;
    s->host = enet_host_create(port ? &local : nullptr, 1, kChannels, 0, 0);
    if (!s->host) return false;
    ConfigureHost(s->host);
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
  std::lock_guard<std::mutex> lock(s->lock);
  uint8_t header[wire::kRelayHeaderBytes];
  bool sent = false;
  if (s->mode == State::Mode::kHosting) {
    ENetPacket* packet = NewPacket(header, wire::WriteRelayHeader(kHostPeerId, header), data, size);
    sent = packet && SendToJoined(s, packet, [](ENetPeer*) { return true; });
  } else if (s->mode == State::Mode::kJoined && s->server) {
    ENetPacket* packet = NewPacket(header, wire::WriteMessageHeader(header), data, size);
    sent = packet && enet_peer_send(s->server, 0, packet) == 0;
    if (packet && !sent) enet_packet_destroy(packet);
  }
  if (sent) enet_host_flush(s->host);
  return sent;
}

void Peer::Pump() {
  std::unique_lock<std::mutex> delivering(state_->deliverLock, std::try_to_lock);
  if (!delivering.owns_lock()) return;  // the worker is at it
  ServicePass(state_, delivering);
}

int Peer::ConnectedPeers() const {
  std::lock_guard<std::mutex> lock(state_->lock);
  if (state_->mode == State::Mode::kHosting) return int(state_->JoinedCount());
  return state_->mode == State::Mode::kJoined ? 1 : 0;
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

}  // namespace Vorn2DEngine::platform
