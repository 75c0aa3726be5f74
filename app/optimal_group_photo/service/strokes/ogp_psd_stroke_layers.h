// The layered PSD's retouch layers: the strokes drawn over the document's composite by the bake's own drawing
// (ogpStrokeLayersOverPhoto), so that the PSD's layers flatten to what a bake of the same picture shows. Each
// layer is named by its kind ("仿制图章", "橡皮擦", "模糊"; a later run of the same kind numbered from 2) and
// carries straight RGBA over its rectangle.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <bridge/records/group_photo_edit.h>

#include <expected>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

// `packedComposite`: u32 width and height little-endian, then RGBA. The failure's text when the composite is cut
// short or the working base cannot be read.
APP_EXPORT std::expected<std::vector<bridge::OgpPsdStrokeLayer>, QString> ogpPsdStrokeLayers(
    const QByteArray& packedComposite, const QString& workingBasePath, const std::vector<OgpRetouchStroke>& strokes,
    QSizeF strokeSpace);
