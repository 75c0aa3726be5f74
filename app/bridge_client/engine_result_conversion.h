// Engine results as the app's Qt types. Each takes a call that is already under way (its arguments were
// sent when the call was made), so wrapping a call never delays or reorders what reaches the engine.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_export.h"

namespace EngineResults {

APP_EXPORT QCoro::Task<QString> asString(QCoro::Task<std::string> reply);
APP_EXPORT QCoro::Task<QStringList> asStringList(QCoro::Task<std::vector<std::string>> reply);
APP_EXPORT QCoro::Task<QByteArray> asByteArray(QCoro::Task<std::vector<uint8_t>> reply);
APP_EXPORT QCoro::Task<QList<QByteArray>> asByteArrays(QCoro::Task<std::vector<std::vector<uint8_t>>> reply);

}  // namespace EngineResults
