// Messages between the peers of a session on loopback: whole, in order, once, with their
// sender; the bounded queue of received messages; a peer that vanishes.
#include <chrono>
#include <cstring>
#include <map>

#include "NetworkTesting.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

struct Received {
  unsigned int sender;
  std::vector<uint8_t> bytes;
};

// Every message waiting in the session, oldest first.
void Drain(CNetworkSession* s, std::vector<Received>& into) {
  // The buffer holds the largest message there can be. A smaller one could be refused for size,
  // and since a refused message stays at the front of the queue, the loop would stop there with
  // messages left behind.
  std::vector<uint8_t> buffer(CNetworkSession::kMaxMessageBytes);
  unsigned int size = 0, sender = 0;
  while (s->ReceiveMessage(buffer.data(), static_cast<unsigned int>(buffer.size()), &size, &sender))
    into.push_back({sender, std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)});
}

// The bytes of message `index` in direction `way`: sizes from 0 to 65,536.
std::vector<uint8_t> Payload(int index, int count, int way) {
  // Sizes grow evenly with the index: with a count of 1000, index 0 gives 0 bytes, index 500 gives
  // 500 * 65536 / 999 = 32,800, and index 999 gives the full 65,536. The count must be above 1, or
  // this divides by zero.
  std::vector<uint8_t> bytes(size_t(index) * CNetworkSession::kMaxMessageBytes / size_t(count - 1));
  // The pattern j * 7 repeats after 256 bytes, so j >> 8 is added to make neighbouring blocks
  // differ; a block lost or moved within a message then shows. The way term separates the two
  // directions at the same index.
  for (size_t j = 0; j < bytes.size(); ++j) bytes[j] = uint8_t(index * 31 + j * 7 + way * 101 + (j >> 8));
  return bytes;
}

int PeerCount(CNetworkSession* s) {
  // Starting from -1 lets a call that writes nothing be told from a count of zero.
  int count = -1;
  s->GetPeerCount(&count);
  return count;
}

// Returns the queue length and, when asked, the number of messages the session has dropped since
// it began.
int Waiting(CNetworkSession* s, unsigned int* dropped = nullptr) {
  int waiting = -1;
  unsigned int lost = 0;
  s->GetMessageCounts(&waiting, &lost);
  if (dropped) *dropped = lost;
  return waiting;
}

class MessageTest : public NetworkTest {
 protected:
  // The session in `slot` joined to the host in slot 1. Answers are recorded in slot
  // 0's table only: another slot is given slot 0's record, as the answer gave it.
  CNetworkSession* Join(int slot) {
    CNetworkSession* s = Session(slot);
    // Slot 0 is filled before the search runs, because answers are dropped while that slot is
    // empty.
    CNetworkSession* first = Session(0);
    EXPECT_TRUE(s->FindHosts(port, "localhost"));
    if (slot != 0 && first->hostCount > 0) {
      const HostRecord& r = *first->hosts[0];
      // Instance and application are what identify the session to join, so the name is not carried
      // over. The answer may point at this local, since the session copies what it keeps before
      // OnHostFound returns.
      platform::SessionDescription d;
      std::memcpy(d.instance.bytes, &r.instance, 16);
      std::memcpy(d.application.bytes, &r.description.application, 16);
      const platform::HostAnswer answer{&d, r.address};
      s->OnHostFound(&answer);
    }
    EXPECT_TRUE(s->Connect(0));
    return s;
  }

  void SetUp() override {
    // The base set-up comes first: it creates the manager that StartHost needs.
    NetworkTest::SetUp();
    port = StartHost(1, "Talk");
    host = manager->sessions[1];
  }

  uint16_t port = 0;
  // Owned by the manager, which deletes it with its other sessions.
  CNetworkSession* host = nullptr;
};

