// The word-list rules of person-name extraction, each on one recognised text: a name after a label, and
// the scoring of Chinese names by surname, dotted minority names and English names by given name.
// Lengths are UTF-16 code units unless said to be code points; CJK means U+4E00 to U+9FFF.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "app_export.h"

// The two word lists: Chinese surnames (single and compound; earlier entries are more common and score
// higher) and English given names in lower case.
struct APP_EXPORT PersonNameLexicon {
  QSet<QString> surnames;
  QStringList surnameOrder;
  QSet<QString> englishNames;

  // From the texts of the two list files: one entry per line, trimmed; empty lines and "#" comments dropped.
  static PersonNameLexicon fromTexts(const QString& surnameText, const QString& englishNameText);
  bool isEmpty() const { return surnames.isEmpty() && englishNames.isEmpty(); }
};

struct APP_EXPORT PersonNameCandidate {
  QString text;
  double score = 0;
};

namespace person_name_rules {

// The trimmed text after the first "<label>：" (else "<label>:"), the label found case-insensitively; none
// when neither gives a non-empty text.
APP_EXPORT std::optional<QString> extractAfterColon(const QString& text, const QString& label);
APP_EXPORT bool isLikelyChineseBySurname(const QString& text, const PersonNameLexicon& lexicon);
// 0 when the text is no Chinese name by surname; at most 162.
APP_EXPORT double scoreChineseNameBySurname(const QString& text, const PersonNameLexicon& lexicon);
APP_EXPORT bool isLikelyMinorityNameWithDot(const QString& text);
APP_EXPORT bool isLikelyEnglishByNameList(const QString& text, const PersonNameLexicon& lexicon);
// The best-scoring text (the earlier one among equals), or none.
APP_EXPORT std::optional<PersonNameCandidate> fallbackBestCandidateFromLexicons(const QStringList& texts,
                                                                                const PersonNameLexicon& lexicon);

}  // namespace person_name_rules
