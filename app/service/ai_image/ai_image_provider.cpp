#include "service/ai_image/ai_image_provider.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QThreadPool>

#include "service/ai_image/ai_inpaint_remote_config.h"
#include "service/ai_image/providers/openai_chat_provider.h"
#include "service/ai_image/providers/openai_images_edits_provider.h"
#include "utils/app_clock.h"
#include "utils/vexilo_http_overrides.h"

AiImageProvider::~AiImageProvider() = default;

AiImageProviderContext AiImageProviderContext::standard() {
  return {systemAppClock(), AiImageKnownHosts::standard(), &AiInpaintRemoteConfig::instance(),
          QThreadPool::globalInstance(), [] { return VexiloHttpOverrides::createHttpClient(); }};
}

std::unique_ptr<AiImageProvider> createAiImageProvider(AiImageModelPreset preset, AiImageProviderContext context) {
  if (preset == AiImageModelPreset::image2) return std::make_unique<OpenAiImagesEditsProvider>(std::move(context));
  return std::make_unique<OpenAiChatProvider>(std::move(context));
}

std::unique_ptr<AiImageProvider> createAiImageProvider(AiImageModelPreset preset) {
  return createAiImageProvider(preset, AiImageProviderContext::standard());
}

QString buildGptImageEditsPrompt(const QString& userText, int referenceCount) {
  const QString keep = QStringLiteral("除用户明确要求改变的部分外，其余区域、构图、光线、透视与色调保持与原图一致，让修改自然衔接、无明显接缝。");
  const QString request = QStringLiteral("\n用户要求：") + userText.trimmed();
  if (referenceCount <= 0) {
    return QStringLiteral("请按“用户要求”修改画面。") + keep + QStringLiteral("若用户没有要求更换人物，请保持画面中人物仍是同一个人、不要无故换脸。") +
           request;
  }
  QStringList names;
  for (int k = 2; k <= referenceCount + 1; ++k) names.append(QStringLiteral("图") + QString::number(k));
  return QStringLiteral("图1是待编辑的画面，") + names.join(QStringLiteral("、")) +
         QStringLiteral(" 是参考图（其用途以“用户要求”为准）。请按“用户要求”修改图1。") + keep + request;
}
