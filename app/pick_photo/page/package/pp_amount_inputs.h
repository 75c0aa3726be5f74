// The inputs of every price and count field of the package and template screens: a yuan amount (digits with
// at most one point, up to 4 decimals and 10 integer digits, never negative) and a count (up to 8 digits),
// both refusing a keystroke that would leave their rules, and the exact parse of yuan text into cents.
#pragma once

#include <QString>
#include <QValidator>

#include <cstdint>
#include <optional>

#include "app_export.h"

// A validator that lets a text stand or refuses it whole.
class APP_EXPORT PpTextRuleValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  // Whether `text` may stand in the field.
  virtual bool accepts(const QString& text) const = 0;
  State validate(QString& input, int& pos) const final;
};

class APP_EXPORT NonNegativeDecimalTextInputFormatter final : public PpTextRuleValidator {
  Q_OBJECT

 public:
  static constexpr int kMaxIntegerDigits = 10;  // keeps every amount's cents within 64 bits

  explicit NonNegativeDecimalTextInputFormatter(int decimalRange, QObject* parent = nullptr)
      : PpTextRuleValidator(parent), _decimalRange(decimalRange) {}
  bool accepts(const QString& text) const override;
  int decimalRange() const { return _decimalRange; }

 private:
  int _decimalRange;
};

class APP_EXPORT NonNegativeIntTextInputFormatter final : public PpTextRuleValidator {
  Q_OBJECT

 public:
  explicit NonNegativeIntTextInputFormatter(int maxLength, QObject* parent = nullptr)
      : PpTextRuleValidator(parent), _maxLength(maxLength) {}
  bool accepts(const QString& text) const override;

 private:
  int _maxLength;
};

// The yuan input of a price field (4 decimals), owned by `parent` (the field).
APP_EXPORT NonNegativeDecimalTextInputFormatter* ppPriceYuanInputFormatter(QObject* parent);
// The count input of a photo-count field (8 digits), owned by `parent`.
APP_EXPORT NonNegativeIntTextInputFormatter* ppNonNegativeIntInputFormatter(QObject* parent);

// Cents of a yuan text, read as the decimal it is written as: the integer part × 100, the first two
// decimals, and one more cent when the rest is at least half a cent. None for blank text, a sign, an
// exponent or anything but digits with at most one point, and for more integer digits than cents hold.
APP_EXPORT std::optional<std::int64_t> ppParseYuanToCents(const QString& text);
