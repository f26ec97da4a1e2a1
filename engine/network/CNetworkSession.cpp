// Network sessions: each session owns one platform peer (engine/platform/Peer.h, on
// ENet) that hosts a session on a UDP port, searches a named host for sessions of this
// engine's application identifier and joins one. Answers to a search arrive on the
// peer's worker thread while FindHosts waits; they are recorded, under a lock, in the
// found-host table of the session in slot 0 of the root's network manager, whichever
// session searched. Each record keeps its own copies of what Connect needs. Received
// messages wait in a bounded queue of the session until the game takes them on its
// thread. Depends on the core (root, log); limits: IPv4, 256 found hosts, 32 sessions.
#include "CNetworkSession.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "../common/SlotTable.h"
#include "../common/Strings.h"
#include "../core/CRoot.h"
#include "../core/internal/RootAccess.h"
#include "../platform/Peer.h"
#include "CNetworkManager.h"

namespace Vorn2DEngine {

namespace internal {

// What the session keeps beyond its documented members.
struct SessionState {
  std::mutex hostsLock;  // OnHostFound may run on several threads at once

  struct Message {
    unsigned int sender;
    std::vector<uint8_t> bytes;
  };
  std::mutex queueLock;
  std::deque<Message> queue;
  std::atomic<size_t> waiting{0};  // queue.size(), read without the lock by a polling game
  size_t queuedBytes = 0;
  unsigned int dropped = 0;

