// What decides which rasters the preview decodes: the photo, its work base and display file, the in-memory
// fused preview, the epoch of the preview file, the tool and the committed strokes.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

// Compared by identity: a new list is a new object.
using OgpStrokeList = std::shared_ptr<const std::vector<OgpRetouchStroke>>;

struct APP_EXPORT OgpPreviewDecodeInputs {
  std::int64_t imageId = 0;
  QString imagePath;     // the photo's own file
  QString workBasePath;  // the baked image when there is one, else the photo's file
  int logicalWidth = 800;
  int logicalHeight = 600;
  QString displayPath;   // the fused preview file, else the baked image, else the photo's file
  std::optional<QByteArray> previewPacked;  // the controller's fused preview in memory
  std::int64_t previewEpoch = 0;
  OgpRetouchTool tool = OgpRetouchTool::select;
  OgpStrokeList strokes;

  QSizeF contentSize() const;
  // Tool and strokes aside, the inputs of the memory decode.
  bool previewInputsDiffer(const OgpPreviewDecodeInputs& other) const;
  bool retouchInputsDiffer(const OgpPreviewDecodeInputs& other) const;
};

// The same buffer object, not the same bytes.
APP_EXPORT bool ogpSameBuffer(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b);
// A brush tool is active or committed strokes exist.
APP_EXPORT bool ogpNeedRetouchComposite(const OgpPreviewDecodeInputs& inputs);
// The eraser is active or some committed stroke is an eraser stroke.
APP_EXPORT bool ogpNeedsOriginalRaster(const OgpPreviewDecodeInputs& inputs);
// A fused preview exists in memory or on disk (a file test).
APP_EXPORT bool ogpHasFusionPreview(const OgpPreviewDecodeInputs& inputs);