TEST_F(MessageTest, AThousandMessagesEachWayArriveWholeInOrderOnce) {
  CNetworkSession* guest = Join(0);
  const int count = 1000;
  std::vector<Received> atHost, atGuest;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> up = Payload(i, count, 0), down = Payload(i, count, 1);
    ASSERT_TRUE(guest->SendMessage(up.data(), static_cast<unsigned int>(up.size())));
    ASSERT_TRUE(host->SendMessage(down.data(), static_cast<unsigned int>(down.size())));
    // Both queues are emptied while sending. The thousand messages come to about 32.8 million
    // bytes each way, while a queue keeps about 16.8 million, so leaving them until the end would
    // drop the oldest.
    Drain(host, atHost);
    Drain(guest, atGuest);
  }
  EXPECT_TRUE(WaitFor([&] {
    Drain(host, atHost);
    Drain(guest, atGuest);
    // The comparison is "at least", so that a duplicated message ends the wait and is reported by
    // the exact size checks below instead of running into the timeout.
    return atHost.size() >= size_t(count) && atGuest.size() >= size_t(count);
  }, 60));
  // Nothing more comes.
  WaitFor([] { return false; }, 0.1);
  Drain(host, atHost);
  Drain(guest, atGuest);
  ASSERT_EQ(atHost.size(), size_t(count));
  ASSERT_EQ(atGuest.size(), size_t(count));
  for (int i = 0; i < count; ++i) {
    // Comparing entry i with payload i checks content and order together.
    ASSERT_EQ(atHost[i].bytes, Payload(i, count, 0)) << i;
    ASSERT_EQ(atGuest[i].bytes, Payload(i, count, 1)) << i;
    // The host numbers its first guest 2; the host itself is peer 1.
    ASSERT_EQ(atHost[i].sender, 2u);
    ASSERT_EQ(atGuest[i].sender, unsigned(CNetworkSession::kHostPeerId));
  }
  unsigned int dropped = 1;
  EXPECT_EQ(Waiting(host, &dropped), 0);
  EXPECT_EQ(dropped, 0u);
}

TEST_F(MessageTest, MessagesReachEveryOtherPeerThroughTheHost) {
  CNetworkSession* a = Join(0);
  CNetworkSession* b = Join(2);
  // Both guests must be known to the host first, since what a sends gets to b by way of the host.
  ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == 2; }, 5));
  ASSERT_TRUE(a->SendMessage("from a", 6));
  ASSERT_TRUE(host->SendMessage("from host", 9));
  std::vector<Received> atHost, atA, atB;
  ASSERT_TRUE(WaitFor([&] {
    Drain(host, atHost);
    Drain(a, atA);
    Drain(b, atB);
    // The host hears a, a hears the host, and b hears both. A sender gets no copy of its own
    // message.
    return atHost.size() == 1 && atA.size() == 1 && atB.size() == 2;
  }, 5));
  EXPECT_EQ(atHost[0].sender, 2u);
  // Each sender's messages keep their order; between senders there is none to keep.
  std::map<unsigned int, std::string> atBBySender;
  for (const Received& r : atB) atBBySender[r.sender] = std::string(r.bytes.begin(), r.bytes.end());
  // The relayed message still carries a's number, 2, and not that of the host which passed it on.
  EXPECT_EQ(atBBySender, (std::map<unsigned int, std::string>{{1u, "from host"}, {2u, "from a"}}));
  EXPECT_EQ(std::string(atA[0].bytes.begin(), atA[0].bytes.end()), "from host");
}

TEST_F(MessageTest, SendRefusesOversizedMessagesAndSessionsOutsideASession) {
  CNetworkSession* guest = Join(0);
  // One byte over the limit; a message of exactly the limit is sent as the last of the thousand
  // above.
  std::vector<uint8_t> big(CNetworkSession::kMaxMessageBytes + 1);
  EXPECT_FALSE(guest->SendMessage(big.data(), static_cast<unsigned int>(big.size())));
  EXPECT_FALSE(host->SendMessage(big.data(), static_cast<unsigned int>(big.size())));
  EXPECT_FALSE(Session(3)->SendMessage("x", 1));  // neither hosts nor joined
  EXPECT_TRUE(guest->Close());
  EXPECT_FALSE(guest->SendMessage("x", 1));
}

