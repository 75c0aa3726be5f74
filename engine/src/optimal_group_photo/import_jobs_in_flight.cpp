/*
 * Counts jobs under one mutex; the end that brings the count to zero wakes every waiter, and
 * waiting at zero returns at once.
 */
#include "optimal_group_photo/import_jobs_in_flight.h"

namespace engine {

void ImportJobsInFlight::begin() {
  const std::lock_guard lock(mutex_);
  ++count_;
}

void ImportJobsInFlight::end() {
  const std::lock_guard lock(mutex_);
  if (--count_ == 0) none_.notify_all();
}

void ImportJobsInFlight::wait_until_none() {
  std::unique_lock lock(mutex_);
  none_.wait(lock, [this] { return count_ == 0; });
}

}  // namespace engine
