// Downloads of SVG template files. The address comes from the cloud list, so it is outside input: only
// http and https, a 30-second limit, at most 8 MiB of body, decoded as strict UTF-8. The client carries the
// app's plain-client settings and no extra headers; the status is not looked at.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <expected>

#include "app_export.h"

inline constexpr int kJigsawSvgFetchTimeoutMs = 30'000;
inline constexpr qint64 kJigsawSvgMaxBytes = 8 * 1024 * 1024;

// The address when it is an absolute http or https URL with a host; else why not.
APP_EXPORT std::expected<QUrl, QString> jigsawSvgAddress(const QString& url);
// The body as text; malformed UTF-8 is an error.
APP_EXPORT std::expected<QString, QString> decodeStrictUtf8(const QByteArray& bytes);
APP_EXPORT QCoro::Task<std::expected<QString, QString>> fetchJigsawSvgText(QString url,
                                                                           qint64 maxBytes = kJigsawSvgMaxBytes,
                                                                           int timeoutMs = kJigsawSvgFetchTimeoutMs);
