#include "service/native/person_name_extractor.h"

#include <QDebug>
#include <QFile>

#include <exception>

#include "bridge_client/engine_face_cluster_api.h"

namespace {

constexpr qsizetype kMaxChineseLabelValue = 20;
constexpr qsizetype kMaxEnglishLabelValue = 30;
constexpr qsizetype kMaxRecognisedName = 64;

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[PersonNameExtractor] ") + line; }

// A label value when its trimmed length is 1 to maxLength.
std::optional<QString> labelValue(const QString& text, const QString& label, qsizetype maxLength) {
  const std::optional<QString> value = person_name_rules::extractAfterColon(text, label);
  if (!value) return std::nullopt;
  const QString trimmed = value->trimmed();
  if (trimmed.isEmpty() || trimmed.size() > maxLength) return std::nullopt;
  return trimmed;
}

std::expected<QString, QString> readAssetOrError(const PersonNameExtractor::AssetReader& read, const char* path) {
  return read(QString::fromLatin1(path));
}

}  // namespace

std::expected<QString, QString> PersonNameExtractor::readBundledAsset(const QString& assetPath) {
  QFile file(QStringLiteral(":/") + assetPath);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(assetPath + QStringLiteral(": ") + file.errorString());
  return QString::fromUtf8(file.readAll());
}

PersonNameExtractor& PersonNameExtractor::instance() {
  static PersonNameExtractor extractor(&PersonNameExtractor::readBundledAsset, [](QStringList texts) {
    return EngineApi::chineseNerExtractPersonNames(texts);
  });
  return extractor;
}

PersonNameExtractor::PersonNameExtractor(AssetReader readAsset, NameRecogniser recognise)
    : _readAsset(std::move(readAsset)), _recognise(std::move(recognise)) {}

QCoro::Task<> PersonNameExtractor::initialize() {
  if (_initialized) co_return;
  _initialized = true;
  const auto surnames = readAssetOrError(_readAsset, kSurnamesAsset);
  const auto englishNames = readAssetOrError(_readAsset, kEnglishNamesAsset);
  if (!surnames || !englishNames) {
    log(QStringLiteral("词表加载失败: ") + (surnames ? englishNames.error() : surnames.error()));
    co_return;
  }
  _lexicon = PersonNameLexicon::fromTexts(*surnames, *englishNames);
  log(QStringLiteral("词表加载完成: 中文姓氏=%1, 英文名=%2").arg(_lexicon.surnameOrder.size()).arg(_lexicon.englishNames.size()));
}

std::optional<QString> PersonNameExtractor::nameAfterLabels(const QStringList& texts) {
  for (const QString& text : texts) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) continue;
    if (auto name = labelValue(trimmed, QStringLiteral("姓名"), kMaxChineseLabelValue)) return name;
    if (auto name = labelValue(trimmed, QStringLiteral("name"), kMaxEnglishLabelValue)) return name;
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> PersonNameExtractor::recognisedName(QStringList texts) {
  QList<std::optional<QString>> names;
  try {
    auto recognising = _recognise(texts);
    names = co_await recognising;
  } catch (const std::exception& error) {
    log(QStringLiteral("NER 推理失败: ") + QString::fromUtf8(error.what()));  // the word lists still run
    co_return std::nullopt;
  }
  std::optional<QString> longest;
  qsizetype longestPoints = 0;
  for (const std::optional<QString>& name : names) {
    if (!name) continue;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxRecognisedName) continue;
    const qsizetype points = trimmed.toUcs4().size();
    if (!longest || points > longestPoints) {
      longest = trimmed;
      longestPoints = points;
    }
  }
  co_return longest;
}

QCoro::Task<PersonNameResult> PersonNameExtractor::extractPersonName(QStringList texts) {
  log(QStringLiteral("OCR 共 %1 条:").arg(texts.size()));
  for (qsizetype i = 0; i < texts.size(); ++i) log(QStringLiteral("  [%1] ").arg(i) + texts[i]);
  if (std::optional<QString> labelled = nameAfterLabels(texts)) co_return PersonNameResult{labelled, 3};
  auto recognising = recognisedName(texts);
  if (std::optional<QString> recognised = co_await recognising) co_return PersonNameResult{recognised, 2};
  const std::optional<PersonNameCandidate> candidate = person_name_rules::fallbackBestCandidateFromLexicons(texts, _lexicon);
  if (!candidate || candidate->text.isEmpty()) co_return PersonNameResult{};
  log(QStringLiteral("词表回退命中: %1 (score=%2)").arg(candidate->text).arg(candidate->score));
  co_return PersonNameResult{candidate->text, 1};
}
