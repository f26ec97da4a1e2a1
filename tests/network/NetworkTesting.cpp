/*
 * Gives the network tests a raw loopback socket, hand-built search queries, a polling wait and a
 * fixture around one engine root. SetUp fills in the manager that Session and StartHost go
 * through, and the log line count that NewLogLines subtracts. TearDown shuts the root down before
 * deleting it.
 */
#include "NetworkTesting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace vorn_test {

using namespace Vorn2DEngine;

const NetworkGuid kTestApplicationId = {0x5E4AB2EE, 0x6A50, 0x4614, {0x80, 0x7E, 0xC6, 0x32, 0x80, 0x7B, 0x5E, 0xB1}};

RawSocket::RawSocket() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {}
RawSocket::~RawSocket() {
  if (fd_ >= 0) close(fd_);
}

void RawSocket::SendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

std::vector<uint8_t> RawSocket::Receive(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return {};
  // Larger than any UDP payload over IPv4 (65507 bytes at most), so a datagram is never cut short.
  std::vector<uint8_t> bytes(70000);
  const ssize_t got = recv(fd_, bytes.data(), bytes.size(), 0);
  // An error or a zero-length datagram gives an empty vector, just as a timeout does.
  bytes.resize(got > 0 ? size_t(got) : 0);
  return bytes;
}

std::vector<uint8_t> SearchQuery(const NetworkGuid& application, uint32_t token, size_t size) {
  std::vector<uint8_t> q(std::max<size_t>(size, 24));
  std::memcpy(q.data(), "V2DQ", 4);
  std::memcpy(q.data() + 4, &application, 16);
  // Lowest byte first: token 0xCAFE is stored as FE CA 00 00 in bytes 20 to 23.
  for (int i = 0; i < 4; ++i) q[20 + i] = uint8_t(token >> (8 * i));
  return q;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so it runs at least once even when `seconds` is 0.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void NetworkTest::SetUp() {
  platform::Peer::SetTimingsForTest(40, 500, 3000);
  root = CreateRoot();
  ASSERT_TRUE(root->Init("network.log", 320, 240, 32));
  manager = root->GetNetworkManager();
  ASSERT_NE(manager, nullptr);
  logLinesAtStart = ReadLines("network.log").size();
}

void NetworkTest::TearDown() {
  platform::DisarmAllFaults();
  root->Shutdown();
  delete root;
  platform::Peer::ResetTimingsForTest();
}

CNetworkSession* NetworkTest::Session(int slot) {
  // An occupied slot keeps its session, so StartHost's retries call Host on the same one.
  if (!manager->sessions[slot]) manager->CreateSession(slot);
  return manager->sessions[slot];
}

uint16_t NetworkTest::StartHost(int slot, const char* name) {
  for (int attempt = 0; attempt < 5; ++attempt) {  // another program may take the port first
    const uint16_t port = FreeUdpPort();
    if (Session(slot)->Host(port, name)) return port;
  }
  ADD_FAILURE() << "no port to host on";
  return 0;
}

std::vector<std::string> NetworkTest::NewLogLines() {
  std::vector<std::string> lines = ReadLines("network.log");
  // The min keeps the erase in range if the log now has fewer lines than at the start; the result
  // is then empty.
  lines.erase(lines.begin(), lines.begin() + std::min(logLinesAtStart, lines.size()));
  return lines;
}

}  // namespace vorn_test
