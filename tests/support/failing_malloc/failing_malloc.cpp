// Preloaded into the program under test (LD_PRELOAD): makes the allocations
// of its main and of every thread it starts fail on purpose, counted from
// main's start (the C library's and the loader's own before it are left
// alone). Set in the environment:
//   TARNOVIK_FAIL_ALLOCATION  N: the N-th allocation from main on fails (1 is the first)
//   TARNOVIK_FAIL_LATER       "1": every later one fails too
//   TARNOVIK_ALLOCATIONS      a file that gets the count of allocations at exit
//   TARNOVIK_FAIL_TRACE       "1": the stack of each refused allocation to standard error
// An allocation is a call of malloc, calloc, realloc (to a size above 0),
// aligned_alloc, posix_memalign, memalign or valloc.

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
long failAt = -1;
bool failLater = false;
bool trace = false;

// Whether this allocation is to fail.
bool Refused() {
  if (!counting.load(std::memory_order_relaxed)) return false;
  const long n = allocations.fetch_add(1) + 1;
  if (failAt < 0 || n < failAt) return false;
  if (n > failAt && !failLater) return false;
  if (trace) {
    void* frames[32];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 32), STDERR_FILENO);  // allocates nothing
  }
  errno = ENOMEM;
  return true;
}

void WriteCount() {
  const char* path = std::getenv("TARNOVIK_ALLOCATIONS");
  if (!path) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  char text[32];
  const int size = std::snprintf(text, sizeof text, "%ld\n", allocations.load());
  if (::write(fd, text, static_cast<size_t>(size)) < 0) {
    // The test finds no count and fails.
  }
  ::close(fd);
}

struct AtExit {
  ~AtExit() { WriteCount(); }
} atExit;

using Main = int (*)(int, char**, char**);
Main realMain = nullptr;

int CountingMain(int argc, char** argv, char** envp) {
  if (const char* n = std::getenv("TARNOVIK_FAIL_ALLOCATION")) failAt = std::atol(n);
  if (const char* later = std::getenv("TARNOVIK_FAIL_LATER")) failLater = std::strcmp(later, "1") == 0;
  if (const char* stacks = std::getenv("TARNOVIK_FAIL_TRACE")) trace = std::strcmp(stacks, "1") == 0;
  if (trace) {
    void* frame;
    ::backtrace(&frame, 1);  // loads what backtrace needs now, while memory may be had
  }
  counting = true;
  return realMain(argc, argv, envp);
}

}  // namespace

extern "C" {

// The C library starts main through this: main is wrapped so that the count
// begins with it.
int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtldFini)(),
                      void* stackEnd) {
  using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
  static const auto real = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "__libc_start_main"));
  realMain = main;
  return real(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* malloc(size_t size) { return Refused() ? nullptr : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return Refused() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* old, size_t size) {
  if (size == 0 || !Refused()) return __libc_realloc(old, size);
  return nullptr;  // old stays as it was
}
void* memalign(size_t alignment, size_t size) { return Refused() ? nullptr : __libc_memalign(alignment, size); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
void* valloc(size_t size) { return memalign(static_cast<size_t>(::sysconf(_SC_PAGESIZE)), size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (Refused()) return ENOMEM;
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
