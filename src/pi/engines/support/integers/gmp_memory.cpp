#include "pi/engines/support/integers/gmp_memory.h"

#include <gmp.h>

#include <cstdlib>
#include <mutex>

#include "failure/report.h"

namespace tarnovik::engine {
namespace {

void* Allocate(std::size_t size) {
  void* p = std::malloc(size);
  if (p == nullptr) ReportFailure(FailureSite::BignumMemory);
  return p;
}

void* Reallocate(void* old, std::size_t, std::size_t size) {
  void* p = std::realloc(old, size);
  if (p == nullptr) ReportFailure(FailureSite::BignumMemory);
  return p;
}

void Release(void* p, std::size_t) { std::free(p); }

}  // namespace

void InstallBignumMemoryHandler() {
  static std::once_flag once;
  std::call_once(once, [] { mp_set_memory_functions(Allocate, Reallocate, Release); });
}

}  // namespace tarnovik::engine
