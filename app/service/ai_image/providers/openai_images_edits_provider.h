// The images/edits client (preset "image2"): a multipart upload of the patch, the references and the
// optional mask. Up to three attempts, each on a new network client that closes its connection; transient
// transport failures are retried after 3 s and 6 s, alternating to the relay's second host when the base
// URL is on the apiyi relay.
#pragma once

#include <QStringList>

#include "service/ai_image/ai_image_provider.h"

class QHttpMultiPart;

class APP_EXPORT OpenAiImagesEditsProvider final : public AiImageProvider {
 public:
  explicit OpenAiImagesEditsProvider(AiImageProviderContext context);
  QCoro::Task<QByteArray> editRegion(AiInpaintRequest request) override;

  // The failure is worth another attempt.
  static bool isTransientFailure(const QString& text);

 private:
  QStringList endpointCandidates(const QString& baseUrl) const;
  // The image, or the failure's text.
  struct AttemptOutcome {
    std::optional<QByteArray> image;
    QString failure;
  };
  QCoro::Task<AttemptOutcome> attempt(const AiInpaintRequest& request, const QString& url,
                                                          std::optional<AiImageApiProvider> provider);

  AiImageProviderContext _context;
};

// The multipart body: text fields model, prompt, size, quality; then the files.
QHttpMultiPart* buildImagesEditsMultipart(const AiInpaintRequest& request, const QString& size, const QString& quality);
