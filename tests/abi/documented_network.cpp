// A documented game of the network: the network manager's session table and two
// sessions on this machine, one hosting and one searching for it and joining it.
#include "../fixtures/FreeUdpPort.h"
#include "DocumentedGame.h"

using namespace Vorn2DEngine;

int main(int argc, char** argv) {
  documented::Game g("documented_network", argc, argv);
  if (!g.Ready()) return g.Finish();
  CNetworkManager* nm = g.root->GetNetworkManager();
  if (!g.Expect(nm && nm == g.root->networkManager, "CRoot::GetNetworkManager")) return g.Finish();
  g.Expect(nm->Deinit() && nm->Init(), "CNetworkManager::Deinit/Init");

  g.Expect(nm->CreateSession(31), "CNetworkManager::CreateSession(31)");
  g.Expect(!nm->CreateSession(31) && !nm->CreateSession(32), "CNetworkManager::CreateSession of a taken or outside slot");
  CNetworkSession* host = nm->sessions[31];
  if (!g.Expect(host != nullptr, "CNetworkManager::sessions[31] after CreateSession")) return g.Finish();
  g.Expect(host->peer != nullptr, "CNetworkSession::peer after Init");
  g.Expect(!host->deviceAddress && !host->hostAddress, "CNetworkSession addresses at creation");
  g.ExpectInt(host->hostCount, 0, "CNetworkSession::hostCount at creation");
  g.Expect(host->hosts[0] == nullptr && host->hosts[255] == nullptr, "CNetworkSession::hosts at creation");
  g.Expect(host->SessionReserved(9), "CNetworkSession::SessionReserved");

  unsigned short port = 0;
  for (int attempt = 0; attempt < 5 && !port; ++attempt) {  // another program may take the port first
    const unsigned short candidate = vorn_test::FreeUdpPort();
    if (host->Host(candidate, "Documented session")) port = candidate;
  }
  if (!g.Expect(port != 0, "CNetworkSession::Host")) return g.Finish();
  g.ExpectText(host->sessionName, "Documented session", "CNetworkSession::sessionName after Host");
  g.Expect(host->deviceAddress != nullptr, "CNetworkSession::deviceAddress after Host");

  // Answers to a search are recorded in the session of slot 0.
  g.Expect(nm->CreateSession(0), "CNetworkManager::CreateSession(0)");
  CNetworkSession* guest = nm->sessions[0];
  if (!g.Expect(guest != nullptr, "CNetworkManager::sessions[0] after CreateSession")) return g.Finish();
  g.Expect(guest->FindHosts(port, "localhost"), "CNetworkSession::FindHosts");
  g.ExpectInt(guest->hostCount, 1, "CNetworkSession::hostCount after FindHosts");
  g.Expect(guest->hostAddress && guest->deviceAddress, "CNetworkSession addresses after FindHosts");
  if (g.Expect(guest->hosts[0] != nullptr, "CNetworkSession::hosts[0] after FindHosts")) {
    g.ExpectText(guest->hosts[0]->name, "Documented session", "host record name");
    // The engine takes the record from the table the game sees.
    guest->hosts[200] = guest->hosts[0];
    g.Expect(guest->Connect(200), "CNetworkSession::Connect to a record the game placed");
    guest->hosts[200] = nullptr;
    g.Expect(!guest->Connect(201) && !guest->Connect(256), "CNetworkSession::Connect to an empty or outside entry");
  }
  g.Expect(guest->Close() && host->Close(), "CNetworkSession::Close");
  return g.Finish();
}
