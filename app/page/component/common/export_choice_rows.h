// The pieces the export dialogs share: a heading in the secondary text colour, a one-line path field that
// cuts its text in the middle, and a labelled row of radio buttons that reports the index chosen.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "app_export.h"

class QRadioButton;

// The quality and size choices of the export dialogs, in the order of their buttons.
inline constexpr int kExportQualities[] = {98, 95, 85, 70};
inline constexpr int kExportSizes[] = {0, 4000, 2000, 1000};
APP_EXPORT QStringList exportQualityLabels();
APP_EXPORT QStringList exportSizeLabels();

APP_EXPORT QLabel* exportHeading(const QString& text, QWidget* parent);

// A one-line label that cuts its text with an ellipsis at whatever width the layout gives it.
class APP_EXPORT ElidedPathLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A heading over one row of radio buttons (wrapping onto further rows when `wrap` is set); a click calls
// `onChosen` with the button's index. The buttons are appended to `buttons`.
APP_EXPORT QWidget* exportChoiceSection(QWidget* parent, const QString& label, const QStringList& choices,
                                        std::function<void(int)> onChosen, std::vector<QRadioButton*>& buttons,
                                        bool wrap = false);
