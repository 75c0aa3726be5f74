// The detail page's keyboard, watched window-wide through an application event filter for as long as the
// object lives. Keys that reach the window while the preview pane holds the focus: the backslash held to
// compare with the unedited photo, Space to switch the defect highlight (select tool, once per press) or
// held to pan (editing tools), the bracket keys for the brush size. Anywhere on the page: the undo and redo
// chords, and Space held to pan outside the select tool. Nothing is taken while a text input has the focus,
// so a prompt field keeps its Space, brackets and Ctrl+Z, nor while keys are disabled, nor while the focus
// is in a dialog or flyout opened over the page.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/page/keys/ogp_detail_key_target.h"

class QKeyEvent;

class APP_EXPORT OgpDetailKeyFilter final : public QObject {
  Q_OBJECT

 public:
  // All three must outlive the filter; it watches the application from construction to destruction.
  OgpDetailKeyFilter(QWidget& page, QWidget& preview, OgpDetailKeyTarget& target);
  ~OgpDetailKeyFilter() override;

  bool compareHeld() const { return _compareHeld; }
  bool spacePanHeld() const { return _spacePanHeld; }
  bool issueToggleBusy() const { return _issueToggleBusy; }
  // The toolbar's compare button; refused while comparing would show nothing.
  void setCompareHeld(bool held);

  // The page's inputs for the current photo changed: a new display file of the same photo ends comparing,
  // another photo ends comparing and panning, and a change of tool ends panning.
  void inputsChanged(std::int64_t photoId, const QString& previewDisplayPath, OgpRetouchTool tool);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Phase { down, repeat, up };

  bool watchesWindowOf(const QObject* watched) const;
  bool handleKey(const QKeyEvent& key, Phase phase);
  bool handleWindowKey(const QKeyEvent& key, Phase phase, const OgpDetailKeyContext& context);
  bool handlePreviewKey(const QKeyEvent& key, Phase phase, const OgpDetailKeyContext& context);
  bool handleBrushSizeKey(const QKeyEvent& key, Phase phase, OgpRetouchTool tool);
  bool handleCompareKey(Phase phase, const OgpDetailKeyContext& context);
  void setSpacePan(bool held);
  void toggleIssueMarkByKeyboard(bool currentlyOn);
  QCoro::Task<> runIssueToggle(bool wanted);
  bool pageHasFocus() const;
  bool previewHasFocus() const;
  void focusMoved(QWidget* now);

  QPointer<QWidget> _page;
  QPointer<QWidget> _preview;
  OgpDetailKeyTarget& _target;
  bool _compareHeld = false;
  bool _spacePanHeld = false;
  bool _issueToggleBusy = false;
  std::optional<std::int64_t> _photoId;
  QString _previewDisplayPath;
  std::optional<OgpRetouchTool> _tool;
};
