// A jigsaw controller on doubles: size reads answered from a table (held back on demand), an SVG list and
// SVG texts given by the test, a save dialog that answers with a set path, a PSD folder with a scripted
// engine parse, scripted long-image streams and PSD compositions, recorded info bars and telemetry and a
// manual clock.
#pragma once

#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "answer_gate.h"
#include "bridge_client/engine_exceptions.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "manual_clock.h"
#include "recording_telemetry.h"
#include "widgets_shared/recording_view_util.h"

struct JigsawControllerDoubles {
  QHash<QString, bridge::ImageDimensions> sizes;  // a path missing here fails the read
  AnswerGate sizeGate;
  QJsonObject listEnvelope{{"code", "0000"}, {"data", QJsonArray{}}};
  int listRequests = 0;
  QHash<QString, QString> svgTexts;  // a URL missing here fails the download
  AnswerGate svgGate;
  std::optional<QString> savePath;
  QStringList suggestedNames;
  qint64 saveDialogMs = 0;  // how long the user takes in the save dialog
  AnswerGate saveGate;      // closed: the save dialog stays open until the gate opens
  std::optional<qint64> availableMemory;
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  RecordingViewUtil bars;

  QTemporaryDir psdRoot;
  QString psdFolder = psdRoot.filePath("vexilo_ai/jigsaw/psd");  // created on first use
  bridge::PsdTemplateParseResult psdParse;
  std::optional<QString> failingParse;  // the engine's text when the parse fails
  std::optional<QString> pickedPsd;

  std::vector<bridge::PsdJigsawPhotoItem> psdItems;
  QByteArray psdPng = "psd-png";

  std::optional<JigsawLongExportRequest> longRequest;
  QList<bridge::ClusterProgress> longItems;
  std::optional<QString> longStreamError;  // the job's error the stream ends with
  bool longStreamCancelled = false;
  QList<QPair<QString, double>> progressSeen;  // the text and value after each item
  std::function<void()> afterFirstLongItem;
  QByteArray longJpeg = "long-jpeg";
  int takes = 0;
};

inline JigsawToolDeps jigsawTestDeps(JigsawControllerDoubles& doubles) {
  JigsawToolDeps deps;
  deps.readImageSize = [&doubles](QString path) -> QCoro::Task<bridge::ImageDimensions> {
    co_await doubles.sizeGate.pass();
    if (!doubles.sizes.contains(path)) throw std::runtime_error("unreadable");
    co_return doubles.sizes.value(path);
  };
  deps.fetchSvgTemplateList = [&doubles]() -> QCoro::Task<QJsonObject> {
    ++doubles.listRequests;
    QJsonObject envelope = doubles.listEnvelope;  // QCoro moves from what co_return names
    co_return envelope;
  };
  deps.fetchSvgText = [&doubles](QString url) -> QCoro::Task<std::expected<QString, QString>> {
    co_await doubles.svgGate.pass();
    if (!doubles.svgTexts.contains(url)) co_return std::unexpected(QStringLiteral("not found"));
    co_return doubles.svgTexts.value(url);
  };
  deps.pickSavePath = [&doubles](QString suggested) -> QCoro::Task<std::optional<QString>> {
    doubles.suggestedNames.append(suggested);
    co_await doubles.saveGate.pass();
    doubles.clock->advanceBy(doubles.saveDialogMs);
    std::optional<QString> answer = doubles.savePath;
    co_return answer;
  };
  deps.decodeFullImage = decodeJigsawPhoto;
  deps.availableMemoryBytes = [&doubles] { return doubles.availableMemory; };
  deps.psdStore.templateFolder = [&doubles]() -> QCoro::Task<QString> {
    QDir().mkpath(doubles.psdFolder);
    QString folder = doubles.psdFolder;
    co_return folder;
  };
  deps.psdStore.parsePsd = [&doubles](QString) -> QCoro::Task<bridge::PsdTemplateParseResult> {
    if (doubles.failingParse) throw EngineCallException(doubles.failingParse->toStdString());
    bridge::PsdTemplateParseResult answer = doubles.psdParse;
    co_return answer;
  };
  deps.psdStore.pickPsdFile = [&doubles]() -> QCoro::Task<std::optional<QString>> {
    std::optional<QString> answer = doubles.pickedPsd;
    co_return answer;
  };
  deps.exportPsdPng = [&doubles](QString, std::vector<bridge::PsdJigsawPhotoItem> items, int,
                                 int) -> QCoro::Task<QByteArray> {
    doubles.psdItems = items;
    QByteArray answer = doubles.psdPng;
    co_return answer;
  };
  deps.streamLongJigsaw = [&doubles](JigsawLongExportRequest request, JigsawLongProgress onProgress) -> QCoro::Task<> {
    doubles.longRequest = request;
    for (qsizetype i = 0; i < doubles.longItems.size(); ++i) {
      if (!onProgress(doubles.longItems[i])) {
        doubles.longStreamCancelled = true;
        co_return;
      }
      if (i == 0 && doubles.afterFirstLongItem) doubles.afterFirstLongItem();
    }
    if (doubles.longStreamError) throw std::runtime_error(doubles.longStreamError->toStdString());
  };
  deps.takeLongJigsawResult = [&doubles]() -> QCoro::Task<QByteArray> {
    ++doubles.takes;
    if (doubles.longStreamError) throw std::runtime_error("no long jigsaw export result available");
    QByteArray answer = doubles.longJpeg;
    co_return answer;
  };
  deps.viewUtil = &doubles.bars;
  deps.telemetry = &doubles.telemetry;
  deps.clock = doubles.clock;
  return deps;
}

// A one-colour photo written into the folder, its size known to the size reads.
inline QString jigsawSolidPhoto(const QTemporaryDir& folder, JigsawControllerDoubles& doubles, const QString& name,
                                QColor colour, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = folder.filePath(name + ".png");
  if (!image.save(path)) return {};
  doubles.sizes.insert(path, {uint32_t(size.width()), uint32_t(size.height())});
  return path;
}
