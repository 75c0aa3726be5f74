// Holds a process-wide object that is never destroyed.
//
// Bridge worker threads may still run when the process exits; objects they use (the job queue, the
// handle table, the logger) must not be torn down under them by static destructors.
#pragma once

#include <new>
#include <utility>

namespace engine {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace engine
