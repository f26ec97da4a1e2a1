// The LAN screen: host a session named after the player, or search the host given on
// the command line for sessions and join the first one found. The players then tell each
// other their names as messages: the joining player sends "NAME <name>" once joined, the
// host answers every new name with its own.
#include <algorithm>
#include <cstdio>
#include <string>

#include "../Assets.h"
#include "Demo.h"

using namespace Vorn2DEngine;

namespace demo {
namespace {

constexpr int kSessionSlot = 0;  // host searches answer into the session of slot 0

CNetworkSession* Session(CRoot* root) {
  CNetworkManager* net = root->GetNetworkManager();
  if (!net->sessions[kSessionSlot]) net->CreateSession(kSessionSlot);
  return net->sessions[kSessionSlot];
}

}  // namespace

void Demo::Host() {
  CNetworkSession* session = Session(root_);
  const std::string name = PlayerName();
  if (session && session->Host(options_.port, name.c_str())) {
    hosting_ = true;
    SetLanStatus("Hosting \"" + name + "\" on port " + std::to_string(options_.port));
  } else {
    SetLanStatus("Could not host (see demo.log)");
  }
}

void Demo::Search() {
  CNetworkSession* session = Session(root_);
  if (!session || !session->FindHosts(options_.port, options_.host.c_str())) {
    SetLanStatus("Could not search (see demo.log)");
    return;
  }
  std::string found;
  for (int i = 0; i < session->hostCount; ++i) found += (i ? ", " : "") + std::string(session->hosts[i]->name);
  SetLanStatus(session->hostCount ? "Found: " + found : "No game found on " + options_.host);
}

void Demo::Join() {
  CNetworkSession* session = Session(root_);
  if (!session || session->hostCount < 1) {
    SetLanStatus("Search for a game first");
    return;
  }
  if (session->Connect(0)) {
    joined_ = true;
    SetLanStatus("Joined " + std::string(session->hosts[0]->name) + "'s game");
    SendName(session);
  } else {
    SetLanStatus("Could not join (see demo.log)");
  }
}

std::string Demo::PlayerName() const { return name_.empty() ? "player" : name_; }

void Demo::SendName(CNetworkSession* session) {
  const std::string message = "NAME " + PlayerName();
  session->SendMessage(message.data(), static_cast<unsigned>(message.size()));
}

// Takes the messages that arrived: the other players' names.
void Demo::PollNetwork() {
  if (!hosting_ && !joined_) return;
  CNetworkSession* session = Session(root_);
  // Room for the largest message a session carries, so that none is left waiting.
  message_.resize(CNetworkSession::kMaxMessageBytes);
  unsigned size = 0, sender = 0;
  while (session && session->ReceiveMessage(&message_[0], static_cast<unsigned>(message_.size()), &size, &sender)) {
    if (size < 5 || message_.compare(0, 5, "NAME ") != 0) continue;
    const std::string name = message_.substr(5, std::min<unsigned>(size - 5, 255));
    if (peerNames_.count(sender) && peerNames_[sender] == name) continue;
    peerNames_[sender] = name;
    SetLanStatus((hosting_ ? name + " joined your game" : "Playing with " + name));
    CallScript("PlayerMet", name);
    if (hosting_) SendName(session);
  }
}

}  // namespace demo
