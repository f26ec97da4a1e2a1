// The rules of a session's join handshake and search (SessionRules.h).
#include "SessionRules.h"

#include <algorithm>
#include <unordered_map>

namespace Vorn2DEngine::platform::session {

size_t AnswerQuery(const uint8_t* data, size_t size, const SessionDescription& session, uint32_t players,
                   uint8_t (&out)[wire::kAnswerMaxBytes]) {
  wire::SearchQuery query;
  if (!wire::ReadQuery(data, size, &query) || !SameGuid(query.application, session.application)) return 0;
  wire::SearchAnswer answer;
  // The token goes back unchanged, because TakeAnswer matches an answer to its query by it.
  answer.token = query.token;
  answer.description = session;
  // Only the copy gets the live count; the caller's session stays as it was.
  answer.description.currentPlayers = players;
  return wire::WriteAnswer(answer, out);
}

bool TakeAnswer(const uint8_t* data, size_t size, uint32_t fromHost, uint16_t fromPort, const wire::SearchQuery& query,
                uint32_t targetHost, uint16_t targetPort, bool broadcast, wire::SearchAnswer* answer) {
  if (fromPort != targetPort || (!broadcast && fromHost != targetHost)) return false;
  // ReadAnswer must come first, as it fills the token and application compared after it. A false
  // result from those comparisons leaves `answer` already overwritten.
  return wire::ReadAnswer(data, size, answer) && answer->token == query.token &&
         SameGuid(answer->description.application, query.application);
}

bool JoinsSession(const wire::SessionPacket& first, const SessionDescription& session, size_t joinedFromAddress,
                  const PeerLimits& limits) {
  // The count excludes the connection asking: with a limit of 4, it joins when 3 from its address
  // are in, not when 4 are.
  return first.kind == wire::PacketKind::kJoin && SameGuid(first.application, session.application) &&
         SameGuid(first.instance, session.instance) && joinedFromAddress < limits.maxJoinedPerAddress;
}

void PendingJoins::Reset(size_t places) {
  places_.assign(places, Pending{});
  order_ = 0;
}

bool PendingJoins::Note(size_t place, uint32_t connection, uint32_t address, Clock::time_point now) {
  Pending& w = places_.at(place);
  // Noting the same connection again keeps its first time and order, so repeated calls cannot
  // extend its deadline. A different id at the place replaces the old entry.
  if (w.active && w.connection == connection) return false;
  w = Pending{true, connection, address, order_++, now};
  return true;
}

void PendingJoins::Forget(size_t place) {
  if (place < places_.size()) places_[place].active = false;
}

std::vector<size_t> PendingJoins::ToDrop(Clock::time_point now, const PeerLimits& limits) const {
  const auto limit = now - std::chrono::milliseconds(limits.joinRequestTimeoutMs);
  std::vector<size_t> drop, waiting;
  for (size_t i = 0; i < places_.size(); ++i) {
    if (!places_[i].active) continue;
    if (places_[i].since < limit) drop.push_back(i);
    else waiting.push_back(i);
  }
  // Places are reused, so a table index says nothing about age; the shares below need oldest
  // first.
  std::sort(waiting.begin(), waiting.end(), [this](size_t a, size_t b) { return places_[a].order < places_[b].order; });
  std::unordered_map<uint32_t, uint32_t> perAddress;
  std::vector<size_t> kept;
  for (size_t i : waiting) {
    // Counting from the oldest makes the newest exceed the share: with a share of 2, the third
    // request from an address goes. Those dropped here do not count towards the share of all.
    if (++perAddress[places_[i].address] > limits.maxPendingJoinsPerAddress) drop.push_back(i);
    else kept.push_back(i);
  }
  // With 5 kept and a limit of 3, i takes 0 and 1, the two oldest. Adding to i avoids a
  // subtraction that would wrap when fewer than the limit are kept.
  for (size_t i = 0; i + limits.maxPendingJoins < kept.size(); ++i) drop.push_back(kept[i]);
  return drop;
}

}  // namespace Vorn2DEngine::platform::session
