// The retouch page's title bar, 42 high: the project's name, the strip by which the window is dragged,
// the count of edited photos, the filled "导出" and the close button.
#pragma once

#include <QString>
#include <QWidget>

#include "app_export.h"
#include "page/component/window/window_chrome.h"

class QAbstractButton;
class QLabel;
class QPushButton;

struct PrTitleBarState {
  int editedCount = 0;
  int photoCount = 0;
  bool exporting = false;
};

class APP_EXPORT PrPageTitleBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 42;
  static constexpr int kExportWidth = 80;
  static constexpr int kExportHeight = 26;

  PrPageTitleBar(const QString& projectName, WindowChrome chrome, QWidget* parent = nullptr);

  void setState(const PrTitleBarState& state);
  // Empty while the project has no photos.
  QString editedCountText() const;
  QPushButton* exportButton() const { return _export; }
  QAbstractButton* closeButton() const { return _close; }

 Q_SIGNALS:
  void exportRequested();
  void closeRequested();

 private:
  QLabel* _edited = nullptr;
  QPushButton* _export = nullptr;
  QAbstractButton* _close = nullptr;
};
