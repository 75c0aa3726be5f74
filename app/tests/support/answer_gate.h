// An answer a test holds back: a coroutine that awaits pass() on a closed gate waits until the test opens it.
#pragma once

#include <coroutine>
#include <cstddef>
#include <utility>
#include <vector>

// Holds its awaiters back while closed; opening resumes every held one in arrival order.
class AnswerGate {
 public:
  void close() { _open = false; }
  void open() {
    _open = true;
    const std::vector<std::coroutine_handle<>> held = std::move(_held);
    _held.clear();
    for (const std::coroutine_handle<> request : held) request.resume();
  }
  // Resumes the first held awaiter alone; the gate stays closed for the others and for new ones.
  void releaseFirst() {
    if (_held.empty()) return;
    const std::coroutine_handle<> first = _held.front();
    _held.erase(_held.begin());
    first.resume();
  }
  std::size_t heldCount() const { return _held.size(); }

  auto pass() {
    struct Awaiter {
      AnswerGate& gate;
      bool await_ready() const noexcept { return gate._open; }
      void await_suspend(std::coroutine_handle<> request) { gate._held.push_back(request); }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

 private:
  bool _open = true;
  std::vector<std::coroutine_handle<>> _held;
};
