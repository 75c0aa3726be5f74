/*
 * Awaits an engine reply and copies it into the matching Qt type. The task is taken by value, so
 * it lives in the coroutine's frame until the reply is there, and an exception from it passes
 * through to whoever awaits the wrapper.
 */
#include "bridge_client/engine_result_conversion.h"

namespace EngineResults {
namespace {

QByteArray toByteArray(const std::vector<uint8_t>& bytes) {
  // Makes a deep copy, so the result stays valid after the vector is gone.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QCoro::Task<QString> asString(QCoro::Task<std::string> reply) {
  const std::string text = co_await reply;
  // Reads the text as UTF-8.
  co_return QString::fromStdString(text);
}

QCoro::Task<QStringList> asStringList(QCoro::Task<std::vector<std::string>> reply) {
  const std::vector<std::string> texts = co_await reply;
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const auto& text : texts) list.append(QString::fromStdString(text));
  co_return list;
}

QCoro::Task<QByteArray> asByteArray(QCoro::Task<std::vector<uint8_t>> reply) {
  const std::vector<uint8_t> bytes = co_await reply;
  co_return toByteArray(bytes);
}

QCoro::Task<QList<QByteArray>> asByteArrays(QCoro::Task<std::vector<std::vector<uint8_t>>> reply) {
  const std::vector<std::vector<uint8_t>> blocks = co_await reply;
  QList<QByteArray> list;
  list.reserve(static_cast<qsizetype>(blocks.size()));
  for (const auto& block : blocks) list.append(toByteArray(block));
  co_return list;
}

}  // namespace EngineResults
