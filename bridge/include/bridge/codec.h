// The bridge codec: positional, little-endian, no header, tags, padding or alignment.
//
//   bool 1 byte (0/1 written, non-zero read as true); numbers in their width; String and list of uint8:
//   int32 count + bytes; list of T: int32 count + elements (a count of 0 or less reads as empty);
//   optional T: uint8 flag (non-zero read as present) + T; record: its fields in order.
//
// `write(w, value)` and `read<T>(r)` work for every wire type; a record joins by declaring
// `static auto fields(auto& self) { return std::tie(self.a, self.b, ...); }` in wire order.
//
// Each Codec<T> has `write`, `read` and `size` (the encoded length in a direction). `write` measures a value first
// and makes room for all of it at once, so that a large message is not grown, copied and zero-filled piecemeal;
// codecs write their parts through Codec<T>::write so that only the outermost value is measured.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/array2f32.h"
#include "bridge/bridge_reader.h"
#include "bridge/bridge_writer.h"
#include "bridge/field_refs.h"

namespace bridge {

// A pair of float32, first then second.
struct Point2F {
  float x = 0;
  float y = 0;
  bool operator==(const Point2F&) const = default;
};

// A progress stream argument: the port of the app's receiver for the stream, written as its decimal text.
struct StreamPort {
  int64_t port = 0;
  bool operator==(const StreamPort&) const = default;
};

using Array2F32Map = std::unordered_map<uint64_t, Array2F32Handle>;

template <class T>
struct Codec;

template <class T>
concept BridgeRecord = requires(T& t) { T::fields(t); };

// Numbers whose memory layout is their wire layout.
template <class T>
concept WireNumber = std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                     std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, float> ||
                     std::is_same_v<T, double>;

// Elements that a list copies as one block.
template <class T>
concept BlockElement = WireNumber<T> || std::is_same_v<T, Point2F>;

// Values whose encoded length does not depend on the value.
template <class T>
concept FixedWireSize = BlockElement<T> || std::is_same_v<T, bool>;

template <FixedWireSize T>
inline constexpr size_t fixed_wire_size = std::is_same_v<T, bool> ? 1 : sizeof(T);

// The encoded length of `value` when it travels in `direction`.
template <class T>
size_t wire_size(const T& value, Direction direction) {
  return Codec<T>::size(value, direction);
}

template <class T>
void write(BridgeWriter& w, const T& value) {
  if constexpr (!FixedWireSize<T>) w.reserve(wire_size(value, w.direction()));
  Codec<T>::write(w, value);
}

template <class T>
T read(BridgeReader& r) {
  return Codec<T>::read(r);
}

template <WireNumber T>
struct Codec<T> {
  static void write(BridgeWriter& w, T value) { w.put_value(value); }
  static T read(BridgeReader& r) { return r.take_value<T>(); }
  static constexpr size_t size(T, Direction) { return sizeof(T); }
};

template <>
struct Codec<bool> {
  static void write(BridgeWriter& w, bool value) { w.put_value<uint8_t>(value ? 1 : 0); }
  static bool read(BridgeReader& r) { return r.take_value<uint8_t>() != 0; }
  static constexpr size_t size(bool, Direction) { return 1; }
};

template <>
struct Codec<Point2F> {
  static void write(BridgeWriter& w, const Point2F& p) { w.put_value(p); }
  static Point2F read(BridgeReader& r) { return r.take_value<Point2F>(); }
  static constexpr size_t size(const Point2F&, Direction) { return sizeof(Point2F); }
};
static_assert(sizeof(Point2F) == 8);

// The int32 count in front of every list and String.
inline constexpr size_t kCountSize = sizeof(int32_t);

// Counts are int32 on the wire.
void write_count(BridgeWriter& w, size_t count);
// A count of 0 or less is an empty list.
size_t read_count(BridgeReader& r);

// Fails unless `bytes` is valid UTF-8 (bridge/utf8.h); the text names where the first malformed sequence starts,
// counted from `message_offset`, the offset of `bytes` in the message.
void check_utf8(std::span<const uint8_t> bytes, size_t message_offset);

template <>
struct Codec<std::string> {
  static void write(BridgeWriter& w, const std::string& s);
  static std::string read(BridgeReader& r);
  static size_t size(const std::string& s, Direction) { return kCountSize + s.size(); }
};

template <>
struct Codec<StreamPort> {
  static void write(BridgeWriter& w, const StreamPort& p);
  static StreamPort read(BridgeReader& r);
  static size_t size(const StreamPort& p, Direction direction);
};

// Parses the decimal text of a stream port: an optional sign, then digits, within int64.
std::optional<int64_t> parse_stream_port(std::string_view text);

template <class T>
struct Codec<std::vector<T>> {
  static void write(BridgeWriter& w, const std::vector<T>& list) {
    write_count(w, list.size());
    if constexpr (BlockElement<T>) {
      w.put({reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof(T)});
    } else {
      for (const auto& item : list) Codec<T>::write(w, item);
    }
  }
  static std::vector<T> read(BridgeReader& r) {
    const size_t count = read_count(r);
    std::vector<T> list;
    if constexpr (BlockElement<T>) {
      auto bytes = r.take(count * sizeof(T));
      list.resize(count);
      if (count != 0) std::memcpy(list.data(), bytes.data(), bytes.size());
    } else {
      // Reserve no more than the message could hold, so a bad count cannot exhaust memory.
      list.reserve(std::min(count, r.remaining()));
      for (size_t i = 0; i < count; ++i) list.push_back(bridge::read<T>(r));
    }
    return list;
  }
  static size_t size(const std::vector<T>& list, Direction direction) {
    if constexpr (FixedWireSize<T>) {
      return kCountSize + list.size() * fixed_wire_size<T>;
    } else {
      size_t total = kCountSize;
      for (const auto& item : list) total += Codec<T>::size(item, direction);
      return total;
    }
  }
};

template <class T>
struct Codec<std::optional<T>> {
  static void write(BridgeWriter& w, const std::optional<T>& value) {
    Codec<bool>::write(w, value.has_value());
    if (value) Codec<T>::write(w, *value);
  }
  static std::optional<T> read(BridgeReader& r) {
    if (!bridge::read<bool>(r)) return std::nullopt;
    return bridge::read<T>(r);
  }
  static size_t size(const std::optional<T>& value, Direction direction) {
    return 1 + (value ? Codec<T>::size(*value, direction) : 0);
  }
};

// App to engine: the uint64 id (the app gives its reference up). Engine to app: the id of a handle made
// for this message, then the int32 size hint.
template <>
struct Codec<Array2F32Handle> {
  static void write(BridgeWriter& w, const Array2F32Handle& handle);
  static Array2F32Handle read(BridgeReader& r);
  static constexpr size_t size(const Array2F32Handle&, Direction direction) {
    return sizeof(uint64_t) + (direction == Direction::engine_to_app ? sizeof(int32_t) : 0);
  }
};

template <>
struct Codec<Array2F32Map> {
  static void write(BridgeWriter& w, const Array2F32Map& map);
  static Array2F32Map read(BridgeReader& r);
  static size_t size(const Array2F32Map& map, Direction direction) {
    return kCountSize + map.size() * (sizeof(uint64_t) + Codec<Array2F32Handle>::size({}, direction));
  }
};

// A record is its fields in the order `fields` lists them.
template <BridgeRecord T>
void write_record_fields(BridgeWriter& w, const T& record) {
  apply_fields([&w](const auto&... field) { (Codec<std::remove_cvref_t<decltype(field)>>::write(w, field), ...); },
               T::fields(record));
}

template <BridgeRecord T>
T read_record_fields(BridgeReader& r) {
  T record{};
  apply_fields([&r](auto&... field) { ((field = bridge::read<std::remove_cvref_t<decltype(field)>>(r)), ...); },
               T::fields(record));
  return record;
}

template <BridgeRecord T>
size_t record_fields_size(const T& record, Direction direction) {
  return apply_fields(
      [direction](const auto&... field) {
        return (size_t{0} + ... + Codec<std::remove_cvref_t<decltype(field)>>::size(field, direction));
      },
      T::fields(record));
}

template <BridgeRecord T>
struct Codec<T> {
  static void write(BridgeWriter& w, const T& record) { write_record_fields(w, record); }
  static T read(BridgeReader& r) { return read_record_fields<T>(r); }
  static size_t size(const T& record, Direction direction) { return record_fields_size(record, direction); }
};

}  // namespace bridge
