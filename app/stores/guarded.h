#pragma once
// A value shared between threads (job threads, device-library callbacks, the UI thread), reached
// only through a lock. Several values of one device model share the model's mutex, so one lock
// keeps a model's settings and macro lists consistent with each other.
//
// Rule for callers: never call into a device library (DLLFunctionManager) while holding a store
// lock. The device operations take the model's library lock first and the store lock only for
// short updates, so holding a store lock across a library call could deadlock.

#include <mutex>
#include <utility>

template <class T>
class Guarded {
 public:
  explicit Guarded(std::recursive_mutex& mutex) : mutex_(&mutex), value_() {}
  Guarded(std::recursive_mutex& mutex, T initial) : mutex_(&mutex), value_(std::move(initial)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Holds the lock for as long as the access object lives.
  class Access {
   public:
    Access(std::recursive_mutex& mutex, T& value) : lock_(mutex), value_(&value) {}
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

   private:
    std::unique_lock<std::recursive_mutex> lock_;
    T* value_;
  };

  Access Lock() { return Access(*mutex_, value_); }

  // A copy taken under the lock.
  T Copy() const {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    return value_;
  }

  void Set(T value) {
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    value_ = std::move(value);
  }

  std::recursive_mutex& Mutex() const { return *mutex_; }

 private:
  std::recursive_mutex* mutex_;
  T value_;
};
