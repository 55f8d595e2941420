/*
 * Bridges the program and the page's script: time, typed bytes and output pass through JavaScript
 * functions on Module. With threads, Attach hands the script two callbacks that lead back into the
 * exported C functions at the end, and OutputReady prompts the page to fetch output. Without
 * threads, writes go straight to the terminal, and waits suspend the program until a JavaScript
 * promise resolves.
 */
#include "console/browser/page.h"

#include <emscripten/em_asm.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <array>

namespace tarnovik::page {
namespace {

// HEAP32 is indexed in 32-bit units, hence the shift: byte address 4096 is index 1024.
// Milliseconds are cut to hundredths, so 987 gives 98.
EM_JS(void, tarnovik_local_time, (int* reading), {
  const now = new Date();
  HEAP32[(reading >> 2) + 0] = now.getHours();
  HEAP32[(reading >> 2) + 1] = now.getMinutes();
  HEAP32[(reading >> 2) + 2] = now.getSeconds();
  HEAP32[(reading >> 2) + 3] = Math.floor(now.getMilliseconds() / 10);
});

#ifndef __EMSCRIPTEN_PTHREADS__
// Resolves with at most `capacity` bytes, none when the time ran out.
EM_ASYNC_JS(int, tarnovik_wait_keys, (int timeoutMs, char* buffer, int capacity), {
  const bytes = await Module.tarnovikWaitKeys(timeoutMs, capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, tarnovik_discard_keys, (), { Module.tarnovikDiscardKeys(); });

// Resumes once the terminal has drawn what it was given (see web/site/tarnovik.js).
EM_ASYNC_JS(void, tarnovik_let_page_show, (), { await Module.tarnovikLetPageShow(); });

// Suspends the program and never resumes it.
EM_ASYNC_JS(void, tarnovik_suspend_for_good, (), { await new Promise(() => {}); });
#endif

// Copies the bytes out of the module's memory: the terminal parses them later.
void WriteOnPageThread(std::string_view bytes) {
  if (bytes.empty()) return;
  EM_ASM({ Module.tarnovikWrite(HEAPU8.slice($0, $0 + $1)); }, bytes.data(), bytes.size());
}

}  // namespace

ClockReading LocalTime() {
  std::array<int, 4> reading{};
  tarnovik_local_time(reading.data());
  return {reading[0], reading[1], reading[2], reading[3]};
}

void Ended() {
  // Runs on the page's thread, and the caller waits until it is done.
  MAIN_THREAD_EM_ASM({ Module.tarnovikEnded(); });
}

void Stop() {
#ifdef __EMSCRIPTEN_PTHREADS__
  // Leaves the runtime up, so the page can still call the exported functions.
  emscripten_exit_with_live_runtime();
#else
  for (;;) tarnovik_suspend_for_good();
#endif
}

#ifdef __EMSCRIPTEN_PTHREADS__

// The script keeps both addresses as plain numbers, so `keys` and `output` must outlive its last
// callback.
void Attach(KeyQueue& keys, OutputBuffer& output) {
  MAIN_THREAD_EM_ASM(
      {
        const keys = $0;
        const output = $1;
        Module.tarnovikAttach({
          push(bytes) {
            // C++ can only read the module's own memory, so the bytes are copied there first. The
            // block is freed right after the push.
            const at = _malloc(bytes.length);
            HEAPU8.set(bytes, at);
            _tarnovik_keys_push(keys, at, bytes.length);
            _free(at);
          },
          take() { _tarnovik_output_take(output); },
        });
      },
      &keys, &output);
}

void OutputReady() {
  MAIN_THREAD_ASYNC_EM_ASM({ Module.tarnovikOutputReady(); });
}

#else

void Write(std::string_view bytes) { WriteOnPageThread(bytes); }

void LetPageShow() { tarnovik_let_page_show(); }

std::string AsyncKeyFeed::Wait(std::optional<std::chrono::milliseconds> timeout) {
  std::array<char, 4096> buffer;
  // No timeout is passed on as -1, while a timeout of 0 stays 0.
  const int timeoutMs = timeout ? static_cast<int>(timeout->count()) : -1;
  const int n = tarnovik_wait_keys(timeoutMs, buffer.data(), static_cast<int>(buffer.size()));
  // A count of 0, when the time ran out, gives an empty string.
  return {buffer.data(), static_cast<std::size_t>(n > 0 ? n : 0)};
}

void AsyncKeyFeed::Discard() { tarnovik_discard_keys(); }

#endif

}  // namespace tarnovik::page

#ifdef __EMSCRIPTEN_PTHREADS__
// Called by the page on its own thread.
extern "C" {

EMSCRIPTEN_KEEPALIVE void tarnovik_keys_push(tarnovik::KeyQueue* keys, const char* bytes, int size) {
  if (keys && bytes && size > 0) keys->Push({bytes, static_cast<std::size_t>(size)});
}

EMSCRIPTEN_KEEPALIVE void tarnovik_output_take(tarnovik::OutputBuffer* output) {
  // Runs on the page's thread, as the terminal requires.
  if (output) tarnovik::page::WriteOnPageThread(output->Take());
}

}  // extern "C"
#endif
