/*
 * Judges by word lists and length limits whether a recognised text looks like a person's name, and
 * scores it. The fallback search tries three kinds in a fixed order, Chinese by surname, dotted,
 * then English, and the first kind that matches sets the text's score. Both surname rules share
 * one preparation step that drops the dots and works on code points. The lexicon is passed in to
 * the rules that need it, and no results are kept between calls.
 */
#include "utils/person_name_rules.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr char32_t kMiddleDot = U'\u00B7';
constexpr char32_t kKatakanaDot = U'\u30FB';
constexpr qsizetype kMaxSurnameLength = 6;
// Points lost per place in the surname list: place 100 costs 8 points, and the lower bound of 20
// is reached at place 1250.
constexpr double kSurnamePositionPenalty = 0.08;

// Qt hands out code points as uint.
using CodePoints = QList<uint>;

// Characters from the CJK extension blocks fall outside this range, so a name containing one fails
// the Chinese and the dotted rules.
bool isCjk(uint c) { return c >= 0x4E00 && c <= 0x9FFF; }
bool isDot(uint c) { return c == kMiddleDot || c == kKatakanaDot; }

CodePoints codePoints(const QString& text) { return text.toUcs4(); }

QString fromCodePoints(const CodePoints& points, qsizetype from, qsizetype count) {
  static_assert(sizeof(uint) == sizeof(char32_t));
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + from), count);
}

bool containsDot(const QString& text) { return text.contains(QChar(kMiddleDot)) || text.contains(QChar(kKatakanaDot)); }

// The characters of a trimmed text without its dots when it has 2 to 15, all CJK, and there are surnames.
std::optional<CodePoints> chineseNameCharacters(const QString& text, const PersonNameLexicon& lexicon) {
  CodePoints characters = codePoints(text.trimmed());
  // Dots go first, so they count neither towards the length limits nor as non-CJK characters.
  characters.removeIf(isDot);
  if (characters.size() < 2 || characters.size() > 15 || lexicon.surnames.isEmpty()) return std::nullopt;
  if (!std::all_of(characters.begin(), characters.end(), isCjk)) return std::nullopt;
  return characters;
}

// Leaves at least one character for the given name: 2 characters allow a surname of 1, 4 allow 3,
// and 9 allow the full 6.
qsizetype longestSurnamePrefix(const CodePoints& characters) {
  return std::max<qsizetype>(1, std::min(kMaxSurnameLength, characters.size() - 1));
}

bool isGivenNameLength(qsizetype length) { return length >= 1 && length <= 10; }

QStringList entries(const QString& text) {
  QStringList list;
  for (const QString& line : text.split(u'\n')) {
    // Trimming also removes the "\r" of Windows line endings and lets an indented "#" line count
    // as a comment.
    const QString entry = line.trimmed();
    if (!entry.isEmpty() && !entry.startsWith(u'#')) list << entry;
  }
  return list;
}

QStringList whitespacePieces(const QString& text) {
  static const QRegularExpression kWhitespace(QStringLiteral("\\s+"));
  return text.split(kWhitespace, Qt::SkipEmptyParts);
}

}  // namespace

PersonNameLexicon PersonNameLexicon::fromTexts(const QString& surnameText, const QString& englishNameText) {
  PersonNameLexicon lexicon;
  lexicon.surnameOrder = entries(surnameText);
  // The set answers whether a surname is listed; the list keeps its place, from which the score is
  // derived.
  lexicon.surnames = QSet<QString>(lexicon.surnameOrder.begin(), lexicon.surnameOrder.end());
  for (const QString& name : entries(englishNameText)) lexicon.englishNames.insert(name.toLower());
  return lexicon;
}

