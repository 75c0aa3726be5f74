#include "controller/mobile_number_rule.h"

#include <QRegularExpression>

#include "service/api/login_service.h"

bool isValidMobileNumber(const QString& number, const QString& prefix) {
  if (prefix != QLatin1String(kDefaultMobileNumPrefix)) return true;
  // ASCII digits only: \d would also take other scripts' digits.
  static const QRegularExpression mainland(
      QStringLiteral("^((13[0-9])|(14[0-9])|(15[0-9])|(16[0-9])|(17[0-9])|(18[0-9])|(19[0-9]))[0-9]{8}$"));
  return mainland.match(number).hasMatch();
}
