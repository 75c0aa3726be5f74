// The engine's retouch calls as a double: each call recorded, frames answered as set, and openings and
// renderings held back behind gates when a test needs to act while they run.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include <QFile>
#include <QSet>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "answer_gate.h"
#include "portrait_retouch/service/pr_retouch_engine_calls.h"

namespace pr_test {

// The packed frame the engine replies with: width, height, then RGBA rows of one colour.
inline QByteArray packedFrame(std::uint32_t width, std::uint32_t height, std::uint32_t rgba = 0x102030ffu) {
  QByteArray bytes(8 + static_cast<qsizetype>(width) * height * 4, '\0');
  qToLittleEndian(width, bytes.data());
  qToLittleEndian(height, bytes.data() + 4);
  for (qsizetype i = 8; i < bytes.size(); i += 4) qToBigEndian(rgba, bytes.data() + i);
  return bytes;
}

// One full-resolution rendering as the engine was asked for it.
struct PrRecordedRetouch {
  QString input;
  QString output;
  bridge::RetouchValueRun values;
  EngineRetouchCrop crop;
  std::uint32_t maxSize = 0;
  std::uint32_t quality = 0;
};

class PrRecordingRetouchCalls final : public PrRetouchEngineCalls {
 public:
  std::vector<PrRecordedRetouch> retouches;
  QSet<QString> failingInputs;  // renderings of these photos fail with the engine's error
  AnswerGate retouchGate;
  int releaseAllCount = 0;
  QStringList calls;
  QByteArray openFrame = packedFrame(4, 2, 0x000000ffu);
  QByteArray renderFrame = packedFrame(4, 2);
  AnswerGate openGate;
  AnswerGate renderGate;
  // The body notice of each photo (none: empty), the photos it was asked for, and a gate to hold answers back.
  std::map<std::int64_t, QString> bodyNotices;
  std::vector<std::int64_t> bodyNoticeAsks;
  AnswerGate bodyNoticeGate;

  QCoro::Task<QByteArray> initPreviewSession(QString, std::int64_t id, std::uint32_t, bool) override {
    calls << QStringLiteral("open %1").arg(id);
    co_await openGate.pass();
    QByteArray reply = openFrame;  // co_return moves from what it names
    co_return reply;
  }
  QCoro::Task<QByteArray> updatePreview(std::int64_t id, bridge::RetouchValueRun, bool) override {
    calls << QStringLiteral("render %1").arg(id);
    co_await renderGate.pass();
    QByteArray reply = renderFrame;
    co_return reply;
  }
  QCoro::Task<QString> savePreviewThumbnail(std::int64_t id, QString cacheDir, std::uint32_t, QString) override {
    calls << QStringLiteral("thumb %1").arg(id);
    co_return cacheDir + QStringLiteral("/thumb.jpg");
  }
  QCoro::Task<> releasePreviewSession(std::int64_t id) override {
    calls << QStringLiteral("release %1").arg(id);
    co_return;
  }
  QCoro::Task<QString> previewBodyNotice(std::int64_t id) override {
    bodyNoticeAsks.push_back(id);
    co_await bodyNoticeGate.pass();
    const auto found = bodyNotices.find(id);
    QString notice = found == bodyNotices.end() ? QString() : found->second;
    co_return notice;
  }
  QCoro::Task<> releaseAllPreviewSessions() override {
    ++releaseAllCount;
    co_return;
  }
  QCoro::Task<> cleanupDiskCache(QString, std::uint64_t) override { co_return; }
  // Writes the input's path and the size limit into the output, so a test sees which photo landed where.
  QCoro::Task<QString> retouchPortraitImage(QString input, QString out, bridge::RetouchValueRun values,
                                            EngineRetouchCrop crop, std::uint32_t maxSize,
                                            std::uint32_t quality) override {
    retouches.push_back({input, out, values, crop, maxSize, quality});
    calls << QStringLiteral("retouch %1").arg(input);
    co_await retouchGate.pass();
    if (failingInputs.contains(input)) throw std::runtime_error("无法解码图像");
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("无法写入文件");
    file.write(QStringLiteral("%1@%2").arg(input).arg(maxSize).toUtf8());
    QString written = out;
    co_return written;
  }

  QStringList take() { return std::exchange(calls, {}); }
};

}  // namespace pr_test
