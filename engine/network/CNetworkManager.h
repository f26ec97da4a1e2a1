#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Holds up to 32 peer sessions; the game reads the table directly. Deinit closes and
// deletes every session, so that no session's thread or socket outlives the engine.
class CNetworkManager {
 public:
  /// Session slots 0 to 31.
  enum { kSessionSlots = 32 };

  /// Makes a network manager with every session slot empty.
  CNetworkManager();
  /// Deletes the sessions still in the table (when `Deinit` was not called), so that no
  /// session's thread or socket outlives it.
  virtual ~CNetworkManager();
  /// Deletes every session (each leaves its session, telling the other peers, and its
  /// threads end) and empties the table. True.
  virtual bool Deinit();
  /// Does nothing; true.
  virtual bool Init();
  /// Makes a session in `slot` and initialises it (`CNetworkSession::Init`). False when the
  /// slot is outside 0 to 31 or occupied, or memory runs out. True otherwise, also when the
  /// session's peer could not be made: its line is in the log and the session stays in its
  /// slot, hosting, searching and joining nothing. A session keeps its slot until `Deinit`.
  virtual bool CreateSession(int slot);

  /// The sessions by slot; null for an empty slot.
  CNetworkSession* sessions[kSessionSlots];
};

}  // namespace Vorn2DEngine
