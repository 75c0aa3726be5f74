// The 50-high header of the pick settings dialogs: the title, a question mark whose tool tip holds the
// dialog's notes, one per line, and at the right end a 50 × 50 close button that closes the dialog holding
// the header.
#pragma once

#include <QStringList>
#include <QWidget>

#include "app_export.h"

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

 private:
  QLabel* _title = nullptr;
  QWidget* _question = nullptr;
  QToolButton* _close = nullptr;
};
