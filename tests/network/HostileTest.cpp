// A host under attack on loopback, from ENet connections of the test's own and plain UDP
// sockets, as a program on the same network would attack it: requests to join that are
// never completed, one address taking every slot, packet pieces that claim more than any
// sender would, a peer too slow to take what is relayed to it, and forged search answers.
// Other source addresses are other loopback addresses (127.0.0.2, ...).
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "NetworkTesting.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

int PeerCount(CNetworkSession* s) {
  int count = -1;
  s->GetPeerCount(&count);
  return count;
}

ENetAddress Loopback(const char* ip, uint16_t port) {
  ENetAddress a;
  enet_address_set_host_ip(&a, ip);
  a.port = port;
  return a;
}

// A plain ENet connection of the test to a host of the engine, from `ip`.
class EnetClient {
 public:
  explicit EnetClient(const char* ip = "127.0.0.1") {
    enet_initialize();
    ENetAddress local = Loopback(ip, 0);
    host_ = enet_host_create(&local, 1, 1, 0, 0);
    if (host_) host_->checksum = enet_crc32;
  }
  ~EnetClient() {
    if (host_) enet_host_destroy(host_);
  }
  // Sends a connection request and never answers the host's reply.
  void RequestOnly(uint16_t port) {
    ENetAddress target = Loopback("127.0.0.1", port);
    if (host_ && (peer_ = enet_host_connect(host_, &target, 1, 0))) enet_host_flush(host_);
  }
  // Connects and asks to join the session of the record: true when accepted.
  bool Join(uint16_t port, const HostRecord& record) {
    ENetAddress target = Loopback("127.0.0.1", port);
    if (!host_ || !(peer_ = enet_host_connect(host_, &target, 1, 0)) || !Await(ENET_EVENT_TYPE_CONNECT)) return false;
    uint8_t join[33] = {'J'};
    std::memcpy(join + 1, &record.description.application, 16);
    std::memcpy(join + 17, &record.instance, 16);
    enet_peer_send(peer_, 0, enet_packet_create(join, sizeof join, ENET_PACKET_FLAG_RELIABLE));
    return Await(ENET_EVENT_TYPE_RECEIVE);  // the acceptance
  }
  // Services the connection for `ms`; false when the host ended it.
  bool Serve(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      ENetEvent e;
      const int got = enet_host_service(host_, &e, 2);
      if (got > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      if (got > 0 && e.type == ENET_EVENT_TYPE_DISCONNECT) return false;
    }
    return true;
  }
  // One datagram of ENet commands on the connection, with ENet's header and checksum.
  void SendCommands(const std::vector<uint8_t>& commands) {
    std::vector<uint8_t> datagram(6 + commands.size());
    const uint16_t id = htons(uint16_t(peer_->outgoingPeerID | (peer_->outgoingSessionID << 12)));
    std::memcpy(datagram.data(), &id, 2);
    const uint32_t connectId = peer_->connectID;
    std::memcpy(datagram.data() + 2, &connectId, 4);
    std::copy(commands.begin(), commands.end(), datagram.begin() + 6);
    ENetBuffer buffer;
    buffer.data = datagram.data();
    buffer.dataLength = datagram.size();
    const uint32_t sum = enet_crc32(&buffer, 1);
    std::memcpy(datagram.data() + 2, &sum, 4);
    enet_socket_send(host_->socket, &peer_->address, &buffer, 1);
  }

 private:
  bool Await(ENetEventType type) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    ENetEvent e;
    while (std::chrono::steady_clock::now() < end) {
      if (enet_host_service(host_, &e, 5) <= 0) continue;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      if (e.type == type) return true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) return false;
    }
    return false;
  }
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

// A piece of a reliable packet on channel 0, as ENet's command carries it.
std::vector<uint8_t> Piece(uint16_t sequence, uint32_t count, uint32_t total, size_t bytes) {
  std::vector<uint8_t> c(24 + bytes, 0x5A);
  c[0] = ENET_PROTOCOL_COMMAND_SEND_FRAGMENT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
  c[1] = 0;
  const uint16_t seq = htons(sequence), length = htons(uint16_t(bytes));
  const uint32_t n = htonl(count), number = 0, totalLength = htonl(total), offset = 0;
  std::memcpy(&c[2], &seq, 2);
  std::memcpy(&c[4], &seq, 2);  // the piece starts its packet
  std::memcpy(&c[6], &length, 2);
  std::memcpy(&c[8], &n, 4);
  std::memcpy(&c[12], &number, 4);
  std::memcpy(&c[16], &totalLength, 4);
  std::memcpy(&c[20], &offset, 4);
  return c;
}

class HostileTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    port = StartHost(1, "Besieged");
    host = manager->sessions[1];
    ASSERT_TRUE(Session(0)->FindHosts(port, "localhost"));
    ASSERT_EQ(Session(0)->hostCount, 1);
  }
  const HostRecord& Record() { return *manager->sessions[0]->hosts[0]; }
  // A peer of the engine joining the host from `ip`.
  bool JoinFrom(platform::Peer* peer, const char* ip) {
    platform::SessionDescription d;
    std::memcpy(d.instance.bytes, &Record().instance, 16);
    std::memcpy(d.application.bytes, &kTestApplicationId, 16);
    platform::PeerAddress* device = platform::PeerAddress::Make(ip, 0);
    const bool joined = peer->Initialize(nullptr, nullptr) && peer->Connect(d, Record().address, device);
    platform::PeerAddress::Release(device);
    return joined;
  }

  uint16_t port = 0;
  CNetworkSession* host = nullptr;
};

// 128 requests to join from 32 addresses that never answer the host's reply: the host
// keeps slots free, and an honest player joins at once, twice over.
TEST_F(HostileTest, RequestsNeverCompletedKeepNoHonestPlayerOut) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<EnetClient>> flood;
    for (int i = 0; i < 128; ++i) {
      const std::string ip = "127.0.0." + std::to_string(2 + i / 4);
      flood.push_back(std::make_unique<EnetClient>(ip.c_str()));
      flood.back()->RequestOnly(port);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the host takes them all first
    platform::Peer* player = platform::Peer::Create();
    EXPECT_TRUE(JoinFrom(player, "127.0.0.1"));
    EXPECT_TRUE(WaitFor([&] { return PeerCount(host) == 1; }, 5));
    platform::Peer::Release(player);
    ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == 0; }, 5));
  }
}

// One address joins up to its share; a join beyond it is refused at once, while another
// address still joins.
TEST_F(HostileTest, AFifthJoinFromOneAddressIsRefusedWhileOthersJoin) {
  const uint32_t share = platform::PeerLimits::kDefaultMaxJoinedPerAddress;
  std::vector<platform::Peer*> peers;
  for (uint32_t i = 0; i <= share + 1; ++i) peers.push_back(platform::Peer::Create());
  for (uint32_t i = 0; i < share; ++i) EXPECT_TRUE(JoinFrom(peers[i], "127.0.0.1")) << i;
  EXPECT_FALSE(JoinFrom(peers[share], "127.0.0.1"));
  EXPECT_TRUE(JoinFrom(peers[share + 1], "127.0.0.2"));
  EXPECT_TRUE(WaitFor([&] { return PeerCount(host) == int(share) + 1; }, 5));
  platform::Peer::Release(peers[0]);  // a place of the first address comes free
  ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == int(share); }, 5));
  platform::Peer* again = platform::Peer::Create();
  EXPECT_TRUE(JoinFrom(again, "127.0.0.1"));
  platform::Peer::Release(again);
  for (size_t i = 1; i < peers.size(); ++i) platform::Peer::Release(peers[i]);
}

// Pieces that claim more pieces than their packet's length needs, or a packet no sender
// would cut, end the connection that sent them; a joined peer sending whole messages of
// the largest size stays.
TEST_F(HostileTest, PacketPiecesClaimingTooMuchEndTheirConnection) {
  struct Case {
    const char* what;
    uint32_t count, total;
  };
  const Case cases[] = {
      {"a million pieces of one byte each", 1u << 20, 1u << 20},
      {"a million pieces of a small packet", 1u << 20, 65541},
      {"two hundred pieces of a largest packet", 200, 65541},
      {"a short packet in two pieces", 2, 300},
  };
  CNetworkSession* honest = Session(0);
  ASSERT_TRUE(honest->Connect(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnetClient attacker;
    ASSERT_TRUE(attacker.Join(port, Record()));
    ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == 2; }, 5));
    for (uint16_t seq = 2; seq < 34; ++seq) attacker.SendCommands(Piece(seq, c.count, c.total, 8));
    EXPECT_FALSE(attacker.Serve(1500));  // the host ends the connection
    EXPECT_TRUE(WaitFor([&] { return PeerCount(host) == 1; }, 5));
  }
  std::vector<uint8_t> largest(CNetworkSession::kMaxMessageBytes, 0x42);
  ASSERT_TRUE(honest->SendMessage(largest.data(), unsigned(largest.size())));
  int waiting = 0;
  EXPECT_TRUE(WaitFor([&] { return host->GetMessageCounts(&waiting, nullptr) && waiting == 1; }, 5));
  EXPECT_EQ(PeerCount(host), 1);
}

