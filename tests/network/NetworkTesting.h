#pragma once
// Shared set-up of the network tests: a root whose network manager hosts, searches and
// joins on loopback, on UDP ports the system says are free (so that parallel test runs
// and builds do not meet), with searches shortened to keep the tests fast.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Faults.h"
#include "core/CRoot.h"
#include "network/CNetworkManager.h"
#include "network/CNetworkSession.h"
#include "platform/Peer.h"
#include "fixtures/FreeUdpPort.h"
#include "support/Support.h"

namespace vorn_test {

// A UDP socket of the test's own on loopback, for datagrams the engine would not send.
class RawSocket {
 public:
  RawSocket();
  ~RawSocket();
  void SendTo(uint16_t port, const std::vector<uint8_t>& bytes);
  // The next datagram within `ms` milliseconds; empty when none came.
  std::vector<uint8_t> Receive(int ms);

 private:
  int fd_;
};

// A search query with the given application identifier (bytes in memory order): its
// fields in the first 24 bytes, zeros up to `size` (the engine's queries: 308 bytes).
enum : size_t { kSearchQueryBytes = 308 };
std::vector<uint8_t> SearchQuery(const Vorn2DEngine::NetworkGuid& application, uint32_t token,
                                 size_t size = kSearchQueryBytes);
extern const Vorn2DEngine::NetworkGuid kTestApplicationId;

// Repeats `done` until it is true or `seconds` have passed; true when it became true.
bool WaitFor(const std::function<bool()>& done, double seconds);

class NetworkTest : public ::testing::Test {
 protected:
  // Search times of the tests: 4 attempts 40 ms apart, answers taken 500 ms after the
  // last; Connect waits 3 s at most.
  void SetUp() override;
  void TearDown() override;

  Vorn2DEngine::CNetworkSession* Session(int slot);  // created on first use
  // A session in `slot` hosting "name" on a free port; returns the port.
  uint16_t StartHost(int slot, const char* name);
  // Lines the log holds beyond those there at the start of the test.
  std::vector<std::string> NewLogLines();

  Vorn2DEngine::CRoot* root = nullptr;
  Vorn2DEngine::CNetworkManager* manager = nullptr;
  size_t logLinesAtStart = 0;
};

}  // namespace vorn_test
