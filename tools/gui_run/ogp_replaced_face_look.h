// What a user sees of a face replaced in a group photo, judged from the screen before and after: the
// replaced face takes the colour of the light it stands in (the donor shot's light is harmonised away), and
// the other people's faces are drawn as they were.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// Where the faces are drawn, in the shots' pixels.
struct OgpReplacedFaceScene {
  QRectF replaced;
  std::vector<QRectF> others;
};

// What is wrong in `after`; none when the replacement looks as it should.
std::optional<QString> ogpReplacedFaceFault(const QImage& before, const QImage& after, const OgpReplacedFaceScene& scene);
// A fault when another face is drawn otherwise than before.
std::optional<QString> ogpOtherFacesChanged(const QImage& before, const QImage& after, const OgpReplacedFaceScene& scene);
// A fault when the middle of the replaced face is drawn much as before (shut eyes left shut).
std::optional<QString> ogpReplacedFaceUnchanged(const QImage& before, const QImage& after, const OgpReplacedFaceScene& scene);
