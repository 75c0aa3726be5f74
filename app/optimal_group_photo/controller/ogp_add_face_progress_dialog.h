// The modal progress dialog of adding faces in a region: the shared runner dialog following the run's
// progress, with a cancel button while it runs; it closes itself once the run has ended.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"

class DialogRoute;
class OgpAddFaceProgress;
class RunnerProgressDialog;

class APP_EXPORT OgpAddFaceProgressView : public QWidget {
  Q_OBJECT

 public:
  OgpAddFaceProgressView(std::shared_ptr<OgpAddFaceProgress> progress, std::function<void()> onCancel,
                         std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~OgpAddFaceProgressView() override;

  RunnerProgressDialog* dialog() const { return _dialog; }

  // Opens the view over the window of `context`, not dismissible by a tap outside; nullptr without a context.
  static QPointer<DialogRoute> open(QWidget* context, std::shared_ptr<OgpAddFaceProgress> progress,
                                    std::function<void()> onCancel, std::shared_ptr<AppClock> clock);

 private:
  void _follow();

  std::shared_ptr<OgpAddFaceProgress> _progress;
  std::function<void()> _onCancel;
  std::shared_ptr<AppClock> _clock;
  RunnerProgressDialog* _dialog = nullptr;
  bool _showsCancel = false;
  std::unique_ptr<AppTimer> _closeTimer;
};
