// One photo of the open inpaint editor: its sizes once measured, the strokes painted on it with those undone,
// and how far its repaired preview reaches; and a decoded repaired preview as the memory cache holds it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "inpaint/data/ip_edit_data.h"

// Points and radius in the photo's display units, as the stroke file holds them.
using IpStroke = IpStrokeData;

struct IpImageEditState {
  std::int64_t imageId = 0;
  QString path{};
  double width = 0;   // display units: pixels over the device pixel ratio at measuring; 0 until measured
  double height = 0;
  int pixelWidth = 0;  // EXIF orientation applied; 0 until measured
  int pixelHeight = 0;
  bool dimensionsLoaded = false;
  std::vector<IpStroke> strokes{};      // committed, in drawing order
  std::vector<IpStroke> redoStrokes{};  // undone, the most recently undone last
  int confirmedStrokeCount = 0;         // leading strokes the repaired preview covers
  bool hasEdits = false;                // a repaired result exists
};

struct IpCachedPreview {
  QImage image{};
  QByteArray rgba{};  // the run's pixels; empty for a preview read from its file
  int width = 0;      // of a run; 0 for a preview read from its file
  int height = 0;

  void dispose() {
    image = QImage();
    rgba.clear();
  }
};
