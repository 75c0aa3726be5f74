// The colour dialogs of the transparent roster: the toolkit's picker (spectrum, value slider, hex and
// channel inputs; opacity only where asked) set into the app's dialog box with "取消" and "确定".
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"

struct GprRosterColourDialogSpec {
  QString title;
  bool withOpacity = false;
  int maxWidth = 0;
  int maxHeight = 0;
};

// The font colour's dialog "字体颜色" (614 × 560, opaque) and the shadow's "阴影颜色" (650 × 560, with opacity).
APP_EXPORT GprRosterColourDialogSpec gprFontColourDialogSpec();
APP_EXPORT GprRosterColourDialogSpec gprShadowColourDialogSpec();

// The picker's look: the app's dark style with the strong strokes of its inputs made transparent.
APP_EXPORT QString gprColourPickerStyleSheet();

// The colour confirmed with "确定"; none when the dialog was left any other way. Changes inside the picker
// stay in it until then.
APP_EXPORT QCoro::Task<std::optional<QColor>> askGprRosterColour(QWidget* context, QColor current,
                                                                 GprRosterColourDialogSpec spec);
