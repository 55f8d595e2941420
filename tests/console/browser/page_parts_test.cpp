// The parts of the page's console that need no browser: the keys from the
// page's terminal, decoded as a terminal's, the queue between the page's
// thread and the program's, and the output handed to the page.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/browser/key_queue.h"
#include "console/browser/output_buffer.h"
#include "console/browser/page_keyboard.h"
#include "console/browser/page_renderer.h"
#include "support/console/keys.h"

namespace tarnovik {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A keyboard over a queue the test pushes into, counting the bells.
struct KeyboardFixture {
  KeyQueue* queue;
  int bells = 0;
  PageKeyboard keyboard;

  KeyboardFixture() : KeyboardFixture(std::make_unique<KeyQueue>()) {}

 private:
  explicit KeyboardFixture(std::unique_ptr<KeyQueue> owned)
      : queue(owned.get()), keyboard(std::move(owned), [this] { ++bells; }) {}
};

// What xterm.js's onData gives for these keys, as the page encodes it (UTF-8).
TEST(PageKeyboardTest, DecodesWhatTheTerminalSends) {
  struct Case {
    const char* what;
    std::string bytes;
    Key key;
  };
  const std::vector<Case> cases = {
      {"letter", "a", Key::Char('a')},
      {"Enter", "\r", kEnter},
      {"Backspace", "\x7f", kBackspace},
      {"Tab", "\t", kTab},
      {"Ctrl+C", "\x03", kCtrlC},
      {"Ctrl+\\ is Ctrl+Break", "\x1c", kBreak},
      {"Up", "\x1b[A", kUp},
      {"Home", "\x1b[H", kHome},
      {"End", "\x1b[F", kEnd},
      {"Del", "\x1b[3~", kDel},
      {"Ins", "\x1b[2~", kIns},
      {"F1", "\x1bOP", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Shift+Tab", "\x1b[Z", kShiftTab},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"Ctrl+End", "\x1b[1;5F", kCtrlEnd},
      {"Alt+a", "\x1b" "a", kAltA},
      {"a umlaut", "\xc3\xa4", Key::Char(0x84)},
      {"sharp s", "\xc3\x9f", Key::Char(0xE1)},
  };
  for (const Case& c : cases) {
    KeyboardFixture f;
    f.queue->Push(c.bytes);
    EXPECT_EQ(f.keyboard.Take(), c.key) << c.what;
    EXPECT_EQ(f.bells, 0) << c.what;
  }
}

TEST(PageKeyboardTest, KeysTypedTogetherComeInTheirOrder) {
  KeyboardFixture f;
  f.queue->Push("1\x1b[D2\r");
  EXPECT_EQ(f.keyboard.Take(), Key::Char('1'));
  EXPECT_EQ(f.keyboard.Take(), kLeft);
  EXPECT_EQ(f.keyboard.Take(), Key::Char('2'));
  EXPECT_EQ(f.keyboard.Take(), kEnter);
}

// Esc alone is told from the start of a sequence by a short wait; what
// follows later is a key of its own.
TEST(PageKeyboardTest, LoneEscIsEscAfterTheSequenceWait) {
  KeyboardFixture f;
  f.queue->Push("\x1b");
  const auto start = steady_clock::now();
  EXPECT_EQ(f.keyboard.Take(), kEsc);
  EXPECT_GE(steady_clock::now() - start, kSequenceWait);
  f.queue->Push("[A");
  EXPECT_EQ(f.keyboard.Take(), Key::Char('['));
}

// The rest of a sequence that arrives within the wait completes it.
TEST(PageKeyboardTest, SequenceInTwoPiecesIsOneKey) {
  KeyboardFixture f;
  f.queue->Push("\x1b[");
  std::thread rest([&f] {
    std::this_thread::sleep_for(milliseconds{10});
    f.queue->Push("B");
  });
  EXPECT_EQ(f.keyboard.Take(), kDown);
  rest.join();
}

// A character that code page 437 lacks is a keystroke without a key (the
// entry rings for it); bytes that make no character ring the bell here.
TEST(PageKeyboardTest, ForeignCharacterIsNoKeyAndBrokenBytesRingTheBell) {
  KeyboardFixture f;
  f.queue->Push("\xe2\x82\xac" "\x80" "5");  // the euro sign, a stray continuation byte, 5
  EXPECT_EQ(f.keyboard.Take(), Key::Extended(Scan::kNoKey));
  EXPECT_EQ(f.bells, 0);
  EXPECT_EQ(f.keyboard.Take(), Key::Char('5'));
  EXPECT_EQ(f.bells, 1);
}

TEST(PageKeyboardTest, DiscardDropsTypedAheadAndHeldBytes) {
  KeyboardFixture f;
  f.queue->Push("12\x1b[");
  EXPECT_EQ(f.keyboard.Take(), Key::Char('1'));
  f.keyboard.DiscardTypeAhead();
  f.queue->Push("x");
  EXPECT_EQ(f.keyboard.Take(), Key::Char('x'));
}

// The program's thread waits for the page's thread without spinning.
TEST(KeyQueueTest, WaitingTakeWakesWhenThePagePushes) {
  KeyboardFixture f;
  std::thread page([&f] {
    std::this_thread::sleep_for(milliseconds{50});
    f.queue->Push("7");
  });
  EXPECT_EQ(f.keyboard.Take(), Key::Char('7'));
  page.join();
}

TEST(KeyQueueTest, WaitGivesEverythingPushedOrNothingAfterTheTimeout) {
  KeyQueue queue;
  const auto start = steady_clock::now();
  EXPECT_EQ(queue.Wait(milliseconds{30}), "");
  EXPECT_GE(steady_clock::now() - start, milliseconds{30});
  queue.Push("ab");
  queue.Push("c");
  EXPECT_EQ(queue.Wait(milliseconds{30}), "abc");
  queue.Push("d");
  queue.Discard();
  EXPECT_EQ(queue.Wait(milliseconds{0}), "");
}

// The page is told once for as many writes as come before it takes them.
TEST(OutputBufferTest, PageIsToldOncePerTake) {
  int told = 0;
  OutputBuffer output([&told] { ++told; });
  output.Write("ab");
  output.Write("");
  output.Write("cd");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(output.Take(), "abcd");
  EXPECT_EQ(output.Take(), "");
  output.Write("e");
  EXPECT_EQ(told, 2);
  EXPECT_EQ(output.Take(), "e");
}

TEST(OutputBufferTest, WritesFromAnotherThreadAllArrive) {
  OutputBuffer output([] {});
  std::thread writer([&output] {
    for (int i = 0; i < 1000; ++i) output.Write("x");
  });
  std::string taken;
  while (taken.size() < 1000) taken += output.Take();
  writer.join();
  EXPECT_EQ(taken, std::string(1000, 'x'));
}

// What the renderer holds back comes all on Flush, after which the page is
// let show it; it paints for a terminal of 80 columns, whose last column is
// drawn, and the bell is the terminal's.
TEST(PageRendererTest, FlushWritesEverythingHeldBackThenLetsThePageShowIt) {
  std::string written;
  std::vector<std::string> writtenAtFlush;
  PageRenderer renderer([&written](std::string_view bytes) { written += bytes; },
                        [&] { writtenAtFlush.push_back(written); }, milliseconds{0});
  Screen screen;
  screen.SetColours(10, 4);
  screen.Clear();
  renderer.Show(screen, screen.TakeChanges());
  screen.MoveTo({23, 79});
  screen.PutCharacter('Y');
  renderer.Show(screen, screen.TakeChanges());
  screen.PutCharacter('Z');
  renderer.Show(screen, screen.TakeChanges());
  renderer.Flush();
  ASSERT_EQ(writtenAtFlush.size(), 1u);
  // Painted in one piece or in two, as the interval falls.
  EXPECT_NE(writtenAtFlush[0].find('Y'), std::string::npos) << "shown before it was written";
  EXPECT_NE(writtenAtFlush[0].find('Z'), std::string::npos) << "shown before it was written";
  written.clear();
  renderer.Flush();
  EXPECT_EQ(written, "") << "nothing was left to paint";
  EXPECT_EQ(writtenAtFlush.size(), 2u);
  renderer.Bell();
  EXPECT_EQ(written, "\a");
}

// Before keys taken close together (a paste) the page is let show the
// screen once; a Flush, which comes before long work, always lets it.
TEST(PageRendererTest, PageIsLetShowOnceForKeysCloseTogetherButOnEveryFlush) {
  int shown = 0;
  PageRenderer renderer([](std::string_view) {}, [&shown] { ++shown; }, std::chrono::hours{1});
  Screen screen;
  for (char c : std::string("a paste")) {
    screen.PutCharacter(static_cast<std::uint8_t>(c));
    renderer.Show(screen, screen.TakeChanges());
    renderer.FlushBeforeKey();
  }
  EXPECT_EQ(shown, 1);
  renderer.Flush();
  EXPECT_EQ(shown, 2) << "the screen before long work was not shown";
  renderer.Flush();
  EXPECT_EQ(shown, 3);
  renderer.FlushBeforeKey();
  EXPECT_EQ(shown, 3);
}

}  // namespace
}  // namespace tarnovik
