// The progress dialog of long jobs: a progress ring with the runner figure in it, a message under it and
// the standard button rows (cancel, disabled cancel while a cancel is under way, dismiss when done). The
// loading overlay shows one; the tools' own progress dialogs use it as their body.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"

class ProgressRing;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

// The ring with the runner figure at its centre (a still image; an empty box when it is missing).
class APP_EXPORT RunnerProgressIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit RunnerProgressIndicator(std::optional<double> progress, int ringSize = 90, int animationSize = 70,
                                   qreal strokeWidth = 5, QWidget* parent = nullptr);
  // Fraction 0 … 1 (clamped), none for an endless ring.
  void setProgress(std::optional<double> progress);
  ProgressRing* ring() const { return _ring; }

 private:
  ProgressRing* _ring = nullptr;
};

struct RunnerProgressDialogOptions {
  std::optional<double> progress;  // 0 … 1; none: endless ring
  QString message;                 // empty hides the line
  bool showProgress = true;
  int indicatorSize = 90;
  int animationSize = 70;
  qreal strokeWidth = 5;
  int maxWidth = 220;
};

class APP_EXPORT RunnerProgressDialog : public QFrame {
  Q_OBJECT

 public:
  explicit RunnerProgressDialog(RunnerProgressDialogOptions options,
                                std::vector<std::unique_ptr<QWidget>> actions = {}, QWidget* parent = nullptr);

  void setProgress(std::optional<double> progress);
  void setMessage(const QString& message);
  // Replaces the action rows.
  void setActions(std::vector<std::unique_ptr<QWidget>> actions);

  RunnerProgressIndicator* indicator() const { return _indicator; }  // nullptr when showProgress is false
  QLabel* messageLabel() const { return _message; }
  QWidget* actionArea() const { return _actions; }

  // The standard rows: one 200 × 40 button centred in a full-width row.
  static std::unique_ptr<QWidget> cancelButton(std::function<void()> onCancel);
  static std::unique_ptr<QWidget> disabledCancelButton();
  static std::unique_ptr<QWidget> dismissButton(std::function<void()> onDismiss,
                                                const QString& label = QStringLiteral("好的"));

 private:
  RunnerProgressIndicator* _indicator = nullptr;
  QLabel* _message = nullptr;
  QWidget* _actions = nullptr;
  QVBoxLayout* _actionsLayout = nullptr;
};