// A joined peer that never acknowledges what it is sent: the messages relayed to it wait
// up to its bound, the oldest beyond it are dropped and counted, and a peer that keeps up
// gets every message (each sent once the one before has come).
TEST_F(HostileTest, APeerTooSlowForTheRelayLosesItsOldestMessagesOnly) {
  platform::PeerLimits limits;
  limits.maxRelayMessages = 8;
  platform::Peer::SetLimitsForTest(limits);
  ASSERT_TRUE(host->Close());
  port = StartHost(1, "Relaying");
  platform::Peer::ResetLimitsForTest();
  ASSERT_TRUE(Session(0)->FindHosts(port, "localhost"));
  ASSERT_EQ(Session(0)->hostCount, 1);
  EnetClient slow;
  ASSERT_TRUE(slow.Join(port, Record()));  // and never serviced again
  CNetworkSession* fast = Session(0);
  ASSERT_TRUE(fast->Connect(0));
  platform::Peer* flood = platform::Peer::Create();
  ASSERT_TRUE(JoinFrom(flood, "127.0.0.2"));
  ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == 3; }, 5));
  const int messages = 40;
  std::vector<uint8_t> buffer(CNetworkSession::kMaxMessageBytes);
  unsigned int size = 0, from = 0;
  for (int i = 0; i < messages; ++i) {
    std::vector<uint8_t> bytes(1000, uint8_t(i));
    ASSERT_TRUE(flood->Send(bytes.data(), bytes.size()));
    ASSERT_TRUE(WaitFor([&] { return fast->ReceiveMessage(buffer.data(), unsigned(buffer.size()), &size, &from); }, 5));
    ASSERT_EQ(buffer[0], uint8_t(i));
  }
  EXPECT_EQ(host->peer->RelayDropped(), uint64_t(messages - limits.maxRelayMessages));
  platform::Peer::Release(flood);
}

// A UDP socket of the test bound to a loopback address and port.
class Endpoint {
 public:
  Endpoint(const char* ip, uint16_t port) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, ip, &a.sin_addr);
    a.sin_port = htons(port);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Endpoint() { close(fd_); }
  bool Bound() const { return bound_; }
  // The next datagram within `ms`, with its sender.
  std::vector<uint8_t> Receive(int ms, sockaddr_in* from) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return {};
    std::vector<uint8_t> bytes(2000);
    socklen_t n = sizeof *from;
    const ssize_t got = recvfrom(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(from), &n);
    bytes.resize(got > 0 ? size_t(got) : 0);
    return bytes;
  }
  void SendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_;
  bool bound_ = false;
};

// An answer to the query `query` for a session named `name` of instance byte `instance`.
std::vector<uint8_t> Answer(const std::vector<uint8_t>& query, uint8_t instance, const std::string& name) {
  std::vector<uint8_t> a(53 + name.size(), 0);
  std::memcpy(a.data(), "V2DA", 4);
  std::memcpy(a.data() + 4, query.data() + 4, 16);  // the application
  std::memset(a.data() + 20, instance, 16);
  std::memcpy(a.data() + 36, query.data() + 20, 4);  // the token
  a[52] = uint8_t(name.size());
  std::memcpy(a.data() + 53, name.data(), name.size());
  return a;
}

// Answers that carry the search's token but come from another port or address than the
// one searched are not listed.
TEST_F(NetworkTest, ForgedSearchAnswersFromAnotherPortOrAddressAreNotListed) {
  uint16_t searched = 0;
  std::unique_ptr<Endpoint> place;
  for (int attempt = 0; attempt < 5 && !(place && place->Bound()); ++attempt)
    place = std::make_unique<Endpoint>("127.0.0.1", searched = FreeUdpPort());
  ASSERT_TRUE(place->Bound());
  Endpoint otherPort("127.0.0.1", 0), otherAddress("127.0.0.3", searched);
  std::thread forger([&] {
    sockaddr_in searcher{};
    for (int answered = 0; answered < 4;) {
      const std::vector<uint8_t> query = place->Receive(3000, &searcher);
      if (query.size() != kSearchQueryBytes) return;
      otherPort.SendTo(searcher, Answer(query, 0x11, "other port"));
      if (otherAddress.Bound()) otherAddress.SendTo(searcher, Answer(query, 0x22, "other address"));
      place->SendTo(searcher, Answer(query, 0x33, "searched"));
      ++answered;
    }
  });
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(searched, "127.0.0.1"));
  forger.join();
  ASSERT_EQ(s->hostCount, 1);
  EXPECT_STREQ(s->hosts[0]->name, "searched");
  EXPECT_EQ(s->hosts[0]->address->Port(), searched);
}

}  // namespace
}  // namespace vorn_test
