// Gallery scenes of the client selection screens' parts, over sample photos.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

// A grid cell's photo with its information strip at the bottom (size, pixel size and shoot time read).
std::unique_ptr<QWidget> ppPhotoInfoStripScene(const std::function<QImage(QSize)>& samplePhoto);
// The display-options flyout with the square layout, the filled cell and the information strip chosen.
std::unique_ptr<QWidget> ppDisplayFlyoutScene();
// The four pick-phase badges side by side on a card's background.
std::unique_ptr<QWidget> ppPhaseBadgesScene();
// Photo cells with their marking controls: the three tick looks, then stars and flags in star mode.
std::unique_ptr<QWidget> ppMarkingControlsScene(const std::function<QImage(QSize)>& samplePhoto);
// The star filter bar filtering on at least four stars and flag ✗: 3 of 120 photos.
std::unique_ptr<QWidget> ppStarFilterBarScene();
// The pick gallery on the third of six photos in star mode, or comparing three of them.
std::unique_ptr<QWidget> ppPickGalleryScene(const std::function<QImage(QSize)>& samplePhoto, bool comparing);
// The photo remark dialog in its frame: two of four tags chosen and a remark written.
std::unique_ptr<QWidget> ppPhotoRemarkDialogScene(const std::function<QImage(QSize)>& samplePhoto);
// A photo four times with the pick watermark: text and picture marks, each in the nine-grid and tiled.
std::unique_ptr<QWidget> ppWatermarkLayerScene(const std::function<QImage(QSize)>& samplePhoto);
// The slide show paused on its first photo with its controls, or with no photos to play.
std::unique_ptr<QWidget> ppSlideShowScene(const std::function<QImage(QSize)>& samplePhoto, bool withPhotos);
// The pick grid of 24 photos, masonry, with the information strip, tags, ribbons, badges and a tiled text mark.
std::unique_ptr<QWidget> ppPickGridScene(const std::function<QImage(QSize)>& samplePhoto);
