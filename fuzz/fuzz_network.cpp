// The network datagram and packet readers on arbitrary bytes: what they accept is
// whole, lies inside the bytes given, and is written back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "peerwire/Datagrams.h"

using namespace Vorn2DEngine::platform;
using vorn_fuzz::Check;

namespace {

// Rejection counts as a pass; only an accepted query is held to the round trip.
void CheckQuery(const uint8_t* data, size_t size) {
  wire::SearchQuery query;
  if (!wire::ReadQuery(data, size, &query)) return;
  uint8_t out[wire::kQueryBytes];
  // The length is compared first, so memcmp runs only when the rewritten query is exactly as long
  // as the input.
  Check(wire::WriteQuery(query, out) == size && std::memcmp(out, data, size) == 0);
}

void CheckAnswer(const uint8_t* data, size_t size) {
  wire::SearchAnswer answer;
  if (!wire::ReadAnswer(data, size, &answer)) return;
  // The limit is inclusive: a name of exactly kMaxSessionNameChars characters passes.
  Check(std::strlen(answer.description.name) <= size_t(kMaxSessionNameChars));
  uint8_t out[wire::kAnswerMaxBytes];
  Check(wire::WriteAnswer(answer, out) == size && std::memcmp(out, data, size) == 0);
}

void CheckPacket(const uint8_t* data, size_t size) {
  wire::SessionPacket packet;
  if (!wire::ReadPacket(data, size, &packet)) return;
  uint8_t header[wire::kRelayHeaderBytes];
  uint8_t join[wire::kJoinBytes];
  uint8_t accept[wire::kAcceptBytes];
  switch (packet.kind) {
    case wire::PacketKind::kJoin:
      Check(wire::WriteJoin(packet.application, packet.instance, join) == size && std::memcmp(join, data, size) == 0);
      break;
    case wire::PacketKind::kAccept:
      Check(wire::WriteAccept(packet.peer, accept) == size && std::memcmp(accept, data, size) == 0);
      break;
    case wire::PacketKind::kMessage:
    // Only the header is rebuilt for these two kinds; the payload is checked by its position and
    // length, without a copy.
    case wire::PacketKind::kRelay: {
      const size_t headerSize = packet.kind == wire::PacketKind::kMessage ? wire::WriteMessageHeader(header)
                                                                          : wire::WriteRelayHeader(packet.peer, header);
      // With a header of h bytes and an input of h + 5, the payload must start at data + h and be
      // 5 long. The sum is tested before memcmp, which keeps the header comparison inside the
      // input.
      Check(packet.payload == data + headerSize && headerSize + packet.payloadSize == size &&
            packet.payloadSize <= Peer::kMaxMessageBytes && std::memcmp(header, data, headerSize) == 0);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The size test guards the indexing on short or empty input. Equality works both ways: "V2DQ"
  // must be recognised, "V2DX" refused.
  Check(wire::IsSearchDatagram(data, size) ==
        (size >= 4 && data[0] == 'V' && data[1] == '2' && data[2] == 'D' && (data[3] == 'Q' || data[3] == 'A')));
  CheckQuery(data, size);
  CheckAnswer(data, size);
  CheckPacket(data, size);
  return 0;
}
