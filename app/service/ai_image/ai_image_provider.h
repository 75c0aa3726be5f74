// The client side of an AI image edit: the request, the provider interface with its one operation, and the
// choice of client by preset (images/edits for "image2", chat completions for every other preset).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "service/ai_image/ai_image_api_config.h"
#include "service/ai_image/ai_image_api_provider.h"

class AppClock;
class AiInpaintRemoteConfig;
class QNetworkAccessManager;
class QThreadPool;

struct AiInpaintReferenceInput {
  QByteArray bytes;  // JPEG, already size-tested by the caller
  QString mimeType = QStringLiteral("image/jpeg");
};

struct AiInpaintRequest {
  AiImageApiConfig config;
  QByteArray patch;  // JPEG of the region to edit
  QString patchMimeType = QStringLiteral("image/jpeg");
  QByteArray mask;  // PNG: white = edit, black = keep
  QString prompt;   // the complete instruction
  bool useMask = false;
  QList<AiInpaintReferenceInput> references;
  std::optional<QString> size;
  std::optional<QString> quality;
  std::optional<QString> imageSize;
  std::optional<QString> aspectRatio;
};

// What a provider works with; the app's defaults in production, stand-ins in tests.
struct APP_EXPORT AiImageProviderContext {
  std::shared_ptr<AppClock> clock;
  AiImageKnownHosts hosts;
  const AiInpaintRemoteConfig* remoteConfig = nullptr;
  QThreadPool* encodingPool = nullptr;
  std::function<std::unique_ptr<QNetworkAccessManager>()> createHttpClient;

  // The system clock, the known hosts, the process's remote configuration, the global thread pool and
  // direct HTTP clients.
  static AiImageProviderContext standard();
};

class APP_EXPORT AiImageProvider {
 public:
  virtual ~AiImageProvider();
  // The edited image (never empty). Throws AiImageApiException with the finished user text; the chat
  // client lets a malformed Base64 answer through as AiImageBase64Error.
  virtual QCoro::Task<QByteArray> editRegion(AiInpaintRequest request) = 0;
};

APP_EXPORT std::unique_ptr<AiImageProvider> createAiImageProvider(AiImageModelPreset preset,
                                                                  AiImageProviderContext context);
APP_EXPORT std::unique_ptr<AiImageProvider> createAiImageProvider(AiImageModelPreset preset);

// The instruction that wraps the user's text for the images/edits model, naming the references "图2"...
APP_EXPORT QString buildGptImageEditsPrompt(const QString& userText, int referenceCount);
