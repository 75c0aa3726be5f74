// The work area of the face restoration page: "选择一张照片" without a selected photo, a ring until the photo's
// size is known, else the zoom readout, "合适", the compare button (held: the unrestored photo in the same
// place and zoom) and the zoomable view of the restored preview or the photo, under the loading box while a
// preview loads.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

#include "app_export.h"

class FaceRestorationPreview;
class QLabel;
class QStackedWidget;
class ZoomableViewport;

class APP_EXPORT FaceRestorationCompareButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit FaceRestorationCompareButton(QWidget* parent = nullptr);
  bool showsSource() const { return _held; }

 Q_SIGNALS:
  void showSourceChanged(bool showSource);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHeld(bool held);
  bool _held = false;
  bool _hovered = false;
};

class APP_EXPORT FaceRestorationPreviewPanel final : public QWidget {
  Q_OBJECT

 public:
  FaceRestorationPreviewPanel(FaceRestorationPreview& preview, QWidget* parent = nullptr);

  // Shows the state of the preview for the selected photo (none: no photo) and lets the preview schedule.
  void refresh(const std::optional<QString>& selected);

  QLabel* zoomLabel() const { return _zoom; }
  QPushButton* fitButton() const { return _fit; }
  FaceRestorationCompareButton* compareButton() const { return _compare; }
  ZoomableViewport* viewport() const { return _viewport; }
  QWidget* loadingBox() const { return _loadingBox; }
  QWidget* currentState() const;

 private:
  void showContent(const QString& path);

  FaceRestorationPreview& _preview;
  std::optional<QString> _selected;
  QStackedWidget* _states = nullptr;
  QWidget* _none = nullptr;
  QWidget* _ring = nullptr;
  QWidget* _content = nullptr;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  FaceRestorationCompareButton* _compare = nullptr;
  ZoomableViewport* _viewport = nullptr;
  QWidget* _loadingCover = nullptr;  // over the whole view, holding the box in its centre
  QWidget* _loadingBox = nullptr;
  double _zoomScale = 1;
  QString _shownKey;
};
