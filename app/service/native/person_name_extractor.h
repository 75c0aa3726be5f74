// Picks one person's name out of the texts recognised on a photo, in three stages of falling confidence:
// a value after a "姓名" or "name" label (level 3), the engine's Chinese person-name recogniser (level 2),
// and the best candidate by the surname and English given-name lists (level 1); level 0 means no name.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

#include "app_export.h"
#include "utils/person_name_rules.h"

struct APP_EXPORT PersonNameResult {
  std::optional<QString> name;
  int level = 0;

  bool operator==(const PersonNameResult&) const = default;
};

class APP_EXPORT PersonNameExtractor {
 public:
  static constexpr char kSurnamesAsset[] = "assets/txt/chinese_surnames.txt";
  static constexpr char kEnglishNamesAsset[] = "assets/txt/english_names.txt";

  // The text of an asset by its relative path, or why it could not be read.
  using AssetReader = std::function<std::expected<QString, QString>(const QString& assetPath)>;
  // Per text, the person name the recogniser found in it, or none; fails with an exception.
  using NameRecogniser = std::function<QCoro::Task<QList<std::optional<QString>>>(QStringList texts)>;

  // The shared extractor: the app's bundled word lists and the engine's recogniser.
  static PersonNameExtractor& instance();
  // The bundled assets, read from the app's resources.
  static std::expected<QString, QString> readBundledAsset(const QString& assetPath);

  PersonNameExtractor(AssetReader readAsset, NameRecogniser recognise);

  // Loads the word lists once; a failed load leaves them empty and is not tried again.
  QCoro::Task<> initialize();
  // `texts` in recognition order.
  QCoro::Task<PersonNameResult> extractPersonName(QStringList texts);

  const PersonNameLexicon& lexicon() const { return _lexicon; }

 private:
  static std::optional<QString> nameAfterLabels(const QStringList& texts);
  QCoro::Task<std::optional<QString>> recognisedName(QStringList texts);

  bool _initialized = false;
  PersonNameLexicon _lexicon;
  AssetReader _readAsset;
  NameRecogniser _recognise;
};
