/*
 * Turns search datagrams and session packets into structs and back, through two small cursors that
 * move over a raw buffer. The cursors check no bounds: each reader settles the size before it
 * starts one, and each writer relies on the array size in its signature. Search datagrams are told
 * apart by a four-byte magic, session packets by their first byte. Field order is written out
 * separately in each reader and writer, so a layout change must be made in both and in the size
 * constants.
 */
#include "Datagrams.h"

#include <cstring>

#include "../common/LittleEndian.h"

namespace Vorn2DEngine::platform::wire {
namespace {

const uint8_t kQueryMagic[4] = {'V', '2', 'D', 'Q'};
const uint8_t kAnswerMagic[4] = {'V', '2', 'D', 'A'};

// Sequential little-endian reading of a buffer whose size was checked before.
struct Reader {
  const uint8_t* at;
  void Bytes(void* to, size_t n) {
    std::memcpy(to, at, n);
    at += n;
  }
  uint32_t U32() {
    const uint32_t v = internal::Load32(at);
    at += 4;
    return v;
  }
  Guid Id() {
    Guid g;
    Bytes(g.bytes, sizeof g.bytes);
    return g;
  }
};

// Keeps the start beside the moving position, so that Size gives the bytes written so far.
struct Writer {
  uint8_t* at;
  uint8_t* start;
  explicit Writer(uint8_t* out) : at(out), start(out) {}
  void Bytes(const void* from, size_t n) {
    std::memcpy(at, from, n);
    at += n;
  }
  void U8(uint8_t v) { *at++ = v; }
  void U32(uint32_t v) {
    internal::Store32(at, v);
    at += 4;
  }
  void Id(const Guid& g) { Bytes(g.bytes, sizeof g.bytes); }
  size_t Size() const { return size_t(at - start); }
};

// A packet's kind and one 32-bit word: accept and relay headers (5 bytes).
size_t WriteKindAndWord(uint8_t kind, uint32_t word, uint8_t* out) {
  Writer w(out);
  w.U8(kind);
  w.U32(word);
  return w.Size();
}

bool StartsWith(const uint8_t* data, size_t size, const uint8_t (&magic)[4]) {
  return data && size >= sizeof magic && std::memcmp(data, magic, sizeof magic) == 0;
}

}  // namespace

bool IsSearchDatagram(const uint8_t* data, size_t size) {
  return StartsWith(data, size, kQueryMagic) || StartsWith(data, size, kAnswerMagic);
}

bool ReadQuery(const uint8_t* data, size_t size, SearchQuery* query) {
  if (size != kQueryBytes || !StartsWith(data, size, kQueryMagic)) return false;
  // Nonzero padding refuses the query, so the bytes after the token cannot carry anything
  // unnoticed.
  for (size_t i = kQueryFieldBytes; i < size; ++i)
    if (data[i] != 0) return false;
  Reader r{data + 4};
  query->application = r.Id();
  query->token = r.U32();
  return true;
}

size_t WriteQuery(const SearchQuery& query, uint8_t (&out)[kQueryBytes]) {
  Writer w(out);
  w.Bytes(kQueryMagic, 4);
  w.Id(query.application);
  w.U32(query.token);
  // The fields end at 4 + 16 + 4 = 24 bytes, so 284 zeros fill the rest of the 308.
  std::memset(w.at, 0, kQueryBytes - w.Size());
  return kQueryBytes;
}

bool ReadAnswer(const uint8_t* data, size_t size, SearchAnswer* answer) {
  if (size < kAnswerFixedBytes || size > kAnswerMaxBytes || !StartsWith(data, size, kAnswerMagic)) return false;
  // The length is the last fixed byte, at offset 52, and is read ahead of the other fields to
  // check the whole size: a 5-character name needs exactly 58 bytes. Nothing is written to
  // `answer` until these checks pass.
  const size_t nameLength = data[kAnswerFixedBytes - 1];
  if (size != kAnswerFixedBytes + nameLength) return false;
  if (std::memchr(data + kAnswerFixedBytes, 0, nameLength)) return false;  // text holds no zero
  Reader r{data + 4};
  SessionDescription& d = answer->description;
  d.application = r.Id();
  d.instance = r.Id();
  answer->token = r.U32();
  d.flags = r.U32();
  d.maxPlayers = r.U32();
  d.currentPlayers = r.U32();
  // Steps over the length byte, already read above, to reach the name.
  r.at += 1;
  r.Bytes(d.name, nameLength);
  d.name[nameLength] = '\0';
  return true;
}

size_t WriteAnswer(const SearchAnswer& answer, uint8_t (&out)[kAnswerMaxBytes]) {
  const SessionDescription& d = answer.description;
  // The limit bounds the scan and, at 308 - 53 = 255, lets the length fit its single byte.
  const size_t nameLength = strnlen(d.name, kMaxSessionNameChars);
  Writer w(out);
  w.Bytes(kAnswerMagic, 4);
  w.Id(d.application);
  w.Id(d.instance);
  w.U32(answer.token);
  w.U32(d.flags);
  w.U32(d.maxPlayers);
  w.U32(d.currentPlayers);
  w.U8(uint8_t(nameLength));
  w.Bytes(d.name, nameLength);
  return w.Size();
}

bool ReadPacket(const uint8_t* data, size_t size, SessionPacket* packet) {
  // At least one byte is needed for the kind. The upper bound here is also the relay's limit,
  // which is why its case checks only the minimum.
  if (!data || size < 1 || size > kMaxPacketBytes) return false;
  *packet = SessionPacket{};
  Reader r{data + 1};
  switch (data[0]) {
    case 'J':
      if (size != kJoinBytes) return false;
      packet->kind = PacketKind::kJoin;
      packet->application = r.Id();
      packet->instance = r.Id();
      return true;
    case 'A':
      if (size != kAcceptBytes) return false;
      packet->kind = PacketKind::kAccept;
      packet->peer = r.U32();
      return true;
    case 'M':
      // A message has a shorter header than a relay, so the general limit would let its payload
      // run 4 bytes over.
      if (size > kMessageHeaderBytes + Peer::kMaxMessageBytes) return false;
      packet->kind = PacketKind::kMessage;
      // The payload is not copied, so it can be used only while the caller's buffer lives. A bare
      // 'M' gives a payload size of 0.
      packet->payload = data + kMessageHeaderBytes;
      packet->payloadSize = size - kMessageHeaderBytes;
      return true;
    case 'R':
      if (size < kRelayHeaderBytes) return false;
      packet->kind = PacketKind::kRelay;
      packet->peer = r.U32();
      packet->payload = data + kRelayHeaderBytes;
      packet->payloadSize = size - kRelayHeaderBytes;
      return true;
    default:
      return false;
  }
}

size_t WriteJoin(const Guid& application, const Guid& instance, uint8_t (&out)[kJoinBytes]) {
  Writer w(out);
  w.U8('J');
  w.Id(application);
  w.Id(instance);
  return w.Size();
}

size_t WriteAccept(uint32_t peer, uint8_t (&out)[kAcceptBytes]) { return WriteKindAndWord('A', peer, out); }

// The array has room for either header, so a caller can use one buffer for both; the returned
// size, 1 here, tells where the payload starts.
size_t WriteMessageHeader(uint8_t (&out)[kRelayHeaderBytes]) {
  out[0] = 'M';
  return kMessageHeaderBytes;
}

size_t WriteRelayHeader(uint32_t sender, uint8_t (&out)[kRelayHeaderBytes]) {
  return WriteKindAndWord('R', sender, out);
}

}  // namespace Vorn2DEngine::platform::wire
