/*
 * Encodes and decodes strings, stream ports, array handles and handle maps. Strings and maps start
 * with an int32 count, written and read by write_count and read_count; a port travels as decimal
 * text through the string codec. A handle's array is not written into the message: the exchange
 * attached to the writer or reader turns handles into ids and back. The reader must have the
 * direction the message was written with, since a handle takes 12 bytes towards the app and 8
 * towards the engine.
 */
#include "bridge/codec.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "bridge/utf8.h"

namespace bridge {

void check_utf8(std::span<const uint8_t> bytes, size_t message_offset) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const auto fault = find_utf8_fault(text)) {
    throw BridgeReadError(fmt::format("invalid UTF-8 in a string at offset {}", message_offset + fault->index));
  }
}

void write_count(BridgeWriter& w, size_t count) {
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw BridgeWriteError(fmt::format("a list of {} elements does not fit an int32 count", count));
  }
  w.put_value<int32_t>(static_cast<int32_t>(count));
}

size_t read_count(BridgeReader& r) {
  const auto count = r.take_value<int32_t>();
  // A negative count reads as zero, so the next value starts right after these four bytes.
  return count > 0 ? static_cast<size_t>(count) : 0;
}

void Codec<std::string>::write(BridgeWriter& w, const std::string& s) {
  write_count(w, s.size());
  w.put({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

std::string Codec<std::string>::read(BridgeReader& r) {
  const size_t count = read_count(r);
  // Taken before the bytes are consumed, so an error gives the offset in the whole message: a bad
  // byte at index 2 of a string whose bytes start at 4 is reported at 6.
  const size_t offset = r.position();
  auto bytes = r.take(count);
  check_utf8(bytes, offset);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<int64_t> parse_stream_port(std::string_view text) {
  // from_chars accepts a minus but no plus, so the plus is stripped here; the check below then
  // refuses "+-5", which would otherwise parse as -5.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void Codec<StreamPort>::write(BridgeWriter& w, const StreamPort& p) {
  Codec<std::string>::write(w, std::to_string(p.port));
}

size_t Codec<StreamPort>::size(const StreamPort& p, Direction direction) {
  return Codec<std::string>::size(std::to_string(p.port), direction);
}

StreamPort Codec<StreamPort>::read(BridgeReader& r) {
  const std::string text = bridge::read<std::string>(r);
  auto port = parse_stream_port(text);
  if (!port) throw BridgeReadError(fmt::format("invalid stream port text \"{}\"", text));
  return StreamPort{*port};
}

void Codec<Array2F32Handle>::write(BridgeWriter& w, const Array2F32Handle& handle) {
  w.put_value<uint64_t>(w.handles().send(handle));
  if (w.direction() == Direction::engine_to_app) w.put_value<int32_t>(kArray2F32SizeHint);
}

Array2F32Handle Codec<Array2F32Handle>::read(BridgeReader& r) {
  const auto id = r.take_value<uint64_t>();
  if (r.direction() == Direction::engine_to_app) r.take_value<int32_t>();  // the size hint
  return r.handles().receive(id);
}

void Codec<Array2F32Map>::write(BridgeWriter& w, const Array2F32Map& map) {
  write_count(w, map.size());
  for (const auto& [key, handle] : map) {
    w.put_value<uint64_t>(key);
    Codec<Array2F32Handle>::write(w, handle);
  }
}

Array2F32Map Codec<Array2F32Map>::read(BridgeReader& r) {
  const size_t count = read_count(r);
  Array2F32Map map;
  for (size_t i = 0; i < count; ++i) {
    const auto key = r.take_value<uint64_t>();
    map.insert_or_assign(key, bridge::read<Array2F32Handle>(r));
  }
  return map;
}

}  // namespace bridge
