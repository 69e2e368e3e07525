// The WebAssembly side of the platform services (emscripten: a browser's Web
// Worker or node). There is no standard input to read: the host (the page's
// worker script, or the node runner) hands each piece of input to
// tarnwick_input and the end of input to tarnwick_end_input; they land in a
// buffer that read_input and input_readable serve, so the engine's own
// input reader and command loop take the lines as from a pipe.
//
// Two builds:
// - threaded (-pthread): the program runs on a thread of its own (the host's
//   thread stays free to take messages), a read that must wait sleeps on a
//   condition variable until the host hands bytes over, and helper threads
//   search as on any system;
// - one thread (no shared memory, for pages that are not cross-origin
//   isolated): the program runs on the host's thread, so it cannot sleep. A
//   read that must wait suspends the program (Asyncify) until input arrives,
//   and the input test of the search's poll lets the host's events run at
//   most every YieldInterval ms, so a "stop" sent during a search arrives.
//   There are no helper threads.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>
#endif

namespace {

// The largest transposition table: the program's memory may grow to 2 GB
// (a browser's limit for one page's WebAssembly memory here), which must
// also hold the thread stacks and the other tables.
const int MaxTableMegabytes = 1024;
// Alignment of the table's memory: a WebAssembly page.
const size_t TableAlignment = 65536;

// Input handed over by the host and not read yet, and whether the input has
// ended. Touched by the host's thread and the reading thread.
std::mutex InputLock;
std::condition_variable InputArrived;
std::string PendingInput;
bool InputEnded = false;

#ifndef __EMSCRIPTEN_PTHREADS__
// The host's events run at most this often during a search, in ms.
const int64_t YieldInterval = 20;
int64_t LastYield = 0;

// The host calls below are JavaScript, which the formatter would break.
// clang-format off
// Suspends the program until the host hands over input (or ends it).
EM_ASYNC_JS(void, wait_for_host_input, (), {
  await new Promise(function(resolve) { Module["tarnwickWake"] = resolve; });
});

// Suspends the program while the host's pending events run.
EM_ASYNC_JS(void, let_host_events_run, (), {
  await new Promise(function(resolve) {
    if (typeof setImmediate === "function") {
      setImmediate(resolve);
    } else {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { channel.port1.close(); resolve(); };
      channel.port2.postMessage(0);
    }
  });
});

// Resumes a program suspended in wait_for_host_input.
EM_JS(void, wake_program, (), {
  var wake = Module["tarnwickWake"];
  Module["tarnwickWake"] = null;
  if (wake) wake();
});
// clang-format on
#endif

bool input_there() { return !PendingInput.empty() || InputEnded; }

}  // namespace

// Called by the host with the next piece of input (any bytes; lines end with
// a newline).
extern "C" EMSCRIPTEN_KEEPALIVE void tarnwick_input(const char* bytes, int n) {
  if (!bytes || n <= 0) return;
  {
    std::lock_guard<std::mutex> guard(InputLock);
    if (InputEnded) return;
    PendingInput.append(bytes, size_t(n));
  }
  InputArrived.notify_all();
#ifndef __EMSCRIPTEN_PTHREADS__
  wake_program();
#endif
}

// Called by the host when no more input will come (the page closes the
// engine, node's standard input ends).
extern "C" EMSCRIPTEN_KEEPALIVE void tarnwick_end_input() {
  {
    std::lock_guard<std::mutex> guard(InputLock);
    InputEnded = true;
  }
  InputArrived.notify_all();
#ifndef __EMSCRIPTEN_PTHREADS__
  wake_program();
#endif
}

int64_t platform_clock_ms() {
  // A monotonic clock, the same on every thread.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
}

int processor_count() {
#ifdef __EMSCRIPTEN_PTHREADS__
  // What the browser reports (navigator.hardwareConcurrency; the processors
  // under node).
  return std::max(0, emscripten_num_logical_cores());
#else
  return 1;
#endif
}

int max_search_threads() {
#ifdef __EMSCRIPTEN_PTHREADS__
  // The workers made at start-up (PTHREAD_POOL_SIZE), each with its stack
  // in the program's own memory.
  return 8;
#else
  return 1;
#endif
}

int max_table_megabytes() { return MaxTableMegabytes; }

int leave_main(int status) {
#ifndef __EMSCRIPTEN_PTHREADS__
  // Also when the host still has work queued (its input listener).
  emscripten_force_exit(status);
#endif
  return status;
}

void prepare_standard_streams() {}

bool input_readable(int fd) {
  if (fd != 0) return true;
#ifndef __EMSCRIPTEN_PTHREADS__
  // The host's messages are only delivered while the program is suspended.
  int64_t now = platform_clock_ms();
  if (PendingInput.empty() && !InputEnded && now - LastYield >= YieldInterval) {
    let_host_events_run();
    LastYield = platform_clock_ms();
  }
#endif
  std::lock_guard<std::mutex> guard(InputLock);
  return input_there();
}

int64_t read_input(int fd, char* buf, size_t n, bool wait) {
  if (fd != 0 || n == 0) return 0;
  std::unique_lock<std::mutex> guard(InputLock);
  if (!input_there()) {
    if (!wait) return -1;
#ifdef __EMSCRIPTEN_PTHREADS__
    InputArrived.wait(guard, input_there);
#else
    guard.unlock();
    while (!input_there()) wait_for_host_input();
    guard.lock();
#endif
  }
  if (PendingInput.empty()) return 0;  // the end of input
  size_t got = std::min(n, PendingInput.size());
  std::memcpy(buf, PendingInput.data(), got);
  PendingInput.erase(0, got);
  return int64_t(got);
}

bool start_thread(NativeThread* thread, void* (*entry)(void*), void* arg, size_t stackSize) {
#ifdef __EMSCRIPTEN_PTHREADS__
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stackSize);
  bool ok = pthread_create(thread, &attr, entry, arg) == 0;
  pthread_attr_destroy(&attr);
  return ok;
#else
  return false;
#endif
}

void join_thread(NativeThread thread) {
#ifdef __EMSCRIPTEN_PTHREADS__
  pthread_join(thread, nullptr);
#endif
}

void* allocate_table_memory(size_t bytes) {
  // The program's memory grows as needed up to its limit; beyond it the
  // allocation fails and gives nullptr (the build does not abort on it).
  if (bytes == 0 || bytes > SIZE_MAX - TableAlignment) return nullptr;
  size_t rounded = (bytes + TableAlignment - 1) / TableAlignment * TableAlignment;
  void* p = std::aligned_alloc(TableAlignment, rounded);
  if (p) std::memset(p, 0, rounded);
  return p;
}

void free_table_memory(void* memory, size_t bytes) { std::free(memory); }

std::filesystem::path file_path(const std::string& name) { return std::filesystem::path(name); }

#endif
