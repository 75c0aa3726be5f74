// Turns for asynchronous operations that must not overlap: each caller awaits its turn, holds it while it
// runs, and the next waiting caller goes on when the turn is released. Single-threaded; the turns must not
// outlive the object that hands them out.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "utils/shared_completion.h"

class APP_EXPORT AsyncTurns {
 public:
  class APP_EXPORT Turn {
   public:
    Turn(Turn&& other) noexcept;
    Turn& operator=(Turn&&) = delete;
    Turn(const Turn&) = delete;
    ~Turn();

   private:
    friend class AsyncTurns;
    Turn(AsyncTurns* owner, std::shared_ptr<SharedCompletion> done) : _owner(owner), _done(std::move(done)) {}

    AsyncTurns* _owner;
    std::shared_ptr<SharedCompletion> _done;
  };

  // Completes when no other turn is held.
  QCoro::Task<Turn> take();
  bool busy() const { return _current != nullptr; }

 private:
  std::shared_ptr<SharedCompletion> _current;
};
