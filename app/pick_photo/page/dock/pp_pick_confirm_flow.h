// Confirming a pick from the dock: the checks that stop it, the package chooser when packages must be chosen
// first, and the summary question "确认选片" with the count, the chosen packages and the amount due.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "pick_photo/page/dock/pp_pick_dock_view.h"

class PickPhotoController;

// A label in a 76 px column and its value right-aligned; an emphasised value is larger, bold and green.
APP_EXPORT std::unique_ptr<QWidget> ppPickConfirmKvRow(const QString& label, const QString& value,
                                                       bool emphasize = false);
// The body of the summary question for the view.
APP_EXPORT std::unique_ptr<QWidget> ppPickConfirmSummary(const PpPickDockView& view);

// Nothing happens without a pick, in a confirmed phase or when blocked; a pick that needs packages first
// opens the chooser (awaited) and stops; otherwise the summary is asked and "确定" confirms the pick.
APP_EXPORT QCoro::Task<> ppConfirmPickWithSummaryDialog(QWidget* context, PickPhotoController& controller,
                                                        std::function<QCoro::Task<>()> openChooser);