TEST_F(MessageTest, ATooSmallBufferLeavesTheMessageWaiting) {
  CNetworkSession* guest = Join(0);
  ASSERT_TRUE(guest->SendMessage("0123456789", 10));
  // The message must have arrived before the short read, because an empty queue makes
  // ReceiveMessage return false as well.
  ASSERT_TRUE(WaitFor([&] { return Waiting(host) == 1; }, 5));
  char buffer[10];
  unsigned int size = 0, sender = 0;
  EXPECT_FALSE(host->ReceiveMessage(buffer, 4, &size, &sender));
  // On a refusal the size tells the two cases apart: 10 here is the length needed, while 0 at the
  // end of the test means that nothing waits.
  EXPECT_EQ(size, 10u);
  EXPECT_TRUE(host->ReceiveMessage(buffer, sizeof buffer, &size, &sender));
  EXPECT_EQ(std::string(buffer, size), "0123456789");
  EXPECT_FALSE(host->ReceiveMessage(buffer, sizeof buffer, &size, &sender));
  EXPECT_EQ(size, 0u);
}

// Messages sent to a host that takes none, and what the queue keeps of them.
struct FloodCase {
  int messages;
  unsigned int bytes;
  int waiting;
  unsigned int dropped;
};

TEST_F(MessageTest, BeyondTheQueueLimitsTheOldestMessagesAreDroppedAndCounted) {
  // The first case passes the limit on the number of messages with tiny ones, the second the limit
  // on bytes: 256 messages of the largest size fit, so 260 lose 4.
  const FloodCase cases[] = {
      {CNetworkSession::kMaxQueuedMessages + 10, 4, CNetworkSession::kMaxQueuedMessages, 10},
      {260, CNetworkSession::kMaxMessageBytes, CNetworkSession::kMaxQueuedBytes / CNetworkSession::kMaxMessageBytes, 4},
  };
  CNetworkSession* guest = Join(0);
  // The session's drop counter runs on from case to case, 10 after the first and 14 after the
  // second, so each case is judged by the difference.
  unsigned int droppedBefore = 0;
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<uint8_t> bytes(c.bytes);
    for (int i = 0; i < c.messages; ++i) {
      // The index is written into the first four bytes, which is why no case may use messages
      // shorter than an int.
      std::memcpy(bytes.data(), &i, sizeof i);
      ASSERT_TRUE(guest->SendMessage(bytes.data(), c.bytes));
    }
    unsigned int dropped = 0;
    ASSERT_TRUE(WaitFor([&] { return Waiting(host, &dropped) + int(dropped - droppedBefore) == c.messages; }, 30));
    EXPECT_EQ(Waiting(host), c.waiting);
    EXPECT_EQ(dropped - droppedBefore, c.dropped);
    std::vector<Received> got;
    Drain(host, got);
    ASSERT_EQ(got.size(), size_t(c.waiting));
    // The first message kept names the number lost: after 4 drops, indexes 0 to 3 are gone and the
    // queue starts at 4.
    int first = -1;
    std::memcpy(&first, got[0].bytes.data(), sizeof first);
    EXPECT_EQ(first, int(c.dropped));  // the oldest went
    droppedBefore = dropped;
  }
}

TEST_F(MessageTest, APeerThatVanishesIsNoticedAndItsMessagesStop) {
  CNetworkSession* guest = Join(0);
  ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == 1; }, 5));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(guest->SendMessage(&i, sizeof i));
  // The five are in the queue before the guest vanishes, so the later check shows that losing a
  // peer does not discard what it had already delivered.
  ASSERT_TRUE(WaitFor([&] { return Waiting(host) == 5; }, 5));
  guest->peer->VanishForTest();
  const auto start = std::chrono::steady_clock::now();  // silent since at least now
  ASSERT_TRUE(WaitFor([&] { return PeerCount(host) == 0; }, 10));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The host may take its silence limit plus 1.5 seconds of slack. The wait above allows 10
  // seconds, so a moderately late drop fails here with its measured time.
  EXPECT_LT(seconds, (platform::Peer::kDropAfterSilenceMs + 1500) / 1000.0);
  EXPECT_EQ(Waiting(host), 5);
  EXPECT_FALSE(guest->SendMessage("late", 4));
  EXPECT_TRUE(host->SendMessage("to nobody", 9));  // a host alone sends to nobody
}

}  // namespace
}  // namespace vorn_test
