// The operating-system services the engine uses, in one place with a POSIX
// side (platform_posix.cpp), a Windows side (platform_windows.cpp) and a
// WebAssembly side (platform_wasm.cpp, for the browser and node): the
// clock, the processors the process may run on, the standard streams and
// reading input, helper threads with a stack of a given size, the memory of
// the transposition table and the names of files. Everything else in the
// engine is standard C++ only.
#ifndef TARNWICK_PLATFORM_H
#define TARNWICK_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#ifdef _WIN32
typedef void* NativeThread;
#else
#include <pthread.h>
typedef pthread_t NativeThread;
#endif

// Milliseconds of a monotonic clock from an arbitrary origin.
int64_t platform_clock_ms();

// Processors the process may run on (its affinity set), else the processors
// online; 0 when the system cannot tell.
int processor_count();

// The most search threads the platform runs: 1 in the one-thread
// WebAssembly build, where the engine searches on its own thread alone, its
// pool of workers in the threaded one, and no limit of its own (INT_MAX)
// elsewhere.
int max_search_threads();

// The largest transposition table, in megabytes, the platform can give
// (4096 where memory is the system's; less in a browser's address space).
int max_table_megabytes();

// What main returns with status: status itself, but in the one-thread
// WebAssembly build, where main may have been suspended and resumed (its
// return no longer reaches the host), the program ends here with status.
int leave_main(int status);

// Standard input, output and error pass bytes as they are: no line-end
// translation in either direction.
void prepare_standard_streams();

// True when a read on the input descriptor fd would not wait: bytes are
// there, the input has ended, or the test failed (a read will tell).
bool input_readable(int fd);

// Reads up to n bytes from fd into buf. Gives the count read (> 0), 0 at the
// end of input or on a read error (both final), or -1 when nothing is there
// yet and wait is false. With wait, waits for bytes as long as it takes.
int64_t read_input(int fd, char* buf, size_t n, bool wait);

// Starts entry(arg) on a new thread with a stack of stackSize bytes; false
// when the thread could not be created.
bool start_thread(NativeThread* thread, void* (*entry)(void*), void* arg, size_t stackSize);
// Waits for the thread to end and releases it.
void join_thread(NativeThread thread);

// Zeroed memory of bytes bytes aligned to at least a page, on large pages
// where the system grants them and plain pages otherwise; nullptr when the
// system refuses. Given back with free_table_memory and the same size.
void* allocate_table_memory(size_t bytes);
void free_table_memory(void* memory, size_t bytes);

// Where a table's memory comes from: the platform's zeroed, page-aligned
// table memory above, or a stand-in that the tests make refuse.
struct TableMemory {
  void* (*allocate)(size_t bytes);  // nullptr when the memory cannot be had
  void (*release)(void* memory, size_t bytes);
};
const TableMemory SystemTableMemory{allocate_table_memory, free_table_memory};

// The file a name given by the user (an option, a command-line argument)
// stands for, to open with the standard streams. The name is taken as it
// stands: relative to the working folder, no expansion.
std::filesystem::path file_path(const std::string& name);

#endif