namespace person_name_rules {

// The label must be given in lower case, because it is compared with the lowered text. The value
// is cut from the original text and so keeps its letter case: "Name: Li" with the label "name"
// gives "Li".
std::optional<QString> extractAfterColon(const QString& text, const QString& label) {
  const QString lowered = text.toLower();
  // The full-width colon is tried first; when nothing follows it, the ASCII colon still gets its
  // turn.
  for (const QChar colon : {QChar(u'：'), QChar(u':')}) {
    const QString key = label + colon;
    const qsizetype found = lowered.indexOf(key);
    if (found < 0 || found + key.size() > text.size()) continue;
    const QString value = text.mid(found + key.size()).trimmed();
    if (!value.isEmpty()) return value;
  }
  return std::nullopt;
}

bool isLikelyChineseBySurname(const QString& text, const PersonNameLexicon& lexicon) {
  const std::optional<CodePoints> characters = chineseNameCharacters(text, lexicon);
  if (!characters) return false;
  // Accepts the first listed prefix that leaves 1 to 10 characters. With 15 characters only a
  // surname of 5 or 6 can fit, since a shorter one leaves more than 10.
  for (qsizetype n = longestSurnamePrefix(*characters); n >= 1; --n) {
    if (lexicon.surnames.contains(fromCodePoints(*characters, 0, n)) && isGivenNameLength(characters->size() - n)) return true;
  }
  return false;
}

double scoreChineseNameBySurname(const QString& text, const PersonNameLexicon& lexicon) {
  const std::optional<CodePoints> characters = chineseNameCharacters(text, lexicon);
  if (!characters) return 0;
  // The longest listed surname decides, so a compound surname is ranked by its own place and not
  // by that of its first character.
  qsizetype surnameLength = longestSurnamePrefix(*characters);
  while (surnameLength >= 1 && !lexicon.surnames.contains(fromCodePoints(*characters, 0, surnameLength))) --surnameLength;
  if (surnameLength < 1) return 0;
  const qsizetype givenLength = characters->size() - surnameLength;
  if (!isGivenNameLength(givenLength)) return 0;
  const qsizetype position = lexicon.surnameOrder.indexOf(fromCodePoints(*characters, 0, surnameLength));
  // Place 0 gives 120 and place 500 gives 80. A surname that is in the set but not in the ordered
  // list gets 40.
  const double base = position < 0 ? 40.0 : std::max(20.0, std::min(120.0, 120.0 - kSurnamePositionPenalty * position));
  const double givenBonus = givenLength <= 4 ? 20.0 : 8.0;
  // Looks at the text again because the prepared characters no longer contain dots. Place 500 with
  // two given characters and a dot scores 80 + 20 + 22 = 122.
  const double dotBonus = containsDot(text.trimmed()) ? 22.0 : 0.0;
  return base + givenBonus + dotBonus;
}

bool isLikelyMinorityNameWithDot(const QString& text) {
  QString trimmed = text.trimmed();
  if (!containsDot(trimmed)) return false;
  // With one kind of dot left, a single check and a single split are enough.
  trimmed.replace(QChar(kKatakanaDot), QChar(kMiddleDot));
  const CodePoints characters = codePoints(trimmed);
  if (!std::all_of(characters.begin(), characters.end(), [](uint c) { return isCjk(c) || c == kMiddleDot; })) return false;
  // Leading, trailing and doubled dots give empty parts, which are dropped and not counted.
  const QStringList parts = trimmed.split(QChar(kMiddleDot), Qt::SkipEmptyParts);
  if (parts.size() < 2 || parts.size() > 4) return false;
  qsizetype total = 0;
  for (const QString& part : parts) {
    const qsizetype length = codePoints(part).size();
    if (length < 1 || length > 6) return false;
    total += length;
  }
  // The sum needs its own limit: parts of 6, 6 and 4 each fit, but their 16 characters are too
  // many.
  return total >= 2 && total <= 15;
}

bool isLikelyEnglishByNameList(const QString& text, const PersonNameLexicon& lexicon) {
  // Hyphens and apostrophes are allowed after the first letter: "O'Neil" passes, while "J." fails
  // because of its full stop.
  static const QRegularExpression kNamePiece(QStringLiteral("^[A-Za-z][A-Za-z'-]*$"));
  const QString trimmed = text.trimmed();
  if (trimmed.size() < 2 || trimmed.size() > 60) return false;
  const QStringList pieces = whitespacePieces(trimmed);
  if (pieces.isEmpty() || pieces.size() > 4) return false;
  if (!std::all_of(pieces.begin(), pieces.end(), [](const QString& piece) { return kNamePiece.match(piece).hasMatch(); }))
    return false;
  if (lexicon.englishNames.isEmpty()) return false;
  // One listed piece is enough, so a family name need not be in the list.
  return std::any_of(pieces.begin(), pieces.end(),
                     [&lexicon](const QString& piece) { return lexicon.englishNames.contains(piece.toLower()); });
}

namespace {

// The order matters for a dotted text that begins with a listed surname: it is scored by the
// surname rule, with the dot bonus, and does not reach the dotted rule.
std::optional<double> candidateScore(const QString& trimmed, const PersonNameLexicon& lexicon) {
  if (isLikelyChineseBySurname(trimmed, lexicon)) {
    const double score = scoreChineseNameBySurname(trimmed, lexicon);
    return score > 0 ? std::optional(score) : std::nullopt;
  }
  // The dots count here: five characters and one dot make 6 code points and score 96 + 3.6 = 99.6.
  if (isLikelyMinorityNameWithDot(trimmed)) return 96.0 + 0.6 * static_cast<double>(codePoints(trimmed).size());
  if (isLikelyEnglishByNameList(trimmed, lexicon)) {
    const QStringList pieces = whitespacePieces(trimmed);
    const auto known = std::count_if(pieces.begin(), pieces.end(),
                                     [&lexicon](const QString& piece) { return lexicon.englishNames.contains(piece.toLower()); });
    // Ranges from 60 to 90, as one to four pieces are known at this point.
    return 50.0 + 10.0 * static_cast<double>(known);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PersonNameCandidate> fallbackBestCandidateFromLexicons(const QStringList& texts, const PersonNameLexicon& lexicon) {
  std::optional<PersonNameCandidate> best;
  for (const QString& text : texts) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) continue;
    const std::optional<double> score = candidateScore(trimmed, lexicon);
    // The strict comparison keeps the earlier text when scores are equal.
    if (score && (!best || *score > best->score)) best = PersonNameCandidate{trimmed, *score};
  }
  return best;
}

}  // namespace person_name_rules
