// One reference of the loading overlay with a percentage and a cancel action. Cancel and close each give the
// reference back once; the overlay keeps the cancel handler after this object is gone, so the handler only
// reaches it while it is alive and open.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app_export.h"

class APP_EXPORT OgpCancellableOverlay {
 public:
  // onCancel runs when the user cancels, after the overlay has closed.
  explicit OgpCancellableOverlay(std::function<void()> onCancel);
  ~OgpCancellableOverlay();
  OgpCancellableOverlay(const OgpCancellableOverlay&) = delete;
  OgpCancellableOverlay& operator=(const OgpCancellableOverlay&) = delete;

  // percent 0 … 100; nothing once closed.
  void setPercent(double percent, const QString& text);
  void close();
  bool isOpen() const { return _state->open; }

 private:
  struct State {
    bool open = true;
  };
  std::shared_ptr<State> _state = std::make_shared<State>();
};
