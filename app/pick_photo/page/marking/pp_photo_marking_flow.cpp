/*
 * Passes each choice made on a photo to the page's callbacks, skipping those that are empty. A
 * tick can meet two questions in turn, one in `tick` for the pick's phase and one in `applyCheck`
 * for a removal, and a no to either ends it. The state is read anew for each.
 */
#include "pick_photo/page/marking/pp_photo_marking_flow.h"

#include <QPointer>

#include "pick_photo/data/pp_project.h"
#include "utils/app_clock.h"

PpPhotoMarkingFlow::PpPhotoMarkingFlow(PpMarkingSeams seams, AppClock& clock, QObject* parent)
    : QObject(parent), _seams(std::move(seams)), _clock(clock) {}

// Defined here because the header only declares `AppTimer`, and destroying the timers needs the
// full type.
PpPhotoMarkingFlow::~PpPhotoMarkingFlow() = default;

QCoro::Task<bool> PpPhotoMarkingFlow::_ask(QString title, QString content) {
  // With no dialog to ask, the answer is no, so the guarded step does not happen.
  if (!_seams.confirm) co_return false;
  QCoro::Task<bool> asking = _seams.confirm(std::move(title), std::move(content));
  const bool confirmed = co_await asking;
  co_return confirmed;
}

QCoro::Task<> PpPhotoMarkingFlow::tick(LocalPhoto photo) {
  QPointer<PpPhotoMarkingFlow> self(this);
  const std::int64_t phase = state().pickPhase;
  if (phase == pp_pick_phase::kPicked || phase == pp_pick_phase::kDone) {
    QCoro::Task<bool> asking =
        _ask(QStringLiteral("继续选片"), QStringLiteral("该项目当前已完成选片，是否确定要继续选片？"));
    const bool confirmed = co_await asking;
    // The flow may be destroyed while the dialog is open, so `self` is tested before any member is
    // used again.
    if (!self || !confirmed) co_return;
  }
  QCoro::Task<> checking = applyCheck(std::move(photo));
  co_await checking;
}

QCoro::Task<> PpPhotoMarkingFlow::applyCheck(LocalPhoto photo) {
  QPointer<PpPhotoMarkingFlow> self(this);
  if (photo.status == 1 && state().passMode) {
    QCoro::Task<bool> asking =
        _ask(QStringLiteral("确定不选这张照片了吗？"), QStringLiteral("确定后，该照片将从已选照片中移除"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed) co_return;
    if (_seams.markRemoving) _seams.markRemoving(photo);
    // The page shrinks the cell meanwhile; a page closed before the end keeps the selection.
    _removals.push_back(_clock.singleShot(kRemovalDelayMs, [this, photo] {
      // The lambda has its own copy of the photo, as the coroutine has ended when the timer fires.
      if (_seams.check) _seams.check(photo);
    }));
    co_return;
  }
  if (_seams.check) _seams.check(photo);
}

void PpPhotoMarkingFlow::setStars(const LocalPhoto& photo, int stars) {
  if (_seams.updateStars) _seams.updateStars(photo, stars);
}

void PpPhotoMarkingFlow::setFlag(const LocalPhoto& photo, int flag) {
  if (_seams.updateFlag) _seams.updateFlag(photo, flag);
}
