// The visible info bar: a dark rounded card holding the severity icon, the title, the content and a close
// button (its soft shadow comes with the entry that shows and fades it). The close button asks whoever
// shows the bar to close it.
#pragma once

#include <QFrame>
#include <QString>

#include "app_export.h"
#include "utils/view_util.h"

class QLabel;
class QToolButton;

class APP_EXPORT InfoBar : public QFrame {
  Q_OBJECT

 public:
  InfoBar(const QString& title, const QString& content, InfoBarSeverity severity, QWidget* parent = nullptr);

  QString title() const;
  QString content() const;
  InfoBarSeverity severity() const { return _severity; }
  QToolButton* closeButton() const { return _closeButton; }

 Q_SIGNALS:
  void closeRequested();

 private:
  InfoBarSeverity _severity;
  QLabel* _title = nullptr;
  QLabel* _content = nullptr;
  QToolButton* _closeButton = nullptr;
};
