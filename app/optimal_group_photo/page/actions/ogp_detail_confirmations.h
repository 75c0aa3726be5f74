// The detail page's questions before it changes photos and faces. Each asks over the page and runs the
// page's action only when the user confirmed and the page is still open; a dismissed question (a click
// outside, "再想想") does nothing.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app_export.h"

class ViewUtil;

// Deletes the photos of a tile: the ids to delete (none: nothing is asked).
APP_EXPORT QCoro::Task<> ogpConfirmDeletePhotos(QPointer<QWidget> page, std::vector<std::int64_t> ids,
                                                std::function<void(std::vector<std::int64_t>)> deleteIds);

struct OgpDeleteFaceCalls {
  bool addingFaces = false;  // a region face-add runs: faces are neither deleted nor restored
  std::function<QCoro::Task<int>()> countDonorUsesOnOtherPhotos;
  std::function<QCoro::Task<>()> deleteFace;
  // After the delete, while the page is open: reload the faces keeping the old ones on screen.
  std::function<void()> afterDelete;
};
APP_EXPORT QCoro::Task<> ogpConfirmDeleteFace(QPointer<QWidget> page, OgpDeleteFaceCalls calls);

// Back to the imported base photo, dropping every edit of the photo.
APP_EXPORT QCoro::Task<> ogpConfirmRestoreAll(QPointer<QWidget> page, std::function<void()> restoreAll);
// Merges the photo's edits into a new working base.
APP_EXPORT QCoro::Task<> ogpConfirmBake(QPointer<QWidget> page, std::function<void()> bake);

struct OgpThumbTapCalls {
  bool aiInpaintRunning = false;
  bool tapWouldChangePreview = false;
  std::function<void()> cancelAiInpaint;
  std::function<void()> handleTap;  // selection or a change of the current photo
};
// A tap on a strip tile; leaving a photo whose AI repaint still runs asks first, and a refusal leaves the
// repaint running and the photo unchanged.
APP_EXPORT QCoro::Task<> ogpOnThumbTap(QPointer<QWidget> page, OgpThumbTapCalls calls);

// The one-click best group needs the faces sorted into persons: false, with a hint, until they are.
APP_EXPORT bool ogpOneClickAllowed(bool projectClustered, ViewUtil& view);
