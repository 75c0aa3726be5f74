// What the open roster project asks of the engine outside its operations' own streams: a photo's pixel
// size and the stop of every running face task. A test gives a double.
#pragma once

#include <QString>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class EngineApiClient;

class APP_EXPORT GprDetailEngine {
 public:
  virtual ~GprDetailEngine();
  // Read from the file's header, without decoding.
  virtual QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) = 0;
  // Every face task of the engine, whichever tool started it.
  virtual QCoro::Task<> cancelAllFaceTasks() = 0;
};

// The engine through the bridge client.
class APP_EXPORT GprDetailEngineClient final : public GprDetailEngine {
 public:
  explicit GprDetailEngineClient(EngineApiClient& client) : _client(&client) {}
  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override;
  QCoro::Task<> cancelAllFaceTasks() override;

 private:
  EngineApiClient* _client;
};
