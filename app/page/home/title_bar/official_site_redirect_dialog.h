// The remote-picking presentation shown from the title bar and the remote pick dialog: headline, sub-line,
// the looping picture (on the clock given) and a button that sends the user on to the maker's service (its
// web site here). The button shows a busy state and ignores clicks while its action runs.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"

class CloudCarousel;
class QPushButton;

class APP_EXPORT RemotePickCloudTabContent : public QWidget {
  Q_OBJECT

 public:
  RemotePickCloudTabContent(std::function<QCoro::Task<>()> action, QWidget* parent = nullptr,
                            std::shared_ptr<AppClock> clock = systemAppClock());

  QPushButton* openButton() const { return _button; }
  CloudCarousel* carousel() const { return _carousel; }
  bool running() const { return _running; }

 private:
  QCoro::Task<> run();

  std::function<QCoro::Task<>()> _action;
  QPushButton* _button = nullptr;
  CloudCarousel* _carousel = nullptr;
  bool _running = false;
};

// The dialog content: a common dialog at most 800 × 720 without header, dark, bordered, with a close
// button at its top right, around the scrollable presentation.
APP_EXPORT std::unique_ptr<QWidget> makeOfficialSiteRedirectDialog(std::function<QCoro::Task<>()> openSite);
