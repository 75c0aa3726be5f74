// Template art rasterised by librsvg, which honours clip paths, masks and filters; the preview and the
// export share it, so what the preview shows is what exports. The text may come from anywhere: it is parsed
// and serialised again without its DOCTYPE before librsvg sees it, so no entity is expanded, and librsvg
// reads it from memory with no base address, so it loads no outside file.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>

#include "app_export.h"

// The art stretched over width × height (each axis on its own), premultiplied ARGB.
APP_EXPORT std::expected<QImage, QString> rasterizeJigsawSvg(const QString& svgText, int width, int height);
// The art's own size in pixels; the view box when it states none.
APP_EXPORT std::expected<QSizeF, QString> jigsawSvgIntrinsicSize(const QString& svgText);
