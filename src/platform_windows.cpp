// The Windows side of the platform services.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform.h"

namespace {

// The most bytes asked of a console per read.
const DWORD ConsoleReadLimit = 4096;
// The largest transposition table, in megabytes.
const int MaxTableMegabytes = 4096;

HANDLE handle_of(int fd) {
  intptr_t h = _get_osfhandle(fd);
  return h == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(h);
}

// Gives the process the right to lock large pages in memory if its account
// holds it; false when it does not.
bool enable_lock_memory_privilege() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES tp;
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool ok = LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &tp.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return ok;
}

struct ThreadStart {
  void* (*entry)(void*);
  void* arg;
};

unsigned __stdcall thread_trampoline(void* p) {
  ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  start.entry(start.arg);
  return 0;
}

// Reads an input handle on a thread of its own into a buffer that the
// engine's input test looks at. Windows has no readiness test that works on
// every kind of input: PeekNamedPipe fails on some pipes (those of Wine, for
// one) and a console reports key presses, not lines. A blocking read on its
// own thread works on pipes, consoles and files alike.
class InputPump {
 public:
  explicit InputPump(HANDLE h) : h_(h), type_(GetFileType(h)) {}

  // Starts the reading thread; false when it cannot be had.
  bool start() {
    NativeThread thread;
    if (!start_thread(&thread, run, this, PumpStackSize)) return false;
    CloseHandle(static_cast<HANDLE>(thread));  // never joined: it ends with the input
    return true;
  }

  bool readable() {
    std::lock_guard<std::mutex> guard(m_);
    return !data_.empty() || ended_;
  }

  int64_t take(char* buf, size_t n, bool wait) {
    std::unique_lock<std::mutex> held(m_);
    if (!wait && data_.empty() && !ended_) return -1;
    changed_.wait(held, [this] { return !data_.empty() || ended_; });
    if (data_.empty()) return 0;
    size_t k = std::min(n, data_.size());
    std::copy(data_.begin(), data_.begin() + std::ptrdiff_t(k), buf);
    data_.erase(0, k);
    changed_.notify_all();
    return int64_t(k);
  }

 private:
  // Bytes read ahead at most before the thread waits for the engine.
  static const size_t ReadAhead = size_t(1) << 20;
  static const size_t PumpStackSize = size_t(256) << 10;

  static void* run(void* self) {
    static_cast<InputPump*>(self)->pump();
    return nullptr;
  }

  void pump() {
    std::vector<char> block(65536);
    DWORD limit = type_ == FILE_TYPE_CHAR ? ConsoleReadLimit : DWORD(block.size());
    while (true) {
      {
        std::unique_lock<std::mutex> held(m_);
        changed_.wait(held, [this] { return data_.size() < ReadAhead; });
      }
      DWORD got = 0;
      bool ok = ReadFile(h_, block.data(), limit, &got, nullptr);
      std::lock_guard<std::mutex> guard(m_);
      // The writer has gone, a read error, or the end (of a file, a
      // console's Ctrl-Z, a pipe whose writer closed it, as Wine reports it).
      if (!ok || got == 0) {
        ended_ = true;
        changed_.notify_all();
        return;
      }
      data_.append(block.data(), got);
      changed_.notify_all();
    }
  }

  HANDLE h_;
  DWORD type_;
  std::mutex m_;
  std::condition_variable changed_;
  std::string data_;
  bool ended_ = false;
};

// The pump of a descriptor, started on first use; nullptr when the
// descriptor has no handle or no thread could be started.
InputPump* pump_of(int fd) {
  static std::mutex pumpsLock;
  static std::map<int, InputPump*> pumps;
  std::lock_guard<std::mutex> guard(pumpsLock);
  auto it = pumps.find(fd);
  if (it != pumps.end()) return it->second;
  InputPump* pump = nullptr;
  HANDLE h = handle_of(fd);
  if (h != INVALID_HANDLE_VALUE && h != nullptr) {
    pump = new (std::nothrow) InputPump(h);
    if (pump && !pump->start()) {
      delete pump;
      pump = nullptr;
    }
  }
  return pumps[fd] = pump;  // kept for the life of the process, as its thread
}

// The name converted to UTF-16 from the code page cp; false when it is not
// valid text of that code page.
bool widen(const std::string& name, UINT cp, DWORD flags, std::wstring* wide) {
  if (name.empty()) return true;
  if (name.size() > size_t(INT_MAX)) return false;
  int n = MultiByteToWideChar(cp, flags, name.data(), int(name.size()), nullptr, 0);
  if (n <= 0) return false;
  wide->assign(size_t(n), L'\0');
  return MultiByteToWideChar(cp, flags, name.data(), int(name.size()), &(*wide)[0], n) == n;
}

}  // namespace

int64_t platform_clock_ms() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? int64_t(f.QuadPart) : int64_t(0);
  }();
  LARGE_INTEGER c;
  if (frequency == 0 || !QueryPerformanceCounter(&c)) return int64_t(GetTickCount64());
  int64_t ticks = int64_t(c.QuadPart);
  return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

int processor_count() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int n = 0;
    for (; process; process &= process - 1) n++;
    return n;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return int(info.dwNumberOfProcessors);
}

int max_search_threads() { return INT_MAX; }

int leave_main(int status) { return status; }

int max_table_megabytes() { return MaxTableMegabytes; }

void prepare_standard_streams() {
  // Text mode would turn every "\n" written into "\r\n" and back on input;
  // the engine writes and reads the same bytes as on any other system.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

bool input_readable(int fd) {
  InputPump* pump = pump_of(fd);
  return !pump || pump->readable();
}

int64_t read_input(int fd, char* buf, size_t n, bool wait) {
  InputPump* pump = pump_of(fd);
  return pump ? pump->take(buf, n, wait) : 0;
}

bool start_thread(NativeThread* thread, void* (*entry)(void*), void* arg, size_t stackSize) {
  ThreadStart* start = new (std::nothrow) ThreadStart{entry, arg};
  if (!start) return false;
  uintptr_t h = _beginthreadex(nullptr, unsigned(std::min<size_t>(stackSize, UINT_MAX)), thread_trampoline,
                               start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (h == 0) {
    delete start;
    return false;
  }
  *thread = reinterpret_cast<NativeThread>(h);
  return true;
}

void join_thread(NativeThread thread) {
  WaitForSingleObject(static_cast<HANDLE>(thread), INFINITE);
  CloseHandle(static_cast<HANDLE>(thread));
}

void* allocate_table_memory(size_t bytes) {
  if (bytes == 0) return nullptr;
  // Large pages need the account's right to lock pages in memory; without
  // it, or when the system has no run of large pages free, plain pages.
  SIZE_T large = GetLargePageMinimum();
  if (large > 0 && bytes >= large && bytes <= SIZE_MAX - large && enable_lock_memory_privilege()) {
    size_t rounded = (bytes + large - 1) / large * large;
    void* p = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
    if (p) return p;
  }
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void free_table_memory(void* memory, size_t) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

std::filesystem::path file_path(const std::string& name) {
  // A GUI may send a name in UTF-8 or in the system's code page: UTF-8 when
  // the bytes are valid UTF-8 (plain ASCII is both), the code page otherwise.
  std::wstring wide;
  if (!widen(name, CP_UTF8, MB_ERR_INVALID_CHARS, &wide) && !widen(name, CP_ACP, 0, &wide)) wide.clear();
  return std::filesystem::path(wide);
}

#endif
