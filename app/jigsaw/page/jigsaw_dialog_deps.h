// What the jigsaw dialog reaches outside the controller, each replaceable in tests: the open panels, the SVG
// template downloads of the selector and preview, the file manager's reveal of an exported file, the info
// bars and the photos' decoding.
#pragma once

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>

#include "utils/file_pickers.h"

class ViewUtil;

struct JigsawDialogDeps {
  FilePickers pickers;
  std::function<QCoro::Task<std::expected<QString, QString>>(QString url)> fetchSvg;
  std::function<QCoro::Task<bool>(QString path)> revealFile;
  ViewUtil* viewUtil = nullptr;  // the size dialog's warnings and the success message
  // The photos' decoding for the tiles and previews; none: off the UI thread at the asked size.
  std::function<QFuture<QImage>(const QString& path, QSize decodeSize)> decodeImage;
};
