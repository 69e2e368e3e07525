// Locks, wait conditions and the spin pause of the parallel search.
//
// Lock is a plain non-recursive mutex; WaitCondition is a condition variable
// that idle threads sleep on (the pool's between searches, and one per
// thread while it waits for work during a search). SpinLock guards the
// split points and their booking, whose critical sections last a few
// hundred nanoseconds: a thread that finds it taken spins rather than
// sleeping in the kernel, whose wake-up would cost more than the wait. All
// three satisfy the standard BasicLockable shapes, so std::lock_guard works
// with them. The free functions are the names the thread code uses.
#ifndef TARNWICK_LOCK_H
#define TARNWICK_LOCK_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void lock() { m.lock(); }
  void unlock() { m.unlock(); }
  bool try_lock() { return m.try_lock(); }

 private:
  friend class WaitCondition;
  std::mutex m;
};

class WaitCondition {
 public:
  WaitCondition() = default;
  WaitCondition(const WaitCondition&) = delete;
  WaitCondition& operator=(const WaitCondition&) = delete;

  // Sleeps until woken; l must be held by the caller and is held again on return.
  void wait(Lock& l) {
    std::unique_lock<std::mutex> held(l.m, std::adopt_lock);
    c.wait(held);
    held.release();
  }
  // The same, but wakes after ms milliseconds at the latest.
  void wait_for_ms(Lock& l, int ms) {
    std::unique_lock<std::mutex> held(l.m, std::adopt_lock);
    c.wait_for(held, std::chrono::milliseconds(ms));
    held.release();
  }
  void broadcast() { c.notify_all(); }
  void signal() { c.notify_one(); }

 private:
  std::condition_variable c;
};

// Tells the processor that the thread spins on a flag: it saves power and
// leaves the core's resources to its sibling hyperthread.
inline void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

class SpinLock {
 public:
  SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  // Spins on a plain load (so waiting does not take the line from the
  // holder) and yields the processor once the wait grows long: the holder
  // may have lost its processor when threads outnumber processors.
  void lock() {
    int spins = 0;
    while (locked.exchange(true, std::memory_order_acquire))
      while (locked.load(std::memory_order_relaxed))
        if (++spins < LongWait)
          cpu_pause();
        else
          std::this_thread::yield();
  }
  bool try_lock() {
    return !locked.load(std::memory_order_relaxed) && !locked.exchange(true, std::memory_order_acquire);
  }
  void unlock() { locked.store(false, std::memory_order_release); }

 private:
  static const int LongWait = 256;  // pauses: a few microseconds
  std::atomic<bool> locked{false};
};

// Construction sets both up and destruction releases them, so init and
// destroy have nothing left to do; they mark the points of the lifecycle.
inline void lock_init(Lock*) {}
inline void lock_destroy(Lock*) {}
inline void lock_grab(Lock* l) { l->lock(); }
inline void lock_release(Lock* l) { l->unlock(); }

inline void cond_init(WaitCondition*) {}
inline void cond_destroy(WaitCondition*) {}
inline void cond_wait(WaitCondition* c, Lock* l) { c->wait(*l); }
inline void cond_broadcast(WaitCondition* c) { c->broadcast(); }

#endif
