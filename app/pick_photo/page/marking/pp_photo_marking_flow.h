// What the marking controls of the pick screens do with a photo: a tick after the questions a confirmed pick
// or elimination mode asks, stars and flags at once. Owned by the page, so that the delayed removal of a photo
// ends with the page and not with the control that started it.
#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"

class AppClock;
class AppTimer;

// What the controls read of the pick: mode (0 tick, 1 star), elimination mode, phase.
struct PpMarkingState {
  std::int64_t pickMode = 0;
  bool passMode = false;
  std::int64_t pickPhase = 0;
};

// The pick controller's operations and the page's confirm dialog.
struct PpMarkingSeams {
  std::function<PpMarkingState()> state;
  std::function<void(const LocalPhoto&)> check;                 // toggles the selection and saves it
  std::function<void(const LocalPhoto&, int)> updateStars;
  std::function<void(const LocalPhoto&, int)> updateFlag;
  std::function<void(const LocalPhoto&)> markRemoving;          // sets the removing flag and signals an update
  // Shows the confirm dialog ("再想想" / "确定"); true when confirmed.
  std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
};

class APP_EXPORT PpPhotoMarkingFlow : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kRemovalDelayMs = 200;

  PpPhotoMarkingFlow(PpMarkingSeams seams, AppClock& clock, QObject* parent = nullptr);
  ~PpPhotoMarkingFlow() override;

  PpMarkingState state() const { return _seams.state ? _seams.state() : PpMarkingState{}; }
  // The tick button: in a confirmed or completed pick asks "继续选片" first, then `applyCheck`.
  QCoro::Task<> tick(LocalPhoto photo);
  // Un-ticking in elimination mode asks first and removes the photo after the shrink; else `check` at once.
  QCoro::Task<> applyCheck(LocalPhoto photo);
  void setStars(const LocalPhoto& photo, int stars);
  void setFlag(const LocalPhoto& photo, int flag);

 private:
  QCoro::Task<bool> _ask(QString title, QString content);

  PpMarkingSeams _seams;
  AppClock& _clock;
  std::vector<std::unique_ptr<AppTimer>> _removals;
};
