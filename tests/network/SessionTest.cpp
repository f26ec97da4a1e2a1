// The manager's slot table, the found-host table as answers fill it, and every log line
// of the sessions, reached through the platform's fault steps.
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "NetworkTesting.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

using AddressPtr = std::unique_ptr<platform::PeerAddress, void (*)(platform::PeerAddress*)>;

// An answer as the platform gives it: a session of `instanceByte` at 127.0.0.1:port.
struct FakeAnswer {
  platform::SessionDescription description;
  // Owns the address and releases it with the answer.
  AddressPtr sender{nullptr, platform::PeerAddress::Release};
  // Holds plain pointers to the two members above, so the object has to stay in place and alive
  // while a handler uses it.
  platform::HostAnswer answer{};

  FakeAnswer(uint8_t instanceByte, const char* name, uint32_t port) {
    // One byte repeated 16 times reads the same in any byte order: 0xA1 gives a data1 of
    // 0xA1A1A1A1.
    std::memset(description.instance.bytes, instanceByte, 16);
    std::memcpy(description.application.bytes, &kTestApplicationId, 16);
    std::strncpy(description.name, name, platform::kMaxSessionNameChars);
    sender.reset(platform::PeerAddress::Make("127.0.0.1", port));
    // Set last, since it takes the pointer that the sender holds only after the reset.
    answer = {&description, sender.get()};
  }
};

TEST_F(NetworkTest, CreateSessionFillsFreeSlotsOfTheTableOnly) {
  EXPECT_TRUE(manager->CreateSession(0));
  CNetworkSession* first = manager->sessions[0];
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->peer, nullptr);
  EXPECT_EQ(first->hostCount, 0);
  EXPECT_EQ(first->sessionName[0], '\0');
  // A slot in use is refused and its session left alone, so a caller cannot lose a live session
  // this way.
  EXPECT_FALSE(manager->CreateSession(0));
  EXPECT_EQ(manager->sessions[0], first);
  // Valid slots are 0 to 31; the values here lie just below, just above and far beyond that range.
  for (int slot : {-1, 32, 1000}) EXPECT_FALSE(manager->CreateSession(slot)) << slot;
  EXPECT_TRUE(manager->CreateSession(31));
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(NetworkTest, DeinitDeletesTheSessionsAndEndsTheirPeers) {
  // One session that hosts and one that is idle, so both kinds are deleted.
  StartHost(1, "going");
  Session(2);
  EXPECT_TRUE(manager->Deinit());
  // The slots are set back to null as well, which lets them be filled again.
  for (CNetworkSession* s : manager->sessions) EXPECT_EQ(s, nullptr);
}

TEST_F(NetworkTest, AnswersAreListedOnceInTheOrderTheyCame) {
  CNetworkSession* s = Session(0);
  FakeAnswer a(0xA1, "first", 4001), b(0xB2, "second", 4002);
  // The handler is called directly, so the order of the answers is fixed and no socket is
  // involved.
  s->OnHostFound(&a.answer);
  s->OnHostFound(&b.answer);
  s->OnHostFound(&a.answer);  // the same session answering another attempt
  ASSERT_EQ(s->hostCount, 2);
  EXPECT_STREQ(s->hosts[0]->name, "first");
  EXPECT_STREQ(s->hosts[1]->name, "second");
  EXPECT_EQ(s->hosts[0]->instance.data1, 0xA1A1A1A1u);
  EXPECT_EQ(s->hosts[1]->address->Port(), 4002u);
  EXPECT_STREQ(s->hosts[1]->address->HostName(), "127.0.0.1");
  EXPECT_EQ(s->hosts[0]->description.application.data1, 0x5E4AB2EEu);
  EXPECT_EQ(std::memcmp(&s->hosts[0]->description.instance, &s->hosts[0]->instance, 16), 0);
  // The record's description names the record's own copy of the name.
  EXPECT_EQ(s->hosts[0]->description.sessionName, s->hosts[0]->name);
  // The repeated answer took no third entry.
  EXPECT_EQ(s->hosts[2], nullptr);
}

TEST_F(NetworkTest, RecordsKeepTheirOwnCopiesOfTheAnswer) {
  CNetworkSession* s = Session(0);
  {
    FakeAnswer a(0x11, "gone soon", 4100);
    s->OnHostFound(&a.answer);
  }  // the answer's memory is released, as after the handler returns
  ASSERT_EQ(s->hostCount, 1);
  EXPECT_STREQ(s->hosts[0]->description.sessionName, "gone soon");
  // The fake answer has released its address by now, so the port is read from the record's
  // duplicate.
  EXPECT_EQ(s->hosts[0]->address->Port(), 4100u);
}

