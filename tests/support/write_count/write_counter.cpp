// Preloaded into the program under test (LD_PRELOAD): counts its write
// calls, those to standard output and those to any terminal, and at exit
// writes the counts to the file TARNOVIK_WRITE_COUNTS names, as
// "stdout N\nterminal N\n".

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

std::atomic<long> stdoutWrites{0};
std::atomic<long> terminalWrites{0};

WriteFunction RealWrite() {
  static const auto real = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
  return real;
}

struct Report {
  ~Report() {
    const char* path = std::getenv("TARNOVIK_WRITE_COUNTS");
    if (!path) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    char text[64];
    const int size = std::snprintf(text, sizeof text, "stdout %ld\nterminal %ld\n", stdoutWrites.load(),
                                   terminalWrites.load());
    RealWrite()(fd, text, static_cast<size_t>(size));
    ::close(fd);
  }
} report;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (fd == STDOUT_FILENO) ++stdoutWrites;
  if (::isatty(fd) == 1) ++terminalWrites;
  return RealWrite()(fd, data, size);
}
