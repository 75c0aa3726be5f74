// A jigsaw controller on doubles: size reads answered from a table (held back on demand), an SVG list and
// SVG texts given by the test, a save dialog that answers with a set path, recorded telemetry and a manual
// clock.
#pragma once

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

#include "answer_gate.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "manual_clock.h"
#include "recording_telemetry.h"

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
  std::optional<qint64> availableMemory;
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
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
    doubles.clock->advanceBy(doubles.saveDialogMs);
    std::optional<QString> answer = doubles.savePath;
    co_return answer;
  };
  deps.decodeFullImage = decodeJigsawPhoto;
  deps.availableMemoryBytes = [&doubles] { return doubles.availableMemory; };
  deps.telemetry = &doubles.telemetry;
  deps.clock = doubles.clock;
  return deps;
}
