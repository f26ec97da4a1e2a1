// The session machinery every network backend shares, without a socket: the relay
// queue's bounds, which half-open connections go, which first packet joins, which
// queries are answered and which answers a search takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "peersession/RelayQueue.h"
#include "peersession/SessionRules.h"

using namespace Vorn2DEngine::platform;

namespace {

session::RelayBytes Message(uint32_t sender, size_t payloadBytes, uint8_t fill) {
  std::vector<uint8_t> payload(payloadBytes, fill);
  return session::MakeRelay(sender, payload.data(), payload.size());
}

TEST(RelayQueue, CarriesTheSendersRelayHeaderBeforeThePayload) {
  const session::RelayBytes m = Message(0x01020304, 3, 0xAB);
  ASSERT_NE(m, nullptr);
  wire::SessionPacket p;
  ASSERT_TRUE(wire::ReadPacket(m->data(), m->size(), &p));
  EXPECT_EQ(p.kind, wire::PacketKind::kRelay);
  EXPECT_EQ(p.peer, 0x01020304u);
  ASSERT_EQ(p.payloadSize, 3u);
  EXPECT_EQ(p.payload[0], 0xAB);
  EXPECT_EQ(m->size(), wire::kRelayHeaderBytes + 3);
}

// Eight messages at most: two go to the transport (a quarter), six wait; the next one
// pushes out the oldest waiting, never one the transport holds.
TEST(RelayQueue, DropsTheOldestWaitingMessageBeyondTheMessageBound) {
  PeerLimits limits;
  limits.maxRelayMessages = 8;
  session::RelayQueue q;
  std::vector<session::RelayBytes> sent;
  for (uint8_t i = 0; i < 8; ++i) {
    EXPECT_EQ(q.Queue(Message(2, 10, i), limits), 0u) << int(i);
    session::RelayBytes next;
    while (q.Next(limits, &next)) {
      q.Handed(next->size());
      sent.push_back(next);
    }
  }
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]->back(), 0);
  EXPECT_EQ(sent[1]->back(), 1);
  EXPECT_EQ(q.WaitingMessages(), 6u);
  EXPECT_EQ(q.Queue(Message(2, 10, 8), limits), 1u);  // message 2 made room
  EXPECT_EQ(q.WaitingMessages(), 6u);
  EXPECT_EQ(q.HandedMessages(), 2u);
  session::RelayBytes next;
  EXPECT_FALSE(q.Next(limits, &next));  // the transport holds its quarter
  q.Freed(sent[0]->size());             // acknowledged
  ASSERT_TRUE(q.Next(limits, &next));
  EXPECT_EQ(next->back(), 3);
  q.Handed(next->size());
  EXPECT_EQ(q.WaitingMessages(), 5u);
  EXPECT_EQ(q.WaitingBytes(), 5 * (wire::kRelayHeaderBytes + 10));
}

// A byte bound below one largest packet: the transport still takes at least one whole
// packet's worth, and a message that alone passes the bound is itself dropped.
TEST(RelayQueue, DropsBeyondTheByteBoundAndHandsAtLeastOneLargestPacket) {
  PeerLimits limits;
  limits.maxRelayBytes = 100000;
  session::RelayQueue q;
  const size_t big = 60000;
  EXPECT_EQ(q.Queue(Message(3, big, 1), limits), 0u);
  session::RelayBytes next;
  ASSERT_TRUE(q.Next(limits, &next));  // 25000 is a quarter, but one packet may be 65541
  q.Handed(next->size());
  EXPECT_EQ(q.Queue(Message(3, big, 2), limits), 1u);  // 120010 > 100000: it goes
  EXPECT_EQ(q.WaitingMessages(), 0u);
  EXPECT_FALSE(q.Next(limits, &next));
  EXPECT_EQ(q.Queue(Message(3, 30000, 3), limits), 0u);  // 90010 fits
  ASSERT_TRUE(q.Next(limits, &next));                     // 60005 < 65541 held: one more
  EXPECT_EQ(next->back(), 3);
  q.Handed(next->size());
  EXPECT_EQ(q.HandedBytes(), big + 30000 + 2 * wire::kRelayHeaderBytes);
}

TEST(PendingJoins, DropsLateRequestsTheNewestBeyondAnAddresssShareAndTheOldestBeyondAll) {
  typedef session::PendingJoins::Clock Clock;
  PeerLimits limits;
  limits.maxPendingJoinsPerAddress = 2;
  limits.maxPendingJoins = 3;
  limits.joinRequestTimeoutMs = 2000;
  session::PendingJoins pending;
  pending.Reset(8);
  const Clock::time_point t0 = Clock::now();
  const uint32_t a = 0x0100007F, b = 0x0200007F, c = 0x0300007F, d = 0x0400007F;
  const uint32_t addresses[] = {a, a, a, b, c, d};
  for (size_t place = 0; place < 6; ++place)
    EXPECT_TRUE(pending.Note(place, 100 + uint32_t(place), addresses[place], t0 + std::chrono::milliseconds(place)));
  std::vector<size_t> drop = pending.ToDrop(t0 + std::chrono::milliseconds(10), limits);
  std::sort(drop.begin(), drop.end());
  // Place 2 is A's third; of the five left, the two oldest (0 and 1) leave three.
  EXPECT_EQ(drop, (std::vector<size_t>{0, 1, 2}));

  for (size_t place : drop) pending.Forget(place);
  // Noted again in a later pass: the same connection keeps its time...
  EXPECT_FALSE(pending.Note(3, 103, b, t0 + std::chrono::milliseconds(1500)));
  // ...a new connection in a freed place starts its own.
  EXPECT_TRUE(pending.Note(0, 200, a, t0 + std::chrono::milliseconds(1500)));
  // Past 2 s since their first sight: 3, 4 and 5 go; the newer 0 stays.
  drop = pending.ToDrop(t0 + std::chrono::milliseconds(2004), limits);
  std::sort(drop.begin(), drop.end());
  EXPECT_EQ(drop, (std::vector<size_t>{3}));
  drop = pending.ToDrop(t0 + std::chrono::milliseconds(2006), limits);
  std::sort(drop.begin(), drop.end());
  EXPECT_EQ(drop, (std::vector<size_t>{3, 4, 5}));
}

