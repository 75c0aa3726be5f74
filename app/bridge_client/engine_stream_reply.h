// The own reply of a streaming call, as the call's stream sees it.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

// Shared by the task that awaits a streaming call's reply and the call's stream; the reply may come before
// or after the stream's close marker. The stream's end waits for it and throws its failure; a stream its
// caller cancelled drops it; the failure of a stream nobody read to its end goes to the handler, which
// must not throw. Lives on the interface thread.
class EngineStreamReply {
 public:
  using FailureHandler = std::function<void(std::exception_ptr)>;

  explicit EngineStreamReply(std::shared_ptr<const FailureHandler> handler) : _handler(std::move(handler)) {}
  EngineStreamReply(const EngineStreamReply&) = delete;
  EngineStreamReply& operator=(const EngineStreamReply&) = delete;

  // The reply came; `failure` is null for a success.
  void settle(std::exception_ptr failure) {
    _settled = true;
    switch (_reader) {
      case Reader::reading:
      case Reader::waitingAtEnd:
        _failure = std::move(failure);
        wakeEnd();
        return;
      case Reader::gone:
        if (failure) (*_handler)(std::move(failure));
        return;
      case Reader::ended:
      case Reader::cancelled:
        return;
    }
  }

  // The caller gave the stream up: the reply, there already or still to come, is dropped; a stream's end
  // waiting for it ends without an error.
  void cancel() {
    if (_reader == Reader::ended || _reader == Reader::gone) return;
    _reader = Reader::cancelled;
    _failure = nullptr;
    wakeEnd();
  }

  // No stream will read the reply: its failure, there already or still to come, goes to the handler.
  void leaveUnread() {
    if (_reader != Reader::reading && _reader != Reader::waitingAtEnd) return;
    _reader = Reader::gone;
    _waiter = nullptr;  // only reached when the waiting reader's frame went away unresumed
    if (std::exception_ptr failure = std::exchange(_failure, nullptr)) (*_handler)(std::move(failure));
  }

  // Awaited once the close marker was read: resumes when the reply is there, throwing its failure, or when
  // the stream is cancelled.
  class EndAwaiter {
   public:
    explicit EndAwaiter(EngineStreamReply& reply) : _reply(reply) {}
    bool await_ready() const noexcept { return _reply._settled || _reply._reader == Reader::cancelled; }
    void await_suspend(std::coroutine_handle<> reader) noexcept {
      _reply._reader = Reader::waitingAtEnd;
      _reply._waiter = reader;
    }
    void await_resume() {
      if (_reply._reader == Reader::cancelled) return;
      _reply._reader = Reader::ended;
      if (std::exception_ptr failure = std::exchange(_reply._failure, nullptr)) std::rethrow_exception(failure);
    }

   private:
    EngineStreamReply& _reply;
  };
  EndAwaiter end() { return EndAwaiter(*this); }

  // Held by the copies of one stream (and its waiting reader): when the last goes, the reply is left unread.
  class Claim {
   public:
    explicit Claim(std::shared_ptr<EngineStreamReply> reply) : _reply(std::move(reply)) {}
    ~Claim() { _reply->leaveUnread(); }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    EngineStreamReply& reply() const { return *_reply; }

   private:
    std::shared_ptr<EngineStreamReply> _reply;
  };

 private:
  enum class Reader { reading, waitingAtEnd, ended, cancelled, gone };

  void wakeEnd() {
    if (_waiter) std::exchange(_waiter, nullptr).resume();
  }

  std::shared_ptr<const FailureHandler> _handler;
  Reader _reader = Reader::reading;
  bool _settled = false;
  std::exception_ptr _failure;
  std::coroutine_handle<> _waiter;
};
