// Doubles as text in presets and sidecars: the shortest text that reads back to the same double, whole
// numbers with ".0", and "NaN", "Infinity", "-Infinity" for the values that have no decimal form.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_export.h"

APP_EXPORT std::string prDecimalText(double value);
// Any decimal number, exponent form included, and the three texts above; blanks around it are ignored.
// None for anything else.
APP_EXPORT std::optional<double> prParseDecimal(std::string_view text);
APP_EXPORT std::optional<double> prParseDecimal(QStringView text);
// Blanks (spaces, tabs, line ends) taken off both ends.
APP_EXPORT std::string_view prTrimmed(std::string_view text);
// The numbers joined by "," without blanks.
APP_EXPORT std::string prJoinedDecimals(const std::vector<double>& values);
