/*
 * Walks the protobuf fields at the start of an ONNX file until it meets the producer name, without
 * parsing the model. HeadReader moves a cursor over the bytes; the loop reads a key, then steps
 * over the value or returns it. Malformed or truncated input ends the walk with no name.
 */
#include "service/ai_model/onnx_producer_name.h"

#include <QFile>

#include <cstdint>

namespace {

// Fields of the model record that come before the graph: ir_version (1), producer_name (2) and the
// shorter texts and numbers (3 to 6). Serialisers write fields in number order, so the producer name, when
// there is one, lies within the first few hundred bytes.
constexpr std::uint64_t kProducerNameField = 2;
// Reaching this field ends the search, so the large graph is never stepped into.
constexpr std::uint64_t kGraphField = 7;
// A name that does not end within these bytes counts as absent.
constexpr qint64 kHeadBytes = 4096;

enum class WireType : std::uint64_t { varint = 0, fixed64 = 1, lengthDelimited = 2, fixed32 = 5 };

class HeadReader {
 public:
  explicit HeadReader(QByteArrayView bytes) : _bytes(bytes) {}

  // Seven bits per byte, lowest group first, with the high bit meaning that more follow: AC 02
  // gives 44 + (2 << 7) = 300. At most ten bytes are read, which keeps the shift below 64; running
  // out of bytes gives none.
  std::optional<std::uint64_t> varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && _at < _bytes.size(); shift += 7) {
      const auto byte = static_cast<std::uint8_t>(_bytes[_at++]);
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  std::optional<QByteArrayView> take(std::uint64_t length) {
    // Compared as unsigned before any cast, because a huge length from the file could turn
    // negative as qsizetype and pass.
    if (length > static_cast<std::uint64_t>(_bytes.size() - _at)) return std::nullopt;
    const QByteArrayView taken = _bytes.sliced(_at, static_cast<qsizetype>(length));
    _at += static_cast<qsizetype>(length);
    return taken;
  }
  bool skip(std::uint64_t length) { return take(length).has_value(); }

 private:
  QByteArrayView _bytes;
  qsizetype _at = 0;
};

}  // namespace

std::optional<QString> onnxProducerNameInHead(QByteArrayView head) {
  HeadReader reader(head);
  for (;;) {
    const std::optional<std::uint64_t> key = reader.varint();
    if (!key) return std::nullopt;
    // The low three bits hold the wire type and the rest the field number: key 0x12 is field 2,
    // length-delimited.
    const std::uint64_t field = *key >> 3;
    if (field == 0 || field >= kGraphField) return std::nullopt;
    switch (static_cast<WireType>(*key & 7)) {
      case WireType::varint:
        if (!reader.varint()) return std::nullopt;
        break;
      case WireType::fixed64:
        if (!reader.skip(8)) return std::nullopt;
        break;
      case WireType::fixed32:
        if (!reader.skip(4)) return std::nullopt;
        break;
      case WireType::lengthDelimited: {
        const std::optional<std::uint64_t> length = reader.varint();
        if (!length) return std::nullopt;
        const std::optional<QByteArrayView> value = reader.take(*length);
        if (!value) return std::nullopt;
        if (field == kProducerNameField) return QString::fromUtf8(*value);
        break;
      }
      default:
        return std::nullopt;
    }
  }
}

std::optional<QString> onnxProducerNameOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return onnxProducerNameInHead(file.read(kHeadBytes));
}

bool isContractStandInModelFile(const QString& path) {
  // A file without a readable name gives an empty optional, which never equals the text, so the
  // answer is false.
  return onnxProducerNameOfFile(path) == QLatin1StringView(kContractStandInProducer);
}
