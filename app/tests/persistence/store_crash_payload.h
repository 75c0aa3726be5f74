// The store content that the crash test's writer puts down at each step: every key carries the step's
// number and the filler's length and letter depend on it, so a mixture of two steps is recognisable.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace store_crash_payload {

inline constexpr int kKeys = 32;

inline QString fillerFor(int sequence) {
  return QString(64 * 1024 * (1 + sequence % 8), QChar(u'a' + sequence % 26));
}

inline QJsonObject valuesFor(int sequence) {
  QJsonObject values{{"seq", sequence}, {"filler", fillerFor(sequence)}};
  for (int k = 0; k < kKeys; ++k) values.insert(QStringLiteral("k%1").arg(k), sequence);
  return values;
}

// The step the content belongs to, or none when it is not wholly one step's content.
inline std::optional<int> sequenceOf(const QJsonObject& values) {
  if (!values.value("seq").isDouble()) return std::nullopt;
  const int sequence = values.value("seq").toInt();
  if (values != valuesFor(sequence)) return std::nullopt;
  return sequence;
}

}  // namespace store_crash_payload
