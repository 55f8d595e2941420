/*
 * Finds out by trial whether more threads can start, and from the affinity mask how many
 * processors there are. The trial holds its threads at one gate so that they all exist at once,
 * then opens it and joins them. A thread count taken beforehand tells when the system has let them
 * go.
 */
#include "pi/engines/support/parallel/thread_probe.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <oneapi/tbb/global_control.h>

namespace tarnovik::engine {
namespace {

// The threads of this process as the system counts them, -1 if unknown.
int ThreadsOfThisProcess() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
};

void* WaitAtGate(void* gate) {
  Gate& g = *static_cast<Gate*>(gate);
  std::unique_lock<std::mutex> lock(g.mutex);
  // The predicate lets a thread that gets here after the notify pass without sleeping.
  g.opened.wait(lock, [&] { return g.open; });
  return nullptr;
}

}  // namespace

bool ThreadsCanStart(int count) {
  const int before = ThreadsOfThisProcess();
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const std::size_t stack = tbb::global_control::active_value(tbb::global_control::thread_stack_size);
  if (stack > 0) pthread_attr_setstacksize(&attributes, stack);
  Gate gate;
  std::vector<pthread_t> started;
  started.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    pthread_t thread;
    // The first refusal ends the trial, but the threads already started are still released and
    // joined below.
    if (pthread_create(&thread, &attributes, WaitAtGate, &gate) != 0) break;
    started.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  {
    // Set under the mutex, so that no thread can test the flag, miss the notify and then sleep for
    // good.
    const std::lock_guard<std::mutex> lock(gate.mutex);
    gate.open = true;
  }
  gate.opened.notify_all();
  // The gate lives in this frame, so no thread may outlast the call.
  for (const pthread_t thread : started) pthread_join(thread, nullptr);
  // A joined thread still counts against the process limit until the
  // system has released it, a moment later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (before > 0 && ThreadsOfThisProcess() > before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  return started.size() == static_cast<std::size_t>(count);
}

int ProcessorsOfThisProcess() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
  if (sched_getaffinity(0, sizeof mask, &mask) != 0)
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return std::max(1, CPU_COUNT(&mask));
}

}  // namespace tarnovik::engine
