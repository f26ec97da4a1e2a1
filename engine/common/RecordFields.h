#pragma once
// Fixed-size little-endian file records described as tables of fields: each field a
// member and the byte offset it is stored at, one table serving both reading and writing.
// Ints and floats are 32-bit words (a float as its bit pattern), bytes are bytes, arrays
// go element by element, and a struct member goes by the table RecordLayout<T>::kFields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "LittleEndian.h"

namespace Vorn2DEngine::internal {

// One field of a record: the member of `C` and the byte offset it is stored at; it takes
// as many bytes in the record as in memory.
template <typename C, typename M>
struct Field {
  int at;
  M C::*member;
  static constexpr int kSize = sizeof(M);
};

template <typename C, typename M>
constexpr Field<C, M> At(int at, M C::*member) {
  return {at, member};
}

// Specialised with `static constexpr auto kFields` for a struct stored inside records.
template <typename T>
struct RecordLayout;

// Where the fields of the table end when each starts where the one before it ended,
// from byte `start`; -1 when one leaves a gap or overlaps.
template <typename Table>
constexpr int FieldsEnd(const Table& table, int start) {
  return std::apply(
      [start](const auto&... field) {
        int end = start;
        ((end = end >= 0 && field.at == end ? field.at + field.kSize : -1), ...);
        return end;
      },
      table);
}

namespace record_fields {

// Copies fields between a record and an object: `kEncode` from the object into the
// record, otherwise the other way.
template <bool kEncode>
struct Copier {
  std::conditional_t<kEncode, unsigned char*, const unsigned char*> record;

  template <typename T>
  void Copy(int at, T& field) {
    using Plain = std::remove_const_t<T>;
    if constexpr (std::is_array_v<Plain>) {
      for (size_t i = 0; i < std::extent_v<Plain>; ++i) Copy(at + static_cast<int>(i * sizeof field[0]), field[i]);
    } else if constexpr (std::is_class_v<Plain>) {
      All(field, RecordLayout<Plain>::kFields, at);
    } else if constexpr (sizeof(Plain) == 1) {
      if constexpr (kEncode) record[at] = static_cast<unsigned char>(field);
      else field = static_cast<Plain>(record[at]);
    } else {
      static_assert(sizeof(Plain) == 4, "a field is a byte or a 32-bit word");
      uint32_t bits;
      if constexpr (kEncode) {
        std::memcpy(&bits, &field, 4);
        Store32(record + at, bits);
      } else {
        bits = Load32(record + at);
        std::memcpy(&field, &bits, 4);
      }
    }
  }

  template <typename Object, typename Table>
  void All(Object& object, const Table& table, int base) {
    std::apply([&](const auto&... f) { (Copy(base + f.at, object.*f.member), ...); }, table);
  }
};

}  // namespace record_fields

// Writes the table's fields of `object` into `record`; bytes no field covers are left.
template <typename Object, typename Table>
void EncodeFields(const Object& object, const Table& table, unsigned char* record) {
  record_fields::Copier<true>{record}.All(object, table, 0);
}

// Reads the table's fields of `object` out of `record`.
template <typename Object, typename Table>
void DecodeFields(const unsigned char* record, const Table& table, Object& object) {
  record_fields::Copier<false>{record}.All(object, table, 0);
}

}  // namespace Vorn2DEngine::internal
