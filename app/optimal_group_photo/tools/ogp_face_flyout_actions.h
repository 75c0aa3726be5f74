// What the detail page does with a face: open its flyout, restore its replacement (asking first when AI
// repaints over it would be lost), and the questions and hints those flows show.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"

class OgpProjectDetailController;
class ViewUtil;

// Opens the face's flyout at the anchor (window coordinates of the page's window), over a barrier that
// keeps clicks from reaching other faces. Stops quietly when the page goes while the donors load.
APP_EXPORT QCoro::Task<> ogpOnFaceTap(OgpFaceFlyoutContext context, OgpProjectDetailController& controller,
                                      OgpFaceModel face, QPoint anchor);
// Restores the face's replacement; asks "确认还原" first when AI repaints over the face would be cleared.
// A failure to read what the restore would clear is an error bar on `view`.
APP_EXPORT QCoro::Task<> ogpConfirmRestoreFace(QPointer<QWidget> page, OgpProjectDetailController& controller,
                                               OgpFaceModel face, ViewUtil& view);
// Whether the user lets AI repaint results over the face be cleared ("确认确定").
APP_EXPORT QCoro::Task<bool> ogpConfirmAiInpaintClearForFace(QWidget* page);
APP_EXPORT void ogpShowIdentityEnhanceSliderLockedHint(ViewUtil& view);
// A face flow's failure as the error bar "错误" with its text.
APP_EXPORT void ogpShowFaceFlowError(ViewUtil* view, std::exception_ptr error);
