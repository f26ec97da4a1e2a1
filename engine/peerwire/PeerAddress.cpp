/*
 * Builds, fills, copies and deletes peer addresses, and compares identifiers. An address starts
 * empty from Create and gains its port and host name through the two AddComponent overloads, or
 * gets both at once from Make. Failed allocations come back as null or false rather than as
 * exceptions. Several steps first ask ShouldFail under a name of their own, the two overloads
 * sharing one.
 */
#include <cstring>
#include <new>

#include "../common/Faults.h"
#include "../platform/Peer.h"

namespace Vorn2DEngine::platform {

bool SameGuid(const Guid& a, const Guid& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }

PeerAddress* PeerAddress::Create() {
  if (ShouldFail("PeerAddress.Create")) return nullptr;
  return new (std::nothrow) PeerAddress();
}

void PeerAddress::Release(PeerAddress* address) { delete address; }

PeerAddress* PeerAddress::Make(const char* hostName, uint32_t port) {
  try {
    PeerAddress* address = new PeerAddress();
    address->hasPort_ = address->hasHostName_ = true;
    address->port_ = port;
    address->hostName_ = hostName ? hostName : "";
    return address;
  } catch (...) {
    return nullptr;
  }
}

// Stores nothing: the result only says whether the provider is TCP/IP.
bool PeerAddress::SetServiceProvider(ServiceProvider provider) {
  return !ShouldFail("PeerAddress.SetSP") && provider == ServiceProvider::kTcpIp;
}

bool PeerAddress::AddComponent(const char* key, uint32_t value) {
  if (ShouldFail("PeerAddress.AddComponent") || !key || std::strcmp(key, "port") != 0) return false;
  port_ = value;
  hasPort_ = true;
  return true;
}

bool PeerAddress::AddComponent(const char* key, const char* text) {
  if (ShouldFail("PeerAddress.AddComponent") || !key || !text || std::strcmp(key, "hostname") != 0) return false;
  try {
    hostName_ = text;
  } catch (...) {
    return false;
  }
  // Set only after the text was copied, so a failed copy does not mark a host name as present.
  hasHostName_ = true;
  return true;
}

PeerAddress* PeerAddress::Duplicate() const {
  if (ShouldFail("PeerAddress.Duplicate")) return nullptr;
  try {
    return new PeerAddress(*this);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Vorn2DEngine::platform
