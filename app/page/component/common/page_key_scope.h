// A page's keyboard shortcuts wherever on the page the focus is: an application event filter offers every
// key press and release that reaches the page's window to a handler, once, before the focused widget sees
// it, while the page is shown and the focus is on it (or nowhere in the window). A field being typed into
// keeps its keys, and a dialog or menu over the page is a window of its own, so it keeps them too.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "app_export.h"

class QKeyEvent;

class APP_EXPORT PageKeyScope final : public QObject {
 public:
  // True when the key was acted on: it then goes no further.
  using Handler = std::function<bool(QKeyEvent& event)>;

  // The page must outlive the scope; it watches the application from construction to destruction.
  PageKeyScope(QWidget& page, Handler handler);
  ~PageKeyScope() override;
  PageKeyScope(const PageKeyScope&) = delete;
  PageKeyScope& operator=(const PageKeyScope&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool takesKeysFor(const QObject* receiver) const;

  QPointer<QWidget> _page;
  Handler _handler;
};
