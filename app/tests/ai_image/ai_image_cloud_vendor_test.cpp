// The cloud stand-in named the AI image stand-in: its system configuration switches AI repaint on and
// points both presets at the image stand-in, and both clients edit through the vendor it names.
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "ai_image/ai_image_stand_in.h"
#include "ai_image/ai_image_test_bytes.h"
#include "ai_image/ai_image_test_presets.h"
#include "manual_clock.h"
#include "run_until_done.h"
#include "service/ai_image/ai_image_provider.h"
#include "service/ai_image/ai_image_response_parser.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "utils/vexilo_http_overrides.h"
#include "vexilo_test_paths.h"

namespace {

// The origin is taken by value, so it lives in the coroutine's frame across the wait.
QCoro::Task<QByteArray> fetchSystemConfig(QString origin) {
  std::unique_ptr<QNetworkAccessManager> manager = VexiloHttpOverrides::createHttpClient();
  // Declared after the manager, so the reply is destroyed before the manager that made it.
  std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(origin + "/system/config/list"))));
  // A reply that has already finished will not emit the signal again, and waiting for it would
  // then hang.
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  co_return reply->readAll();
}

TEST(AiImageCloudVendorTest, CloudStandInNamesTheImageStandInForBothPresets) {
  AiImageStandIn& images = AiImageStandIn::shared();
  images.reset();
  QMap<QString, QString> configuration;
  {
    PythonStandIn cloud(QString::fromStdString(vexilo::test_path("VEXILO_CLOUD_STAND_IN")),
                        {"--port", "0", "--ai-image-host", images.origin()});
    const QJsonArray entries = QJsonDocument::fromJson(test_support::runUntilDone(fetchSystemConfig(cloud.origin())))
                                   .object()["data"]
                                   .toArray();
    for (const QJsonValue& entry : entries)
      configuration.insert(entry["configKey"].toString(), entry["configValue"].toString());
  }

  AiInpaintRemoteConfig config;
  config.apply(configuration);
  EXPECT_TRUE(config.aiInpaintEnabled());
  // The context points at config, which therefore has to outlive the providers made in the loop.
  const AiImageProviderContext context{std::make_shared<ManualClock>(), AiImageKnownHosts::standard(), &config,
                                       QThreadPool::globalInstance(), [] { return VexiloHttpOverrides::createHttpClient(); }};
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    const AiImageApiVendor vendor = config.defaultVendorFor(preset);
    EXPECT_EQ(vendor.baseUrl, images.origin() + "/v1");
    AiInpaintRequest request;
    request.config = {vendor.baseUrl, "any-key", preset};
    request.patch = ai_image_test::jpegHead(0xC0, 64, 48);
    request.mask = ai_image_test::pngHead(64, 48);
    request.prompt = "x";
    std::unique_ptr<AiImageProvider> provider = createAiImageProvider(preset, context);
    const QByteArray image = test_support::runUntilDone(provider->editRegion(request));
    // The answer must have the size of the patch that was sent, 64 by 48.
    EXPECT_EQ(aiImageDimensionsFromBytes(image), (std::pair{64, 48}));
  }
  // One request for each of the two presets, so neither edit was sent twice.
  EXPECT_EQ(images.requests().size(), 2);
}

}  // namespace