Guid MakeGuid(uint8_t first) {
  Guid g = {};
  g.bytes[0] = first;
  g.bytes[15] = 0x5A;
  return g;
}

TEST(SessionRules, AFirstPacketJoinsOnlyThisSessionWithinItsAddresssShare) {
  SessionDescription session;
  session.application = MakeGuid(1);
  session.instance = MakeGuid(2);
  PeerLimits limits;
  limits.maxJoinedPerAddress = 2;
  struct Case {
    const char* what;
    wire::PacketKind kind;
    Guid application, instance;
    size_t joinedFromAddress;
    bool joins;
  };
  const Case cases[] = {
      {"the join of this session", wire::PacketKind::kJoin, MakeGuid(1), MakeGuid(2), 1, true},
      {"the address's share is full", wire::PacketKind::kJoin, MakeGuid(1), MakeGuid(2), 2, false},
      {"another application", wire::PacketKind::kJoin, MakeGuid(9), MakeGuid(2), 0, false},
      {"an earlier session of this host", wire::PacketKind::kJoin, MakeGuid(1), MakeGuid(3), 0, false},
      {"a message before joining", wire::PacketKind::kMessage, MakeGuid(1), MakeGuid(2), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wire::SessionPacket p = {};
    p.kind = c.kind;
    p.application = c.application;
    p.instance = c.instance;
    EXPECT_EQ(session::JoinsSession(p, session, c.joinedFromAddress, limits), c.joins);
  }
}

TEST(SessionRules, AHostAnswersQueriesOfItsApplicationWithItsPlayers) {
  SessionDescription session;
  session.application = MakeGuid(1);
  session.instance = MakeGuid(2);
  session.maxPlayers = 8;
  std::strcpy(session.name, "Arena");
  uint8_t query[wire::kQueryBytes];
  const size_t querySize = wire::WriteQuery({MakeGuid(1), 0xCAFE}, query);
  uint8_t out[wire::kAnswerMaxBytes];
  const size_t size = session::AnswerQuery(query, querySize, session, 3, out);
  ASSERT_GT(size, 0u);
  wire::SearchAnswer answer;
  ASSERT_TRUE(wire::ReadAnswer(out, size, &answer));
  EXPECT_EQ(answer.token, 0xCAFEu);
  EXPECT_EQ(answer.description.currentPlayers, 3u);
  EXPECT_EQ(answer.description.maxPlayers, 8u);
  EXPECT_STREQ(answer.description.name, "Arena");
  EXPECT_TRUE(SameGuid(answer.description.instance, session.instance));

  uint8_t other[wire::kQueryBytes];
  const size_t otherSize = wire::WriteQuery({MakeGuid(7), 0xCAFE}, other);
  EXPECT_EQ(session::AnswerQuery(other, otherSize, session, 3, out), 0u);  // another application's
  uint8_t copy[wire::kAnswerMaxBytes];
  std::memcpy(copy, out, size);
  EXPECT_EQ(session::AnswerQuery(copy, size, session, 3, out), 0u);  // an answer is no query
  EXPECT_EQ(session::AnswerQuery(query, wire::kQueryFieldBytes - 1, session, 3, out), 0u);  // cut short
}

TEST(SessionRules, ASearchTakesOnlyAnswersToItsQueryFromTheAddressSearched) {
  SessionDescription session;
  session.application = MakeGuid(1);
  const wire::SearchQuery query{MakeGuid(1), 77};
  auto answerBytes = [&](uint32_t token, const Guid& application, std::vector<uint8_t>* bytes) {
    wire::SearchAnswer a = {};
    a.token = token;
    a.description = session;
    a.description.application = application;
    uint8_t out[wire::kAnswerMaxBytes];
    bytes->assign(out, out + wire::WriteAnswer(a, out));
  };
  const uint32_t target = 0x0A00000A, other = 0x0B00000A;
  struct Case {
    const char* what;
    uint32_t token;
    Guid application;
    uint32_t fromHost;
    uint16_t fromPort;
    bool broadcast;
    bool taken;
  };
  const Case cases[] = {
      {"the answer", 77, MakeGuid(1), target, 5000, false, true},
      {"from another port", 77, MakeGuid(1), target, 5001, false, false},
      {"from another address", 77, MakeGuid(1), other, 5000, false, false},
      {"from another address of a broadcast", 77, MakeGuid(1), other, 5000, true, true},
      {"to another query", 78, MakeGuid(1), target, 5000, false, false},
      {"of another application", 77, MakeGuid(2), target, 5000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes;
    answerBytes(c.token, c.application, &bytes);
    wire::SearchAnswer got;
    EXPECT_EQ(session::TakeAnswer(bytes.data(), bytes.size(), c.fromHost, c.fromPort, query, target, 5000, c.broadcast, &got),
              c.taken);
  }
}

}  // namespace
