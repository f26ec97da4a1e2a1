// Round trip of a small message between two processes on loopback: the engine's
// session (SendMessage, then ReceiveMessage polled as a game's frame loop would) to an
// echoing host in a child process, against ENet's own round trip between two plain ENet
// hosts (a child echoing) in the same run. The counter "ratio" is the engine's round
// trip over ENet's.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/Vorn2DEngine.h"
#include "fixtures/FreeUdpPort.h"
#include "platform/Peer.h"

using namespace Vorn2DEngine;

namespace {

using Clock = std::chrono::steady_clock;
// Both round trips send this many bytes, so the two times compare equal payloads.
constexpr size_t kMessageBytes = 16;

uint16_t FreePort() { return vorn_test::FreeUdpPort(); }

// The child hosting a session of the engine's application that echoes every message.
void EngineEchoChild(uint16_t port) {
  platform::Peer* peer = platform::Peer::Create();
  // The peer is passed as its own context, because a lambda without captures has no other way to
  // reach Send.
  peer->Initialize(peer, [](void* context, platform::PeerMessage type, const void* message) {
    if (type != platform::PeerMessage::kReceive) return;
    const auto* data = static_cast<const platform::ReceivedData*>(message);
    static_cast<platform::Peer*>(context)->Send(data->data, data->size);
  });
  platform::SessionDescription d;
  const unsigned char app[16] = {0xEE, 0xB2, 0x4A, 0x5E, 0x50, 0x6A, 0x14, 0x46,
                                 0x80, 0x7E, 0xC6, 0x32, 0x80, 0x7B, 0x5E, 0xB1};
  std::memcpy(d.application.bytes, app, 16);
  platform::PeerAddress* device = platform::PeerAddress::Create();
  device->AddComponent("port", uint32_t(port));
  // _exit skips the exit handlers and buffered output that the forked child inherited from its
  // parent.
  if (!peer->Host(d, device)) _exit(1);
  // Echoing happens in the callback, so this thread only keeps the process alive until StopChild
  // kills it.
  for (;;) pause();
}

// The child running a plain ENet host that echoes every packet.
void EnetEchoChild(uint16_t port) {
  enet_initialize();
  ENetAddress address{ENET_HOST_ANY, port};
  ENetHost* host = enet_host_create(&address, 4, 1, 0, 0);
  if (!host) _exit(1);
  for (ENetEvent e;;) {
    // Timeouts, errors and connection events carry no packet to echo.
    if (enet_host_service(host, &e, 10) <= 0 || e.type != ENET_EVENT_TYPE_RECEIVE) continue;
    enet_peer_send(e.peer, 0, enet_packet_create(e.packet->data, e.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
    // The echo holds its own copy of the data, so the received packet, owned by this code, can be
    // freed.
    enet_packet_destroy(e.packet);
    enet_host_flush(host);
  }
}

pid_t StartChild(void (*child)(uint16_t), uint16_t port) {
  const pid_t pid = fork();
  // Neither child function returns: each loops or calls _exit, otherwise the child would carry on
  // with the parent's benchmark.
  if (pid == 0) child(port);
  return pid;
}

void StopChild(pid_t pid) {
  kill(pid, SIGKILL);
  // Reaps the killed child so that no zombie process remains.
  waitpid(pid, nullptr, 0);
}

struct EnetClient {
  ENetHost* host = nullptr;
  ENetPeer* server = nullptr;

  bool Open(uint16_t port) {
    enet_initialize();
    host = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    // The child may not have bound its port yet, so connecting is retried, for about ten seconds
    // at most (20 waits of up to 500 ms).
    for (int attempt = 0; attempt < 20; ++attempt) {
      server = enet_host_connect(host, &address, 1, 0);
      ENetEvent e;
      if (enet_host_service(host, &e, 500) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) return true;
      // Frees the host's only peer slot; without this the next enet_host_connect would find none.
      enet_peer_reset(server);
    }
    return false;
  }
  bool RoundTrip(const uint8_t* bytes) {
    enet_peer_send(server, 0, enet_packet_create(bytes, kMessageBytes, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
    // Events other than a received packet are passed over; a full second without any event counts
    // as failure.
    for (ENetEvent e;;) {
      if (enet_host_service(host, &e, 1000) <= 0) return false;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(e.packet);
        return true;
      }
    }
  }
  ~EnetClient() {
    if (host) enet_host_destroy(host);
  }
};

bool EngineRoundTrip(CNetworkSession* s, const uint8_t* bytes) {
  if (!s->SendMessage(bytes, kMessageBytes)) return false;
  uint8_t back[kMessageBytes];
  unsigned int size = 0, sender = 0;
  // Polling gives up after one second, so a lost echo ends the run instead of hanging it.
  const auto end = Clock::now() + std::chrono::seconds(1);
  while (!s->ReceiveMessage(back, sizeof back, &size, &sender)) {
    if (Clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

static void BM_NetworkRoundTripAgainstEnet(benchmark::State& state) {
  const uint16_t enginePort = FreePort(), enetPort = FreePort();
  // Both children are forked before the root is created, so they inherit none of its state.
  const pid_t engineChild = StartChild(EngineEchoChild, enginePort);
  const pid_t enetChild = StartChild(EnetEchoChild, enetPort);
  CRoot* root = CreateRoot();
  root->Init("bench_network.log", 320, 240, 32);
  CNetworkManager* manager = root->GetNetworkManager();
  manager->CreateSession(0);
  CNetworkSession* s = manager->sessions[0];
  // The search is repeated because the child's session may not be up at the first attempt.
  for (int attempt = 0; attempt < 20 && s->hostCount == 0; ++attempt) s->FindHosts(enginePort, "localhost");
  EnetClient raw;
  if (s->hostCount == 0 || !s->Connect(0) || !raw.Open(enetPort)) {
    state.SkipWithError("no session");
  } else {
    uint8_t bytes[kMessageBytes] = {1, 2, 3};
    double engine = 0, enet = 0;
    for (auto _ : state) {
      // Each iteration times both sides back to back, with t1 ending the engine's part and
      // starting ENet's, so a change in machine speed weighs on both.
      const auto t0 = Clock::now();
      const bool a = EngineRoundTrip(s, bytes);
      const auto t1 = Clock::now();
      const bool b = raw.RoundTrip(bytes);
      const auto t2 = Clock::now();
      if (!a || !b) {
        state.SkipWithError("a round trip failed");
        break;
      }
      engine += Seconds(t1 - t0);
      enet += Seconds(t2 - t1);
      // Only the engine's trip becomes the reported time; ENet's appears in the counters alone.
      state.SetIterationTime(Seconds(t1 - t0));
    }
    const double n = static_cast<double>(state.iterations());
    // Mean microseconds per trip: 0.05 s summed over 1,000 iterations gives 50.
    state.counters["engine_us"] = engine / n * 1e6;
    state.counters["enet_us"] = enet / n * 1e6;
    // If the first iteration fails, nothing has been summed, and the ratio is reported as 0
    // instead of dividing by zero.
    state.counters["ratio"] = enet > 0 ? engine / enet : 0;
  }
  // Reached with or without a session, and the engine shuts down while its host process is still
  // running.
  root->Shutdown();
  delete root;
  StopChild(engineChild);
  StopChild(enetChild);
}
BENCHMARK(BM_NetworkRoundTripAgainstEnet)->UseManualTime()->Unit(benchmark::kMicrosecond);
