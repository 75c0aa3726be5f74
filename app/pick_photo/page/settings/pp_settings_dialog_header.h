// The 50-high header of the pick settings dialogs: the title, a question mark whose tool tip holds the
// dialog's notes, one per line (none without notes), and at the right end a 50 × 50 close button that closes
// the dialog holding the header, after any widgets added before it.
#pragma once

#include <QStringList>
#include <QWidget>

#include "app_export.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

class APP_EXPORT PpSettingsDialogHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 50;

  PpSettingsDialogHeader(const QString& title, const QStringList& notes, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return _title; }
  QWidget* questionMark() const { return _question; }
  QToolButton* closeButton() const { return _close; }
  // Places `widget` at the right end, before the close button.
  void addBeforeClose(QWidget* widget);

 private:
  QLabel* _title = nullptr;
  QWidget* _question = nullptr;
  QToolButton* _close = nullptr;
  QHBoxLayout* _row = nullptr;
};
