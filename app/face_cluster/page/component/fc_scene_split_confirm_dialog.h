// The options of a scene split, asked before the engine runs: what the photos are compared by and how
// finely they are split. Every opening starts from the defaults; cancelling gives no options.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "face_cluster/flow/fc_scene_split_options.h"
#include "page/component/common/content_dialog.h"
#include "utils/app_clock.h"

class CustomSlider;
class QPushButton;
class QRadioButton;
class QWidget;

// The sensitivity as shown: two decimals.
APP_EXPORT QString fcFormatSceneSensitivity(double value);
// A typed sensitivity: the trimmed text as a number brought into 0 … 1; none when it is not a number.
APP_EXPORT std::optional<double> fcParseSceneSensitivity(const QString& text);

class APP_EXPORT FcSceneSplitConfirmDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 400;
  static constexpr int kHelpShownMs = 30000;

  // `clock` times the slider's taps.
  explicit FcSceneSplitConfirmDialog(const QString& title, std::shared_ptr<AppClock> clock = systemAppClock(),
                                     QWidget* parent = nullptr);

  // Opens the dialog modally over the window of `context`; the chosen options, or none when cancelled,
  // dismissed or without a context.
  static QCoro::Task<std::optional<FcSceneSplitOptions>> show(QWidget* context, QString title,
                                                              std::shared_ptr<AppClock> clock = systemAppClock());

  const FcSceneSplitOptions& options() const { return _options; }
  QRadioButton* modeButton(FcSceneSplitMode mode) const;
  CustomSlider* slider() const { return _slider; }
  QWidget* helpMark() const { return _helpMark; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* startButton() const { return _start; }
  // The three lines of the help mark's tooltip.
  static QString modeHelpText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QWidget> _buildBody(std::shared_ptr<AppClock> clock);
  std::unique_ptr<QWidget> _buildModeRow();
  void _chooseMode(FcSceneSplitMode mode);
  void _restyleModes();

  FcSceneSplitOptions _options;
  QRadioButton* _modes[3] = {};
  CustomSlider* _slider = nullptr;
  QWidget* _helpMark = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _start = nullptr;
};