TEST_F(NetworkTest, LongNamesAreCutTo255Characters) {
  CNetworkSession* s = Session(0);
  FakeAnswer a(0x22, std::string(300, 'n').c_str(), 4200);
  s->OnHostFound(&a.answer);
  EXPECT_EQ(std::strlen(s->hosts[0]->name), 255u);
}

TEST_F(NetworkTest, TheTableHoldsAt256Hosts) {
  CNetworkSession* s = Session(0);
  for (int i = 0; i < 300; ++i) {
    FakeAnswer a(0, "many", 5000);
    // The loop index goes into the first four instance bytes. The 300 answers share name and port
    // and differ in nothing but the instance, which is enough to list them separately.
    std::memcpy(a.description.instance.bytes, &i, sizeof i);
    s->OnHostFound(&a.answer);
  }
  // The last 44 answers find the table full and are ignored.
  EXPECT_EQ(s->hostCount, 256);
  EXPECT_EQ(s->hosts[255]->address->Port(), 5000u);
}

TEST_F(NetworkTest, ConnectToAnEntryNeverFilledFailsWithoutALogLine) {
  CNetworkSession* s = Session(0);
  FakeAnswer a(0x33, "one", 4300);
  s->OnHostFound(&a.answer);
  // Entries 1 and 255 lie inside the table but were not filled; -1 and 256 lie outside it.
  for (int index : {1, 255, -1, 256}) EXPECT_FALSE(s->Connect(index)) << index;
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(NetworkTest, CloseWithoutAPeerSucceedsSilently) {
  platform::ArmFault("Peer.Create", 1);
  // Creating the session succeeds even though its peer could not be made, so callers can meet a
  // session whose peer is null.
  ASSERT_TRUE(manager->CreateSession(4));
  CNetworkSession* s = manager->sessions[4];
  EXPECT_EQ(s->peer, nullptr);
  // The count is taken after the failed creation, so a line logged by that step is not blamed on
  // Close.
  const size_t before = NewLogLines().size();
  EXPECT_TRUE(s->Close());
  EXPECT_EQ(NewLogLines().size(), before);
  EXPECT_TRUE(s->SessionReserved(7));
}

// One platform step failing, the operation it fails and the line it logs.
struct FaultCase {
  const char* step;
  const char* operation;  // "init", "close", "host", "connect"
  bool result;
  // Null where the step fails without a log line.
  const char* line;
};

// Two rows break the pattern: a failing Peer.Close is logged but still reported as success, and a
// failing PeerAddress.Create is logged when hosting but not when connecting.
const FaultCase kFaultCases[] = {
    {"Peer.Create", "init", false, "Failed to create DirectPlay peer object"},
    {"Peer.Initialize", "init", false, "Failed to initialize DirectPlay session"},
    {"Peer.Close", "close", true, "Failed to close DirectPlay session"},
    {"PeerAddress.Create", "host", false, "Failed to create DirectPlay address object"},
    {"PeerAddress.SetSP", "host", false, "Failed to set SP for DirectPlay address"},
    {"PeerAddress.AddComponent", "host", false, "Failed to add DirectPlay address component"},
    {"Peer.Host", "host", false, "Failed to host DirectPlay session"},
    {"PeerAddress.SetSP", "connect", false, "Failed to set SP for DirectPlay address"},
    {"Peer.Connect", "connect", false, "Failed to connect to DirectPlay address"},
    {"PeerAddress.Create", "connect", false, nullptr},
};

TEST_F(NetworkTest, EachFailingStepLogsItsLine) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(std::string(c.step) + " in " + c.operation);
    // Each row starts with a new session, since the fault before it may have left the old one
    // without a peer.
    manager->Deinit();
    CNetworkSession* s = Session(0);
    FakeAnswer a(0x44, "target", FreeUdpPort());
    // Gives Connect an entry 0 to work on. Nobody needs to listen at its port, because the armed
    // step fails first.
    s->OnHostFound(&a.answer);
    logLinesAtStart = ReadLines("network.log").size();
    // Armed after the set-up, which creates a peer and addresses itself and would use up the fault
    // before the operation under test.
    platform::ArmFault(c.step, 1);
    const std::string op = c.operation;
    bool result = false;
    if (op == "init") result = s->Init();
    if (op == "close") result = s->Close();
    if (op == "host") result = s->Host(FreeUdpPort(), "faulty");
    if (op == "connect") result = s->Connect(0);
    platform::DisarmAllFaults();
    EXPECT_EQ(result, c.result);
    if (c.line) EXPECT_EQ(NewLogLines(), std::vector<std::string>{c.line});
    else EXPECT_TRUE(NewLogLines().empty());
  }
}

