// Awaits the next emission of a signal that may fire many times. The coroutine resumes once, from the event
// loop, however often the signal fires before then; an emission after the waiter is gone (resumed or its
// coroutine destroyed) reaches nothing. A plain signal awaiter resumes from each queued emission it had
// connected for, so a second emission queued before the first was delivered would reach a waiter that its
// resumed coroutine had already destroyed.
#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

template <typename Sender, typename Signal>
class NextEmission {
 public:
  NextEmission(Sender* sender, Signal signal) : _sender(sender), _signal(signal) {}
  NextEmission(NextEmission&&) noexcept = default;  // before the wait begins: nothing is connected yet
  NextEmission& operator=(NextEmission&&) = delete;
  ~NextEmission() {
    if (_waiting) *_waiting = {};
  }

  // A sender that is already gone does not wait.
  bool await_ready() const noexcept { return _sender.isNull(); }

  void await_suspend(std::coroutine_handle<> coroutine) {
    _waiting = std::make_shared<std::coroutine_handle<>>(coroutine);
    QObject::connect(
        _sender.data(), _signal, _sender.data(),
        [waiting = _waiting](auto&&...) {
          if (const std::coroutine_handle<> resumed = std::exchange(*waiting, {})) resumed.resume();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  }

  void await_resume() const noexcept {}

 private:
  QPointer<Sender> _sender;
  Signal _signal;
  std::shared_ptr<std::coroutine_handle<>> _waiting;  // emptied once resumed or abandoned
};

template <typename Sender, typename Signal>
NextEmission<Sender, Signal> nextEmission(Sender* sender, Signal signal) {
  return NextEmission<Sender, Signal>(sender, signal);
}
