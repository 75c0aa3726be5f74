// The 46-high band over the preview: zoom and fit, the face counts and the add-face switch on the left;
// undo and redo, the defect-highlight and face-frame switches (or the brush options of a retouch tool),
// bake, restore and the hold-to-compare button on the right; the photo's name centred over it all. Its
// widgets are made once and shown, hidden and updated from each new state.
#pragma once

#include <QLabel>
#include <QWidget>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar_state.h"

class AddFaceModeToggleButton;
class OgpToolbarButton;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class ToggleSwitch;

class APP_EXPORT OgpOverlayToolbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 46;
  // The widest the brush options take before they scroll.
  static constexpr int kOptionsBarMaxWidth = 480;

  explicit OgpOverlayToolbar(QWidget* parent = nullptr);

  void setState(const OgpOverlayToolbarState& state);
  const OgpOverlayToolbarState& state() const { return _state; }

  // The pieces, for the overlay's tests and screenshots.
  QLabel* titleLabel() const { return _title; }
  QLabel* zoomLabel() const { return _zoom; }
  QLabel* faceCountLabel() const { return _faceCount; }
  QLabel* replacedCountLabel() const { return _replacedCount; }
  QPushButton* fitButton() const { return _fit; }
  AddFaceModeToggleButton* addFaceToggle() const { return _addFace; }
  OgpToolbarButton* undoButton() const { return _undo; }
  OgpToolbarButton* redoButton() const { return _redo; }
  QWidget* historyDivider() const { return _historyDivider; }
  ToggleSwitch* highlightSwitch() const { return _highlightSwitch; }
  OgpToolbarButton* faceBoxToggle() const { return _faceBoxes; }
  OgpToolbarButton* bakeButton() const { return _bake; }
  OgpToolbarButton* restoreButton() const { return _restore; }
  OgpToolbarButton* compareButton() const { return _compare; }

 Q_SIGNALS:
  void fitRequested();
  void addFaceToggled();
  void undoRequested();
  void redoRequested();
  // The switch was flipped to this value.
  void issueHighlightRequested(bool on);
  void faceBoxesToggled();
  void bakeRequested();
  void restoreRequested();
  void compareHoldChanged(bool held);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _buildLeft(QHBoxLayout* row);
  void _buildRight(QHBoxLayout* row);
  void _placeTitle();
  void _showOptionsBar(QWidget* bar);
  void _fitOptionsBar();

  OgpOverlayToolbarState _state;
  QLabel* _title = nullptr;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  QLabel* _faceCount = nullptr;
  QLabel* _replacedCount = nullptr;
  QWidget* _addFaceGap = nullptr;
  AddFaceModeToggleButton* _addFace = nullptr;
  OgpToolbarButton* _undo = nullptr;
  OgpToolbarButton* _redo = nullptr;
  QWidget* _historyDivider = nullptr;
  QWidget* _optionsHost = nullptr;
  QScrollArea* _optionsScroller = nullptr;
  QWidget* _selectControls = nullptr;
  ToggleSwitch* _highlightSwitch = nullptr;
  OgpToolbarButton* _faceBoxes = nullptr;
  QWidget* _bakeGroup = nullptr;
  OgpToolbarButton* _bake = nullptr;
  QWidget* _restoreGroup = nullptr;
  OgpToolbarButton* _restore = nullptr;
  QWidget* _compareGroup = nullptr;
  OgpToolbarButton* _compare = nullptr;
};
