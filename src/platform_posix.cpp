// The POSIX side of the platform services (Linux and other Unix systems).
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)

#include <sched.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform.h"

namespace {

// Descriptor-set bound handed to select: standard input is descriptor 0.
const int PollDescriptorBound = 16;
// The largest transposition table, in megabytes.
const int MaxTableMegabytes = 4096;
// The size of a large page the table's memory is aligned to.
const size_t HugePage = size_t(2) << 20;

// Waits until fd is readable; false when it cannot be watched.
bool wait_readable(int fd) {
  if (fd < 0 || fd >= FD_SETSIZE) return false;
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(fd, &readfds);
  return select(fd + 1, &readfds, nullptr, nullptr, nullptr) >= 0 || errno == EINTR;
}

}  // namespace

int64_t platform_clock_ms() {
  // A monotonic clock: a wall clock that jumps (time zone, network time)
  // would cut a search short or run a clock out.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
}

int processor_count() {
#ifdef CPU_ALLOC
  // The affinity set (taskset, a container's processor limit); the set is
  // grown until it holds every processor the system knows.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) break;
    size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    int r = sched_getaffinity(0, size, set);
    int err = errno, count = r == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (r == 0 && count > 0) return count;
    if (r == 0 || err != EINVAL) break;
  }
#endif
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(std::min<long>(online, INT_MAX)) : 0;
}

int max_search_threads() { return INT_MAX; }

int leave_main(int status) { return status; }

int max_table_megabytes() { return MaxTableMegabytes; }

void prepare_standard_streams() {}

bool input_readable(int fd) {
  // select cannot watch such a descriptor; a read will tell.
  if (fd < 0 || fd >= FD_SETSIZE) return true;
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(fd, &readfds);
  timeval timeout = {0, 0};
  int n = select(std::max(PollDescriptorBound, fd + 1), &readfds, nullptr, nullptr, &timeout);
  // A failed test (other than an interruption) says readable: the read then
  // fails too, which ends the input, instead of the search never seeing it.
  return n > 0 ? bool(FD_ISSET(fd, &readfds)) : n < 0 && errno != EINTR;
}

int64_t read_input(int fd, char* buf, size_t n, bool wait) {
  while (true) {
    ssize_t got = read(fd, buf, n);
    if (got > 0) return int64_t(got);
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return 0;
    if (errno == EINTR) continue;
    // A descriptor set not to block has nothing yet: wait for it, or not.
    if (!wait) return -1;
    if (!wait_readable(fd)) return 0;
  }
}

bool start_thread(NativeThread* thread, void* (*entry)(void*), void* arg, size_t stackSize) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stackSize);
  bool ok = pthread_create(thread, &attr, entry, arg) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}

void join_thread(NativeThread thread) { pthread_join(thread, nullptr); }

void* allocate_table_memory(size_t bytes) {
  if (bytes == 0) return nullptr;
  // Anonymous pages come zeroed and only the part a search touches becomes
  // resident. A large table is placed on a large-page boundary and the
  // system asked for large pages (advice only; nothing depends on it).
  bool large = bytes >= HugePage;
  size_t slack = large ? HugePage : 0;
  if (bytes > SIZE_MAX - slack) return nullptr;
  void* p = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (!large) return p;

  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t(HugePage - 1);
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  uintptr_t end = aligned + (bytes + page - 1) / page * page, mapEnd = start + bytes + slack;
  if (aligned > start) munmap(p, aligned - start);
  if (mapEnd > end) munmap(reinterpret_cast<void*>(end), mapEnd - end);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void free_table_memory(void* memory, size_t bytes) {
  if (memory) munmap(memory, bytes);
}

std::filesystem::path file_path(const std::string& name) { return std::filesystem::path(name); }

#endif
