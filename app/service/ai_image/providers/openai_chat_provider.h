// The chat-completions client (every preset but "image2"): one JSON request whose message holds the
// prompt and the images as data URLs; 120 s for the whole exchange and no retry. Its connection lives
// with the provider.
#pragma once

#include <memory>

#include "service/ai_image/ai_image_provider.h"

class QNetworkAccessManager;

class APP_EXPORT OpenAiChatProvider final : public AiImageProvider {
 public:
  explicit OpenAiChatProvider(AiImageProviderContext context);
  ~OpenAiChatProvider() override;
  QCoro::Task<QByteArray> editRegion(AiInpaintRequest request) override;

 private:
  AiImageProviderContext _context;
  std::unique_ptr<QNetworkAccessManager> _client;
};
