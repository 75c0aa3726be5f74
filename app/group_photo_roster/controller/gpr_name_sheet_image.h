// The name sheet as a PNG: a search for the sheet's width, height and layout scale so that no two names
// of a row collide and the sheet keeps about the photo's aspect, then the sheet painted white with its
// title, row labels, names and separators. Runs on the UI thread and lets it run between steps.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_name_sheet_layout.h"
#include "group_photo_roster/data/gpr_group_face.h"

using GprExportProgress = std::function<void(double percent, const QString& message)>;
// Bytes the system can still hand out; none when unknown.
using GprAvailableMemory = std::function<std::optional<qint64>()>;

// The encoded sheet.
struct GprNameSheetPng {
  QByteArray bytes;
};

// The layout the search chose.
struct GprNameSheetLayout {
  double layoutW = 0;
  int outHiFixed = 0;
  double scale = 0;
  GprNameSheetFit fit;
};

// The tallest layout scale that fits width × h for the first h from the start height that holds one;
// none when the width cannot hold the names at all.
APP_EXPORT QCoro::Task<std::optional<GprNameSheetLayout>> gprSearchNameSheetScale(const GprNameSheetPlan& plan,
                                                                                double width);
// 2000 wide when that fits, else the first of 4000, 8000, 16000 and 16384 that does, once 16384 is known to.
APP_EXPORT QCoro::Task<std::expected<GprNameSheetLayout, QString>> gprPickNameSheetLayout(const GprNameSheetPlan& plan,
                                                                                         GprExportProgress progress);
// The PNG of the sheet; fails with "无座次数据", "无法排布名单", "PNG 编码失败", or when the raster would
// need more memory than the system has left.
APP_EXPORT QCoro::Task<std::expected<GprNameSheetPng, QString>> gprBuildRosterNameSheetPng(
    int photoHeight, int photoWidth, GprExportProgress progress, std::vector<GprGroupFace> seatedFaces,
    QString projectName, GprAvailableMemory availableMemory);
// The image as PNG bytes, alpha kept; none when the encoder gives nothing.
APP_EXPORT std::optional<QByteArray> gprEncodePng(const QImage& image);
// Fails when a raster of the pixel size would not fit in the memory left.
APP_EXPORT std::optional<QString> gprRasterMemoryProblem(qint64 pixelWidth, qint64 pixelHeight,
                                                        const GprAvailableMemory& availableMemory);
