// Hosting, searching and joining on loopback: sessions of one root in different slots
// host on ports of their own, and searches of the session in slot 0 (or another) find
// them through the real sockets.
#include <chrono>
#include <cstring>
#include <random>

#include "NetworkTesting.h"

using namespace Vorn2DEngine;
using SteadyClock = std::chrono::steady_clock;

namespace vorn_test {
namespace {

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

int PeerCount(CNetworkSession* s) {
  // A value of -1 left in place would show that the call wrote no count.
  int count = -1;
  s->GetPeerCount(&count);
  return count;
}

TEST_F(NetworkTest, ASearchListsAHostOnceThoughItAnswersEveryAttempt) {
  const uint16_t port = StartHost(1, "Alpha");
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(port, "localhost"));  // a name, resolved
  // The search makes four attempts and the host answers them all, yet the table has one entry,
  // because answers are matched by the session's instance.
  ASSERT_EQ(s->hostCount, 1);
  const HostRecord* r = s->hosts[0];
  EXPECT_STREQ(r->name, "Alpha");
  EXPECT_STREQ(r->description.sessionName, "Alpha");
  EXPECT_EQ(r->description.flags, 0x40u);
  EXPECT_EQ(std::memcmp(&r->description.application, &kTestApplicationId, 16), 0);
  // The host counts itself as a player, so a session without guests reports 1.
  EXPECT_EQ(r->description.currentPlayers, 1u);
  EXPECT_EQ(r->address->Port(), port);
  EXPECT_STREQ(manager->sessions[1]->sessionName, "Alpha");
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(NetworkTest, ASearchOfADottedAddressFindsTheHostToo) {
  const uint16_t port = StartHost(1, "Dotted");
  ASSERT_TRUE(Session(0)->FindHosts(port, "127.0.0.1"));
  EXPECT_EQ(Session(0)->hostCount, 1);
}

TEST_F(NetworkTest, ASearchBySlot3FillsTheTableOfSlot0) {
  const uint16_t port = StartHost(1, "Shared");
  // Created before the search, since answers go to the session in slot 0 whichever slot is
  // searching. The searcher's own table stays empty.
  CNetworkSession* first = Session(0);
  CNetworkSession* third = Session(3);
  ASSERT_TRUE(third->FindHosts(port, "localhost"));
  EXPECT_EQ(third->hostCount, 0);
  ASSERT_EQ(first->hostCount, 1);
  EXPECT_STREQ(first->hosts[0]->name, "Shared");
}

TEST_F(NetworkTest, AnswersAreDroppedWhenSlot0IsEmpty) {
  const uint16_t port = StartHost(1, "Unheard");
  ASSERT_TRUE(Session(3)->FindHosts(port, "localhost"));
  EXPECT_EQ(Session(3)->hostCount, 0);
  // Read straight from the table: the Session helper would create the missing session and defeat
  // the check. The search itself must not create one either.
  EXPECT_EQ(manager->sessions[0], nullptr);
}

TEST_F(NetworkTest, ASearchWhereNobodyListensEndsInAboutASecond) {
  // SetUp has shortened the search, so the normal times are put back before the duration is
  // measured.
  platform::Peer::ResetTimingsForTest();  // the real times
  CNetworkSession* s = Session(0);
  const auto start = SteadyClock::now();
  // True means that the search was carried out, not that a host was found; the count tells that.
  EXPECT_TRUE(s->FindHosts(FreeUdpPort(), "localhost"));
  const double seconds = SecondsSince(start);
  EXPECT_EQ(s->hostCount, 0);
  EXPECT_GE(seconds, 0.95);
  EXPECT_LT(seconds, 2.0);
}

TEST_F(NetworkTest, ASearchOfAnUnknownHostNameFindsNothing) {
  CNetworkSession* s = Session(0);
  // A host really listens on this port, so the empty result comes from the name that does not
  // resolve and not from a silent port.
  EXPECT_TRUE(s->FindHosts(StartHost(1, "Hidden"), "no-such-host.invalid"));
  EXPECT_EQ(s->hostCount, 0);
}

TEST_F(NetworkTest, ASecondSearchOverwritesEntry0OnlyAndEarlierEntriesStillConnect) {
  const uint16_t portA = StartHost(1, "A");
  const uint16_t portB = StartHost(2, "B");
  CNetworkSession* s = Session(0);
  // B's answer, kept, joins A's answers as if one search had heard both hosts.
  ASSERT_TRUE(s->FindHosts(portB, "localhost"));
  ASSERT_EQ(s->hostCount, 1);
  // B's identity is copied out now because the next search writes A into entry 0.
  platform::SessionDescription b;
  std::memcpy(b.instance.bytes, &s->hosts[0]->instance, 16);
  std::memcpy(b.application.bytes, &s->hosts[0]->description.application, 16);
  std::strcpy(b.name, "B");
  // The address needs a duplicate of its own for the same reason: the one in the record goes with
  // the record's old contents.
  platform::PeerAddress* bAddress = s->hosts[0]->address->Duplicate();
  ASSERT_TRUE(s->FindHosts(portA, "localhost"));
  const platform::HostAnswer answer{&b, bAddress};
  // B's instance differs from A's, so this answer is appended as entry 1 instead of being taken
  // for a repeat.
  s->OnHostFound(&answer);
  // The test gives up its duplicate here and still connects through entry 1 below, which works
  // because the record has its own copy.
  platform::PeerAddress::Release(bAddress);
  ASSERT_EQ(s->hostCount, 2);
  HostRecord* second = s->hosts[1];
  EXPECT_STREQ(second->name, "B");

  ASSERT_TRUE(s->FindHosts(portA, "localhost"));
  // The count starts again with each search, but records beyond it are left as they were: entry 1
  // is still the same object.
  EXPECT_EQ(s->hostCount, 1);
  EXPECT_STREQ(s->hosts[0]->name, "A");
  EXPECT_EQ(s->hosts[1], second);
  // Index 1 lies beyond the count of 1 and is accepted all the same, because Connect goes by
  // whether the entry was filled. The peer counts below show that B was joined and A was not.
  ASSERT_TRUE(s->Connect(1));
  EXPECT_TRUE(WaitFor([&] { return PeerCount(manager->sessions[2]) == 1; }, 5));
  EXPECT_EQ(PeerCount(manager->sessions[1]), 0);
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(NetworkTest, ConnectJoinsTheHostAndCloseLeavesIt) {
  const uint16_t port = StartHost(1, "Joinable");
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  ASSERT_TRUE(s->Connect(0));
  // The guest counts the host as soon as Connect returns; the host's side is given time to catch
  // up.
  EXPECT_EQ(PeerCount(s), 1);
  EXPECT_TRUE(WaitFor([&] { return PeerCount(manager->sessions[1]) == 1; }, 5));
  // The host reports its joined peer to later searches.
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  // The host and its one guest.
  EXPECT_EQ(s->hosts[0]->description.currentPlayers, 2u);
  EXPECT_TRUE(s->Close());
  EXPECT_TRUE(WaitFor([&] { return PeerCount(manager->sessions[1]) == 0; }, 5));
  EXPECT_EQ(PeerCount(s), 0);
  EXPECT_TRUE(NewLogLines().empty());
}

// A joined session whose host has ended the session joins the host's next session, or
// hosts one itself, without a Close first.
TEST_F(NetworkTest, ASessionWhoseHostLeftJoinsOrHostsAgain) {
  // Each pass ends a joined session from the host's side, then reuses the guest without closing
  // it: first to join another host, then to host by itself.
  for (bool hostItself : {false, true}) {
    SCOPED_TRACE(hostItself ? "hosting" : "joining");
    CNetworkSession* s = Session(0);
    ASSERT_TRUE(s->FindHosts(StartHost(1, "Ending"), "localhost"));
    ASSERT_TRUE(s->Connect(0));
    ASSERT_TRUE(manager->sessions[1]->Close());
    // The host's leaving reaches the guest some time after Close returns, so the test waits for it
    // before trying the session again.
    ASSERT_TRUE(WaitFor([&] { return PeerCount(s) == 0; }, 5));  // the link has ended
    EXPECT_FALSE(s->SendMessage("x", 1));
    if (hostItself) {
      EXPECT_NE(StartHost(0, "Taking over"), 0);
    } else {
      // The new host sits in slot 2, so its peer count cannot be confused with that of the session
      // that ended.
      ASSERT_TRUE(s->FindHosts(StartHost(2, "Restarted"), "localhost"));
      ASSERT_EQ(s->hostCount, 1);
      EXPECT_TRUE(s->Connect(0));
      EXPECT_TRUE(WaitFor([&] { return PeerCount(manager->sessions[2]) == 1; }, 5));
      EXPECT_TRUE(s->SendMessage("x", 1));
    }
    EXPECT_TRUE(NewLogLines().empty());
    // Deletes the sessions, so that the second pass starts with empty slots. The pointer s is
    // stale from here and is fetched again at the top of the loop.
    manager->Deinit();
    logLinesAtStart = ReadLines("network.log").size();
  }
}

TEST_F(NetworkTest, ConnectToAHostThatHasGoneFailsWithItsLine) {
  const uint16_t port = StartHost(1, "Leaving");
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  // The record stays in the guest's table after its host has closed, so Connect has an address to
  // try and fails there.
  ASSERT_TRUE(manager->sessions[1]->Close());
  // Cuts the wait of Connect from 3 seconds to 0.3, as the attempt has to run out of time.
  platform::Peer::SetTimingsForTest(40, 500, 300);
  EXPECT_FALSE(s->Connect(0));
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Failed to connect to DirectPlay address"});
}

TEST_F(NetworkTest, FailedSearchAndDuplicateStepsLeaveNothingToJoin) {
  const uint16_t port = StartHost(1, "Elusive");
  CNetworkSession* s = Session(0);
  platform::ArmFault("Peer.EnumHosts", 1);
  // A failed enumeration still gives true, with an empty table.
  EXPECT_TRUE(s->FindHosts(port, "localhost"));  // the search's result is not looked at
  EXPECT_EQ(s->hostCount, 0);
  platform::ArmFault("PeerAddress.Duplicate");
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  platform::DisarmAllFaults();
  ASSERT_EQ(s->hostCount, 1);
  // When the address cannot be duplicated, the host is listed all the same, with a null address.
  // Code that reads the table has to expect this; Connect turns it into a failure and a log line.
  EXPECT_EQ(s->hosts[0]->address, nullptr);
  EXPECT_FALSE(s->Connect(0));
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Failed to connect to DirectPlay address"});
}

TEST_F(NetworkTest, AFailedSendReportsFalse) {
  const uint16_t port = StartHost(1, "Mute");
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  ASSERT_TRUE(s->Connect(0));
  // The fault strikes the first send and no later one, so the second send shows that one failure
  // does not spoil the session.
  platform::ArmFault("Peer.Send", 1);
  EXPECT_FALSE(s->SendMessage("x", 1));
  EXPECT_TRUE(s->SendMessage("x", 1));
}

TEST_F(NetworkTest, HostingAPortTakenFails) {
  const uint16_t port = StartHost(1, "First");
  EXPECT_FALSE(Session(2)->Host(port, "Second"));
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Failed to host DirectPlay session"});
}

TEST_F(NetworkTest, HostsAnswerOnlyQueriesOfTheirApplication) {
  const uint16_t port = StartHost(1, "Picky");
  RawSocket raw;
  NetworkGuid other = kTestApplicationId;
  // One flipped bit in the last byte is enough to make it another application.
  other.data4[7] ^= 1;
  raw.SendTo(port, SearchQuery(other, 7));
  EXPECT_TRUE(raw.Receive(200).empty());
  // The right application, but 309 bytes instead of 308: the length must match exactly.
  std::vector<uint8_t> longer = SearchQuery(kTestApplicationId, 7);
  longer.push_back(0);
  raw.SendTo(port, longer);
  EXPECT_TRUE(raw.Receive(200).empty());
  // A proper query comes last. Its answer proves that the host was listening, so the two silences
  // before it were refusals.
  raw.SendTo(port, SearchQuery(kTestApplicationId, 7));
  const std::vector<uint8_t> answer = raw.Receive(2000);
  ASSERT_EQ(answer.size(), 53u + 5u);  // the fixed fields and "Picky"
  EXPECT_EQ(std::memcmp(answer.data(), "V2DA", 4), 0);
}

// A host never sends more than it was sent: a sender's address can be forged, and a
// short query must not bring a longer answer to it.
TEST_F(NetworkTest, HostsAnswerNoQueryShorterThanTheirLongestAnswer) {
  // With 53 fixed bytes and a name of 255 characters, the answer is 308 bytes long, exactly the
  // size of a query.
  const uint16_t port = StartHost(1, std::string(255, 'n').c_str());
  RawSocket raw;
  // The bare fields, a size in between, and 307, one byte short of a full query.
  for (size_t size : {size_t(24), size_t(58), kSearchQueryBytes - 1}) {
    raw.SendTo(port, SearchQuery(kTestApplicationId, 9, size));
    EXPECT_TRUE(raw.Receive(200).empty()) << size;
  }
  raw.SendTo(port, SearchQuery(kTestApplicationId, 9));
  const std::vector<uint8_t> answer = raw.Receive(2000);
  EXPECT_EQ(answer.size(), kSearchQueryBytes);  // a name of 255 characters: the longest
  // The zeros after the query's fields are part of it.
  std::vector<uint8_t> marked = SearchQuery(kTestApplicationId, 9);
  // A single nonzero byte in the padding, here the last one, makes the host ignore the query.
  marked.back() = 1;
  raw.SendTo(port, marked);
  EXPECT_TRUE(raw.Receive(200).empty());
  ASSERT_TRUE(Session(0)->FindHosts(port, "localhost"));
  ASSERT_EQ(Session(0)->hostCount, 1);
  EXPECT_EQ(std::strlen(Session(0)->hosts[0]->name), 255u);
}

TEST_F(NetworkTest, JoiningWithAnotherApplicationOrInstanceIsRefused) {
  const uint16_t port = StartHost(1, "Guarded");
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  // A bare platform peer is used because a session would take the identifiers from its table,
  // while this test has to alter them.
  platform::Peer* intruder = platform::Peer::Create();
  ASSERT_TRUE(intruder->Initialize(nullptr, nullptr));
  platform::SessionDescription wanted;
  std::memcpy(wanted.instance.bytes, &s->hosts[0]->instance, 16);
  std::memcpy(wanted.application.bytes, &kTestApplicationId, 16);
  // Flipping the same bit a second time restores the byte, so the first attempt is wrong in the
  // application alone and the second in the instance alone.
  wanted.application.bytes[15] ^= 1;
  EXPECT_FALSE(intruder->Connect(wanted, s->hosts[0]->address, nullptr));
  wanted.application.bytes[15] ^= 1;
  wanted.instance.bytes[0] ^= 1;
  EXPECT_FALSE(intruder->Connect(wanted, s->hosts[0]->address, nullptr));
  EXPECT_EQ(PeerCount(manager->sessions[1]), 0);
  wanted.instance.bytes[0] ^= 1;
  // With both identifiers right the same peer gets in, so the refusals above were due to the
  // identifiers.
  EXPECT_TRUE(intruder->Connect(wanted, s->hosts[0]->address, nullptr));  // the same, right
  EXPECT_TRUE(WaitFor([&] { return PeerCount(manager->sessions[1]) == 1; }, 5));
  // No session owns this peer, so the test releases it.
  platform::Peer::Release(intruder);
}

TEST_F(NetworkTest, GarbageDatagramsLeaveTheHostWorking) {
  const uint16_t port = StartHost(1, "Sturdy");
  RawSocket raw;
  // The fixed seed gives the same datagrams in every run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int i = 0; i < 10000; ++i) {
    // Lengths run from 0 to 199 bytes, empty datagrams included.
    std::vector<uint8_t> bytes(random() % 200);
    for (uint8_t& b : bytes) b = uint8_t(random());
    // Every third datagram that is long enough starts with a real tag, so that garbage also
    // follows a valid beginning: i = 0 gets the answer's tag, i = 3 the query's, i = 6 the
    // answer's again.
    if (i % 3 == 0 && bytes.size() >= 4) std::memcpy(bytes.data(), i % 2 ? "V2DQ" : "V2DA", 4);
    raw.SendTo(port, bytes);
  }
  CNetworkSession* s = Session(0);
  ASSERT_TRUE(s->FindHosts(port, "localhost"));
  ASSERT_EQ(s->hostCount, 1);
  ASSERT_TRUE(s->Connect(0));
  EXPECT_TRUE(WaitFor([&] { return PeerCount(manager->sessions[1]) == 1; }, 5));
}

TEST_F(NetworkTest, HundredRoundsOfHostingSearchingAndJoining) {
  platform::Peer::SetTimingsForTest(5, 400, 3000);  // short, with room for a loaded machine
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // Session creates a session just for an empty slot, so all rounds use the same two objects.
    // Each round therefore also checks that a closed session can host, search and join again.
    const uint16_t port = StartHost(1, "Round");
    CNetworkSession* s = Session(0);
    ASSERT_TRUE(s->FindHosts(port, "localhost"));
    ASSERT_EQ(s->hostCount, 1);
    ASSERT_TRUE(s->Connect(0));
    ASSERT_TRUE(s->Close());
    ASSERT_TRUE(manager->sessions[1]->Close());
  }
  EXPECT_TRUE(NewLogLines().empty());
}

}  // namespace
}  // namespace vorn_test
