// The binary layout a game compiled from the documented declarations relies on: the
// virtual slots of the manager and the session in their documented order (the extra
// message operations after them) and the public members at their offsets.
#include <cstddef>
#include <cstring>

#include "NetworkTesting.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

// The virtual-table slot a pointer to a virtual member function names (x86-64 C++ ABI:
// one plus the slot's byte offset).
template <typename F>
long Slot(F f) {
  static_assert(sizeof f == 2 * sizeof(long), "a member function pointer is two words");
  long words[2];
  std::memcpy(words, &f, sizeof words);
  return (words[0] - 1) / long(sizeof(void*));
}

template <typename C, typename M>
size_t OffsetIn(const C& object, const M& member) {
  return size_t(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object));
}

TEST(NetworkLayout, VirtualOperationsTakeTheirDocumentedSlots) {
  // Slots 0 and 1 are the destructor's two entries.
  EXPECT_EQ(Slot(&CNetworkManager::Deinit), 2);
  EXPECT_EQ(Slot(&CNetworkManager::Init), 3);
  EXPECT_EQ(Slot(&CNetworkManager::CreateSession), 4);
  EXPECT_EQ(Slot(&CNetworkSession::Init), 2);
  EXPECT_EQ(Slot(&CNetworkSession::Close), 3);
  EXPECT_EQ(Slot(&CNetworkSession::Host), 4);
  EXPECT_EQ(Slot(&CNetworkSession::Connect), 5);
  EXPECT_EQ(Slot(&CNetworkSession::SessionReserved), 6);
  EXPECT_EQ(Slot(&CNetworkSession::OnHostFound), 7);
  EXPECT_EQ(Slot(&CNetworkSession::FindHosts), 8);
  EXPECT_EQ(Slot(&CNetworkSession::SendMessage), 9);
  EXPECT_EQ(Slot(&CNetworkSession::ReceiveMessage), 10);
  EXPECT_EQ(Slot(&CNetworkSession::GetMessageCounts), 11);
  EXPECT_EQ(Slot(&CNetworkSession::GetPeerCount), 12);
}

TEST(NetworkLayout, PublicMembersLieAtTheirDocumentedOffsets) {
  CNetworkManager manager;
  EXPECT_EQ(OffsetIn(manager, manager.sessions), 8u);
  EXPECT_EQ(sizeof manager.sessions, 32 * sizeof(void*));
  CNetworkSession session;
  EXPECT_EQ(OffsetIn(session, session.peer), 8u);
  EXPECT_EQ(OffsetIn(session, session.deviceAddress), 16u);
  EXPECT_EQ(OffsetIn(session, session.hostAddress), 24u);
  EXPECT_EQ(OffsetIn(session, session.sessionName), 32u);
  EXPECT_EQ(OffsetIn(session, session.hostCount), 292u);
  EXPECT_EQ(OffsetIn(session, session.hosts), 296u);
  EXPECT_EQ(sizeof session.hosts, 256 * sizeof(void*));
  EXPECT_EQ(sizeof(NetworkGuid), 16u);
  EXPECT_EQ(offsetof(HostRecord, name), 16u);
  EXPECT_EQ(offsetof(HostRecord, description), 272u);
  EXPECT_EQ(offsetof(HostRecord, address), 272u + sizeof(ApplicationDescription));
  EXPECT_EQ(offsetof(ApplicationDescription, sessionName), 48u);
}

}  // namespace
}  // namespace vorn_test
