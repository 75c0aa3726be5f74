// What the jigsaw dialog reaches outside the controller, each replaceable in tests: the open panels, the SVG
// template downloads of the selector and preview, and the file manager's reveal of an exported file.
#pragma once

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
};
