// The dialogs around the full data reset: the typed confirmation, the progress dialog that runs the reset,
// the restart prompt after a reset, and the restart prompt after a saved performance setting. All are
// modal over the window of `context` and are not closed by a click outside.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "service/app_data_reset_service.h"
#include "utils/app_clock.h"

class AppExit;
class QLineEdit;
class QPushButton;
class RunnerProgressDialog;

// What the confirmation asks the user to type.
inline constexpr char16_t kAppResetConfirmWord[] = u"重置软件";
// True when the text, trimmed at both ends, is exactly the confirmation word.
APP_EXPORT bool appResetCanConfirm(const QString& typed);

// Runs the reset with a progress callback (AppDataResetService::reset in the app).
using AppResetRunner = std::function<QCoro::Task<>(AppDataResetService::Progress)>;

struct AppResetDeps {
  AppResetRunner runReset;
  AppExit* exit = nullptr;  // restarts the app after the reset
  std::shared_ptr<AppClock> clock = systemAppClock();
};

// The confirmation: a warning, a field for the confirmation word, "取消" and "开始重置".
class APP_EXPORT AppResetConfirmView : public QWidget {
  Q_OBJECT

 public:
  explicit AppResetConfirmView(QWidget* parent = nullptr);
  QLineEdit* field() const { return _field; }
  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  QLineEdit* _field = nullptr;
  QPushButton* _confirm = nullptr;
  QPushButton* _cancel = nullptr;
};

// The progress dialog's view: it runs the reset once started and shows its reports; when the reset is
// done it closes itself after 300 ms with the answer true (the restart prompt follows).
class APP_EXPORT AppResetProgressView : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kCloseDelayMs = 300;

  explicit AppResetProgressView(AppResetDeps deps, QWidget* parent = nullptr);
  ~AppResetProgressView() override;

  void start();

  double progress() const { return _progress; }
  const QString& message() const { return _message; }
  bool done() const { return _done; }
  bool failed() const { return _failed; }
  const QString& errorText() const { return _errorText; }
  RunnerProgressDialog* dialog() const { return _dialog; }

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> _runReset();
  void _onReport(double progress, const QString& message);
  void _rebuild();

  AppResetDeps _deps;
  double _progress = 0;
  QString _message;
  bool _done = false;
  bool _failed = false;
  QString _errorText;
  RunnerProgressDialog* _dialog = nullptr;
  std::unique_ptr<AppTimer> _closeTimer;
};

// True only when the user confirmed with "开始重置".
APP_EXPORT QCoro::Task<bool> showAppResetConfirmDialog(QWidget* context);
// Shows the progress dialog, which runs the reset; completes when it has closed, after the restart prompt
// that follows a finished reset. The dialog cannot be closed while the reset runs.
APP_EXPORT QCoro::Task<> showAppResetProgressDialog(QWidget* context, AppResetDeps deps);
// "软件已重置…" with the one button "立即重启".
APP_EXPORT QCoro::Task<> showRestartAfterResetDialog(QWidget* context, AppExit& exit);
// "性能设置已保存…" with "稍后重启" and "立即重启".
APP_EXPORT QCoro::Task<> showRestartRequiredDialog(QWidget* context, AppExit& exit);