  // On the peer's worker thread: the oldest messages make room when the queue is full.
  void Queue(const platform::ReceivedData& data) {
    Message message{data.sender, {}};
    try {
      message.bytes.assign(data.data, data.data + data.size);
    } catch (...) {
      std::lock_guard<std::mutex> lock(queueLock);
      ++dropped;
      return;
    }
    std::lock_guard<std::mutex> lock(queueLock);
    while (!queue.empty() && (queue.size() >= CNetworkSession::kMaxQueuedMessages ||
                              queuedBytes + data.size > CNetworkSession::kMaxQueuedBytes)) {
      queuedBytes -= queue.front().bytes.size();
      queue.pop_front();
      ++dropped;  // `waiting` is set below, after the new message
    }
    queuedBytes += data.size;
    queue.push_back(std::move(message));
    waiting.store(queue.size(), std::memory_order_release);
  }
};

}  // namespace internal

namespace {

// {5E4AB2EE-6A50-4614-807E-C632807B5EB1}: the only sessions hosted, searched and joined.
const NetworkGuid kApplicationId = {0x5E4AB2EE, 0x6A50, 0x4614, {0x80, 0x7E, 0xC6, 0x32, 0x80, 0x7B, 0x5E, 0xB1}};
constexpr uint32_t kNoDirectoryServer = 0x40;  // hosting flag: no session directory
constexpr int kSearchAttempts = 4;
constexpr int kRecordNameChars = 255;
const char kSetSpLine[] = "Failed to set SP for DirectPlay address";

static_assert(sizeof(NetworkGuid) == sizeof(platform::Guid), "identifiers are 16 bytes");

platform::Guid ToPlatform(const NetworkGuid& id) {
  platform::Guid g;
  std::memcpy(g.bytes, &id, sizeof g.bytes);
  return g;
}

NetworkGuid FromPlatform(const platform::Guid& g) {
  NetworkGuid id;
  std::memcpy(&id, g.bytes, sizeof id);
  return id;
}

void ReleaseAddress(platform::PeerAddress*& address) {
  platform::PeerAddress::Release(address);
  address = nullptr;
}

// A new TCP/IP address in `address` (an earlier one released). A failure logs the line
// given for its step, `createLine` or `setSpLine`, when there is one.
bool NewTcpIpAddress(platform::PeerAddress*& address, const char* createLine, const char* setSpLine) {
  ReleaseAddress(address);
  address = platform::PeerAddress::Create();
  const char* line = createLine;
  if (address) {
    if (address->SetServiceProvider(platform::ServiceProvider::kTcpIp)) return true;
    line = setSpLine;
  }
  if (line) LogLine(line);
  return false;
}

void DeleteRecord(HostRecord*& record) {
  if (!record) return;
  platform::PeerAddress::Release(record->address);
  delete record;
  record = nullptr;
}

void NetworkMessageHandler(void* context, platform::PeerMessage type, const void* message) {
  switch (type) {
    case platform::PeerMessage::kHostFound: {
      // Answers go to the session in slot 0, whichever session searched.
      CRoot* root = GetRoot();
      CNetworkSession* first = root && root->networkManager ? root->networkManager->sessions[0] : nullptr;
      if (first) first->OnHostFound(static_cast<const platform::HostAnswer*>(message));
      break;
    }
    case platform::PeerMessage::kReceive:
      static_cast<internal::SessionState*>(context)->Queue(*static_cast<const platform::ReceivedData*>(message));
      break;
    default:
      break;
  }
}

}  // namespace

CNetworkSession::CNetworkSession()
    : peer(nullptr), deviceAddress(nullptr), hostAddress(nullptr), hostCount(0), state_(new internal::SessionState) {
  sessionName[0] = '\0';
  for (HostRecord*& h : hosts) h = nullptr;
}

CNetworkSession::~CNetworkSession() {
  ReleaseAddress(hostAddress);
  ReleaseAddress(deviceAddress);
  platform::Peer::Release(peer);  // ends the peer's threads: nothing calls in afterwards
  peer = nullptr;
  for (HostRecord*& h : hosts) DeleteRecord(h);
  delete state_;
}

bool CNetworkSession::Init() {
  platform::Peer::Release(peer);  // a second Init starts with a fresh peer
  peer = platform::Peer::Create();
  if (!peer) {
    LogLine("Failed to create DirectPlay peer object");
    return false;
  }
  if (!peer->Initialize(state_, NetworkMessageHandler)) {
    LogLine("Failed to initialize DirectPlay session");
    return false;
  }
  return true;
}

bool CNetworkSession::Close() {
  if (peer && !peer->Close()) LogLine("Failed to close DirectPlay session");
  return true;
}

bool CNetworkSession::Host(unsigned int port, const char* name) {
  if (!NewTcpIpAddress(deviceAddress, "Failed to create DirectPlay address object", kSetSpLine)) return false;
  if (!deviceAddress->AddComponent("port", uint32_t(port))) {
    LogLine("Failed to add DirectPlay address component");
    return false;
  }
  internal::CopyBounded(sessionName, name);
  platform::SessionDescription description;
  description.flags = kNoDirectoryServer;
  description.application = ToPlatform(kApplicationId);
  internal::CopyBounded(description.name, sessionName, platform::kMaxSessionNameChars);
  if (!peer || !peer->Host(description, deviceAddress)) {
    LogLine("Failed to host DirectPlay session");
    return false;
  }
  return true;
}

bool CNetworkSession::Connect(int hostIndex) {
  ReleaseAddress(deviceAddress);
  if (!internal::Occupied(hosts, hostIndex)) return false;
  if (!NewTcpIpAddress(deviceAddress, nullptr, kSetSpLine)) return false;
  const HostRecord& record = *hosts[hostIndex];
  platform::SessionDescription description;
  description.flags = record.description.flags;
  description.instance = ToPlatform(record.description.instance);
  description.application = ToPlatform(record.description.application);
  internal::CopyBounded(description.name, record.name, platform::kMaxSessionNameChars);
  if (!peer || !peer->Connect(description, record.address, deviceAddress)) {
    LogLine("Failed to connect to DirectPlay address");
    return false;
  }
  return true;
}

bool CNetworkSession::SessionReserved(unsigned int) { return true; }

void CNetworkSession::OnHostFound(const platform::HostAnswer* response) {
  if (!response || !response->description) return;
  const platform::SessionDescription& found = *response->description;
  const NetworkGuid instance = FromPlatform(found.instance);
  std::lock_guard<std::mutex> lock(state_->hostsLock);
  for (int i = 0; i < hostCount && i < kMaxHosts; ++i)
    if (hosts[i] && std::memcmp(&hosts[i]->instance, &instance, sizeof instance) == 0) return;
  if (hostCount >= kMaxHosts) return;
  HostRecord* record = new (std::nothrow) HostRecord();
  if (!record) return;
  record->instance = instance;
  internal::CopyBounded(record->name, found.name, kRecordNameChars);
  ApplicationDescription& d = record->description;
  d.size = sizeof(ApplicationDescription);
  d.flags = found.flags;
  d.instance = instance;
  d.application = FromPlatform(found.application);
  d.maxPlayers = found.maxPlayers;
  d.currentPlayers = found.currentPlayers;
  d.sessionName = record->name;  // the record's own copy, valid as long as the record
  record->address = response->sender ? response->sender->Duplicate() : nullptr;
  DeleteRecord(hosts[hostCount]);  // a record left there by an earlier search
  hosts[hostCount] = record;
  ++hostCount;
}

bool CNetworkSession::FindHosts(unsigned int port, const char* hostName) {
  hostCount = 0;
  if (!NewTcpIpAddress(deviceAddress, nullptr, nullptr) || !NewTcpIpAddress(hostAddress, nullptr, nullptr))
    return false;
  char name[kRecordNameChars + 1];
  internal::CopyBounded(name, hostName, kRecordNameChars);
  if (!hostAddress->AddComponent("hostname", name)) return false;
  hostAddress->AddComponent("port", uint32_t(port));
  platform::SessionDescription wanted;
  wanted.application = ToPlatform(kApplicationId);
  if (peer) peer->EnumHosts(wanted, hostAddress, deviceAddress, kSearchAttempts, 0, 0);
  return true;
}

bool CNetworkSession::SendMessage(const void* data, unsigned int size) {
  return peer && size <= kMaxMessageBytes && peer->Send(data, size);
}

bool CNetworkSession::ReceiveMessage(void* buffer, unsigned int capacity, unsigned int* size, unsigned int* sender) {
  // While nothing waits, what has arrived is taken on this thread (unless the peer's
  // thread is taking it), and the queue's lock is not taken, so that a game polling
  // every frame never holds up the peer's thread.
  if (state_->waiting.load(std::memory_order_acquire) == 0 && peer) peer->Pump();
  if (state_->waiting.load(std::memory_order_acquire) == 0) {
    if (size) *size = 0;
    return false;
  }
  std::lock_guard<std::mutex> lock(state_->queueLock);
  if (state_->queue.empty()) {
    if (size) *size = 0;
    return false;
  }
  internal::SessionState::Message& front = state_->queue.front();
  if (size) *size = static_cast<unsigned int>(front.bytes.size());
  if (front.bytes.size() > capacity || (!buffer && !front.bytes.empty())) return false;
  if (!front.bytes.empty()) std::memcpy(buffer, front.bytes.data(), front.bytes.size());
  if (sender) *sender = front.sender;
  state_->queuedBytes -= front.bytes.size();
  state_->queue.pop_front();
  state_->waiting.store(state_->queue.size(), std::memory_order_release);
  return true;
}

bool CNetworkSession::GetMessageCounts(int* waiting, unsigned int* dropped) {
  std::lock_guard<std::mutex> lock(state_->queueLock);
  if (waiting) *waiting = static_cast<int>(state_->queue.size());
  if (dropped) *dropped = state_->dropped;
  return true;
}

bool CNetworkSession::GetPeerCount(int* count) {
  if (count) *count = peer ? peer->ConnectedPeers() : 0;
  return peer != nullptr;
}

}  // namespace Vorn2DEngine