TEST_F(NetworkTest, FindHostsFailsSilentlyAtEachAddressStep) {
  CNetworkSession* s = Session(0);
  for (const char* step : {"PeerAddress.Create", "PeerAddress.SetSP", "PeerAddress.AddComponent"}) {
    // The number picks which call of the step fails: with 2, the device's address is made and the
    // host's is not.
    for (int count : {1, 2}) {  // the device's address, then the host's
      SCOPED_TRACE(std::string(step) + " #" + std::to_string(count));
      // A false count, to show that FindHosts empties the table's count even when it fails early.
      s->hostCount = 5;
      platform::ArmFault(step, count);
      EXPECT_FALSE(s->FindHosts(FreeUdpPort(), "localhost"));
      platform::DisarmAllFaults();
      EXPECT_EQ(s->hostCount, 0);
      // A search adds a component once, so a fault set for the second call would not strike and
      // FindHosts would succeed.
      if (std::string(step) == "PeerAddress.AddComponent") break;  // one component only
    }
  }
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(NetworkTest, ASessionWithoutAPeerRefusesTheNetworkSilentlyButHostLogs) {
  platform::ArmFault("Peer.Create", 1);
  manager->CreateSession(0);
  CNetworkSession* s = manager->sessions[0];
  // The failed creation of the peer is logged, so the baseline is taken after it.
  logLinesAtStart = ReadLines("network.log").size();
  // Without a peer a search still reports true, as it does when the enumeration fails.
  EXPECT_TRUE(s->FindHosts(FreeUdpPort(), "localhost"));
  EXPECT_FALSE(s->SendMessage("x", 1));
  int peers = -1;
  EXPECT_FALSE(s->GetPeerCount(&peers));
  // The call fails but still writes 0 over the -1, so callers get a usable count either way.
  EXPECT_EQ(peers, 0);
  EXPECT_FALSE(s->Host(FreeUdpPort(), "nobody"));
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Failed to host DirectPlay session"});
}

}  // namespace
}  // namespace vorn_test

namespace vorn_test {
namespace {

size_t ThreadsOfThisProcess() {
  size_t n = 0;
  // Linux keeps one directory here for each thread of the process, and a true is_directory adds 1.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
  return n;
}

// Uses no fixture, because the root must be created and deleted between two counts of the threads.
// The test therefore sets and resets the timings itself.
TEST(NetworkThreads, NoThreadOfTheNetworkOutlivesShutdown) {
  platform::Peer::SetTimingsForTest(40, 500, 3000);
  // A thread started and ended first: a tool watching the process (a sanitizer) starts
  // a thread of its own with the first thread. A joined thread leaves the process's
  // list a moment after it ended.
  const size_t initial = ThreadsOfThisProcess();
  std::thread([] {}).join();
  WaitFor([&] { return ThreadsOfThisProcess() == initial; }, 1);
  // The baseline is read after the short-lived thread has had up to a second to leave the list;
  // counted too early, it would be one too high and the final comparison would fail.
  const size_t before = ThreadsOfThisProcess();
  CRoot* root = CreateRoot();
  ASSERT_TRUE(root->Init("threads.log", 320, 240, 32));
  CNetworkManager* manager = root->GetNetworkManager();
  ASSERT_TRUE(manager->CreateSession(0));
  ASSERT_TRUE(manager->CreateSession(1));
  const uint16_t port = FreeUdpPort();
  ASSERT_TRUE(manager->sessions[1]->Host(port, "threads"));
  ASSERT_TRUE(manager->sessions[0]->FindHosts(port, "localhost"));
  ASSERT_TRUE(manager->sessions[0]->Connect(0));
  // A lower bound, since the engine may start further threads of its own.
  EXPECT_GE(ThreadsOfThisProcess(), before + 2);  // the host's and the joined peer's
  root->Shutdown();
  delete root;
  platform::Peer::ResetTimingsForTest();
  // Polled for up to 2 seconds, because an ended thread can stay listed for a moment. Both numbers
  // are printed if the counts do not meet.
  EXPECT_TRUE(WaitFor([&] { return ThreadsOfThisProcess() == before; }, 2)) << ThreadsOfThisProcess() << " " << before;
}

}  // namespace
}  // namespace vorn_test
