#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Holds up to 32 peer sessions; the game reads the table directly. Deinit closes and
// deletes every session, so that no session's thread or socket outlives the engine.
class CNetworkManager {
 public:
  enum { kSessionSlots = 32 };

  CNetworkManager();
  virtual ~CNetworkManager();
  virtual bool Deinit();
  virtual bool Init();
  virtual bool CreateSession(int slot);

  CNetworkSession* sessions[kSessionSlots];
};

}  // namespace Vorn2DEngine
