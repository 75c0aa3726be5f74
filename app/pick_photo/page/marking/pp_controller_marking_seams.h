// The marking controls' and the remark dialog's seams over the pick page's controller: each mark is applied to
// the controller's own photo of the copy the control holds, while both are there.
#pragma once

#include <QPointer>

#include <functional>

#include "app_export.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"
#include "pick_photo/page/remark/photo_remark_dialog.h"

class PickPhotoController;

// `confirm` asks the flow's questions.
APP_EXPORT PpMarkingSeams ppMarkingSeamsOver(PickPhotoController& controller,
                                             std::function<QCoro::Task<bool>(QString, QString)> confirm);
// `showSaved` shows the dialog's success text.
APP_EXPORT PpRemarkSeams ppRemarkSeamsOver(PickPhotoController& controller,
                                           std::function<void(const QString&)> showSaved);
