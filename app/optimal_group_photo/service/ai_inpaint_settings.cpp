/*
 * Converts the two repaint settings between enum values and their stored texts, and derives
 * request texts, labels and pixel sizes from the same values. Loading has no parser of its own: it
 * compares the stored text with what the text function returns for each listed value, so reading
 * and writing share one spelling. Nothing is cached, and each load or save goes to the app
 * storage.
 */
#include "optimal_group_photo/service/ai_inpaint_settings.h"

#include <QJsonValue>

#include <array>

#include "data/app_storage.h"
#include "utils/app_key_value_store.h"

namespace {

// The first entry is the fallback for missing or unknown texts. A value left out of this list
// could be saved but would read back as the fallback.
constexpr std::array<AiInpaintGptQuality, 4> kAiGptQualities{AiInpaintGptQuality::autoQuality,
                                                             AiInpaintGptQuality::low, AiInpaintGptQuality::medium,
                                                             AiInpaintGptQuality::high};
constexpr std::array<AiInpaintOutputTier, 3> kAiOutputTiers{AiInpaintOutputTier::k1, AiInpaintOutputTier::k2,
                                                            AiInpaintOutputTier::k4};

// The comparison is exact and case-sensitive: "high" is found, while "High" matches nothing and
// gives the first value.
template <class Value, std::size_t N, class TextOf>
Value aiSettingFromText(const std::optional<QString>& stored, const std::array<Value, N>& values, TextOf textOf) {
  if (stored) {
    for (Value value : values) {
      if (textOf(value) == *stored) return value;
    }
  }
  return values.front();
}

}  // namespace

// The text serves as the stored form, the request text and the end of the debug name, so a new
// spelling changes all three and makes settings saved earlier read as auto.
QString aiInpaintGptQualityText(AiInpaintGptQuality quality) {
  switch (quality) {
    case AiInpaintGptQuality::low:
      return QStringLiteral("low");
    case AiInpaintGptQuality::medium:
      return QStringLiteral("medium");
    case AiInpaintGptQuality::high:
      return QStringLiteral("high");
    // Leaves the switch for the return below, which also gives the function a result for a number
    // outside the enumerators.
    case AiInpaintGptQuality::autoQuality:
      break;
  }
  return QStringLiteral("auto");
}

QString aiInpaintOutputTierText(AiInpaintOutputTier tier) {
  switch (tier) {
    case AiInpaintOutputTier::k2:
      return QStringLiteral("k2");
    case AiInpaintOutputTier::k4:
      return QStringLiteral("k4");
    case AiInpaintOutputTier::k1:
      break;
  }
  return QStringLiteral("k1");
}

AiInpaintGptQuality loadAiInpaintGptQuality() {
  return aiSettingFromText(appStorage().readString(QString::fromLatin1(kAiInpaintGptQualityKey)), kAiGptQualities,
                           aiInpaintGptQualityText);
}

void saveAiInpaintGptQuality(AiInpaintGptQuality quality) {
  appStorage().write(QString::fromLatin1(kAiInpaintGptQualityKey), aiInpaintGptQualityText(quality));
}

AiInpaintOutputTier loadAiInpaintOutputTier() {
  return aiSettingFromText(appStorage().readString(QString::fromLatin1(kAiInpaintOutputTierKey)), kAiOutputTiers,
                           aiInpaintOutputTierText);
}

void saveAiInpaintOutputTier(AiInpaintOutputTier tier) {
  appStorage().write(QString::fromLatin1(kAiInpaintOutputTierKey), aiInpaintOutputTierText(tier));
}

std::optional<QString> aiInpaintGptQualityRequestText(AiInpaintGptQuality quality) {
  // Auto is expressed by sending no quality, not by the text "auto".
  if (quality == AiInpaintGptQuality::autoQuality) return std::nullopt;
  return aiInpaintGptQualityText(quality);
}

QString aiInpaintGptQualityLabel(AiInpaintGptQuality quality) {
  switch (quality) {
    case AiInpaintGptQuality::high:
      return QStringLiteral("高");
    case AiInpaintGptQuality::medium:
      return QStringLiteral("中");
    case AiInpaintGptQuality::low:
      return QStringLiteral("低");
    case AiInpaintGptQuality::autoQuality:
      break;
  }
  return QStringLiteral("自动");
}

QString aiInpaintOutputTierLabel(AiInpaintOutputTier tier) {
  // Drops the leading letter and appends the capital: "k2" becomes "2", then "2K". This relies on
  // the tier texts being one letter followed by the number.
  return aiInpaintOutputTierText(tier).mid(1) + u'K';
}

int aiInpaintOutputTierLongSide(AiInpaintOutputTier tier) {
  switch (tier) {
    case AiInpaintOutputTier::k2:
      return 2048;
    case AiInpaintOutputTier::k4:
      // Not twice the k2 side, so the value cannot be computed from the tier number.
      return 3840;
    case AiInpaintOutputTier::k1:
      break;
  }
  return 1024;
}

// Ends in the stored text, not the enumerator's name: autoQuality gives
// "AiInpaintGptQuality.auto".
QString aiInpaintGptQualityDebugName(AiInpaintGptQuality quality) {
  return QStringLiteral("AiInpaintGptQuality.") + aiInpaintGptQualityText(quality);
}

QString aiInpaintOutputTierDebugName(AiInpaintOutputTier tier) {
  return QStringLiteral("AiInpaintOutputTier.") + aiInpaintOutputTierText(tier);
}
