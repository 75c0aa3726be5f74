// Watches the Space key for the whole application without ever taking the key from anyone: it knows
// whether Space is down right now and calls its handler on every press, repeat and release of it.
#pragma once

#include <QObject>

#include <functional>

#include "app_export.h"

class APP_EXPORT OgpSpaceKeyWatcher : public QObject {
  Q_OBJECT

 public:
  // Installs itself on the application; removed again when it goes.
  explicit OgpSpaceKeyWatcher(std::function<void()> onSpaceKey, QObject* parent = nullptr);
  ~OgpSpaceKeyWatcher() override;

  bool isSpaceDown() const { return _down; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> _onSpaceKey;
  bool _down = false;
};
