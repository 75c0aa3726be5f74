// The matting tool's debug lines, each tagged "[PortraitMatting]".
#pragma once

#include <QDebug>
#include <QString>

inline void pmLog(const QString& line) { qDebug().noquote() << QStringLiteral("[PortraitMatting]") + line; }
