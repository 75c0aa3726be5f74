// What the square project cards of several tools share: the sizes of a square cell scaled from the 220 × 220
// design with a 62-high strip, and the strip's "创建于 " line with the creation time.
#pragma once

#include <QDateTime>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "app_export.h"
#include "page/component/project_card/project_card.h"

APP_EXPORT ProjectCardMetrics squareProjectCardMetrics(QSizeF cell);
// The mosaic of the first photos (veiled with "共N张" beyond three), or a faint placeholder without photos.
APP_EXPORT std::unique_ptr<QWidget> squareCardCover(const QStringList& photos, qint64 imageCount, QSizeF size);
// One line, elided to `width`, with the full text as its tooltip.
APP_EXPORT std::unique_ptr<QWidget> createdAtCardDetails(qint64 createdAtMs, const QDateTime& now, double scale,
                                                         double width);
