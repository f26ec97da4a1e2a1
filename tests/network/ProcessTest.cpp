// Two engine processes on loopback: a child process runs a root of its own that hosts
// and echoes every message it receives; this process searches, joins and talks to it.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "NetworkTesting.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

constexpr int kMessages = 50;

// The child: hosts on `port`, echoes kMessages messages, then waits for the guest to
// leave and shuts down. Its exit status says whether all of that happened.
int HostingChild(uint16_t port) {
  CRoot* root = CreateRoot();
  if (!root->Init("child.log", 320, 240, 32)) return 2;
  CNetworkManager* manager = root->GetNetworkManager();
  manager->CreateSession(0);
  CNetworkSession* host = manager->sessions[0];
  if (!host->Host(port, "Child")) return 3;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int echoed = 0, peers = 0;
  std::vector<uint8_t> buffer(CNetworkSession::kMaxMessageBytes);
  unsigned int size = 0, sender = 0;
  while (std::chrono::steady_clock::now() < end) {
    while (host->ReceiveMessage(buffer.data(), unsigned(buffer.size()), &size, &sender)) {
      if (sender != 2 || !host->SendMessage(buffer.data(), size)) return 4;
      ++echoed;
    }
    host->GetPeerCount(&peers);
    if (echoed == kMessages && peers == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  root->Shutdown();
  delete root;
  return echoed == kMessages && peers == 0 ? 0 : 5;
}

TEST(NetworkProcesses, AGuestTalksToAHostInAnotherProcess) {
  platform::Peer::SetTimingsForTest(40, 160, 3000);
  const uint16_t port = FreeUdpPort();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(HostingChild(port));

  CRoot* root = CreateRoot();
  ASSERT_TRUE(root->Init("parent.log", 320, 240, 32));
  CNetworkManager* manager = root->GetNetworkManager();
  manager->CreateSession(0);
  CNetworkSession* guest = manager->sessions[0];
  // The child needs a moment to start hosting.
  EXPECT_TRUE(WaitFor([&] { return guest->FindHosts(port, "localhost") && guest->hostCount == 1; }, 10));
  if (guest->hostCount == 1) {
    EXPECT_STREQ(guest->hosts[0]->name, "Child");
    ASSERT_TRUE(guest->Connect(0));
    std::vector<std::vector<uint8_t>> echoes;
    for (int i = 0; i < kMessages; ++i) {
      std::vector<uint8_t> bytes(size_t(i) * 1000, uint8_t(i));
      ASSERT_TRUE(guest->SendMessage(bytes.data(), unsigned(bytes.size())));
    }
    std::vector<uint8_t> buffer(CNetworkSession::kMaxMessageBytes);
    unsigned int size = 0, sender = 0;
    EXPECT_TRUE(WaitFor([&] {
      while (guest->ReceiveMessage(buffer.data(), unsigned(buffer.size()), &size, &sender))
        echoes.emplace_back(buffer.begin(), buffer.begin() + size);
      return echoes.size() >= size_t(kMessages);
    }, 20));
    ASSERT_EQ(echoes.size(), size_t(kMessages));
    for (int i = 0; i < kMessages; ++i) EXPECT_EQ(echoes[i], std::vector<uint8_t>(size_t(i) * 1000, uint8_t(i))) << i;
    EXPECT_TRUE(guest->Close());
  }
  root->Shutdown();
  delete root;
  platform::Peer::ResetTimingsForTest();
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vorn_test
