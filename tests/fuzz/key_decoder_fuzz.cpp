// The key decoder on bytes in two forms, chosen by the first input byte.
//
// Tokens: a stream built of things a terminal sends whole (printable ASCII,
// control characters, well-formed CSI and SS3 sequences of any parameters,
// long ones included, UTF-8 characters). Decoding the stream, pushed in
// pieces of any size, must give exactly what decoding each token on its own
// gives: no byte of a sequence comes out as a character of its own, nothing
// of one token bleeds into the next. A printable character is itself, a
// sequence is at most one key and a CSI sequence never a printable
// character (Enter, Tab and Esc with modifiers come as those keys).
//
// Raw: any bytes, pushed in pieces; the keys are the same as when they are
// pushed at once, every key is a valid one, every step consumes bytes (the
// decoder cannot loop), and once settled it holds nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/model/key.h"
#include "console/terminal/key_decoder.h"
#include "console/model/text/utf8.h"
#include "fuzz/check.h"
#include "support/escaped.h"

namespace {

using tarnovik::DecodeStep;
using tarnovik::Key;
using tarnovik::KeyDecoder;
using tarnovik::fuzz::Check;
using tarnovik::fuzz::Fail;
using Status = DecodeStep::Status;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Left() const { return at_ < size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Takes every step the decoder can give now; settled, it decides what it holds.
void Drain(KeyDecoder& decoder, bool settled, std::vector<DecodeStep>& steps, std::size_t pushed) {
  for (;;) {
    const DecodeStep step = decoder.Next(settled);
    if (step.status == Status::NeedMore || step.status == Status::Empty) {
      Check(!(settled && step.status == Status::NeedMore), "settled decoder still wants more bytes");
      return;
    }
    steps.push_back(step);
    // Each key or refusal consumes at least one byte.
    Check(steps.size() <= pushed, "more steps than bytes: the decoder loops");
    if (step.status == Status::Key) {
      const Key& key = step.key;
      Check(key.kind != Key::Kind::Char || key.code != 0, "character key with code 0");
      Check(key.kind != Key::Kind::Break || key.code == 0, "Ctrl+Break with a code");
    }
  }
}

std::vector<DecodeStep> DecodeWhole(const std::string& bytes, std::uint8_t quit) {
  KeyDecoder decoder(quit);
  std::vector<DecodeStep> steps;
  decoder.Push(bytes);
  Drain(decoder, false, steps, bytes.size());
  Drain(decoder, true, steps, bytes.size());
  Check(!decoder.Holding(), "settled decoder still holds bytes");
  return steps;
}

// Pushed in pieces whose lengths come from `lengths`, each piece drained.
std::vector<DecodeStep> DecodeInPieces(const std::string& bytes, std::uint8_t quit, Bytes lengths) {
  KeyDecoder decoder(quit);
  std::vector<DecodeStep> steps;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, lengths.Next() % 9 + 1);
    decoder.Push(std::string_view(bytes).substr(at, piece));
    at += piece;
    Drain(decoder, false, steps, at);
  }
  Drain(decoder, true, steps, bytes.size());
  Check(!decoder.Holding(), "settled decoder still holds bytes");
  return steps;
}

std::string Describe(const std::vector<DecodeStep>& steps) {
  std::string out;
  for (const DecodeStep& s : steps) {
    if (s.status == Status::Refused) {
      out += " refused";
    } else if (s.key.kind == Key::Kind::Char) {
      out += " char " + std::to_string(s.key.code);
    } else if (s.key.kind == Key::Kind::Extended) {
      out += " scan " + std::to_string(s.key.code);
    } else {
      out += " break";
    }
  }
  return out.empty() ? " nothing" : out;
}

enum class Token { Printable, Control, Csi, Ss3, Utf8 };

std::string MakeToken(Token kind, Bytes& in) {
  std::string t;
  switch (kind) {
    case Token::Printable: t += static_cast<char>(0x20 + in.Next() % 95); break;
    case Token::Control: {
      char c = static_cast<char>(1 + in.Next() % 31);
      if (c == 0x1B) c = 0x1A;  // ESC is no token of its own: what follows would make it Alt
      t += c;
      break;
    }
    case Token::Csi: {
      t = "\x1b[";
      const std::uint8_t n = in.Next();
      const std::size_t params = (n & 0x80) ? n % 120 : n % 6;  // some beyond any real key
      for (std::size_t i = 0; i < params; ++i) t += static_cast<char>(0x30 + in.Next() % 16);
      for (std::size_t i = in.Next() % 4; i > 0 && i < 3; --i) t += static_cast<char>(0x20 + in.Next() % 16);
      char final = static_cast<char>(0x40 + in.Next() % 63);
      if (final == '[') final = '~';  // ESC [ [ is the Linux console's own prefix
      t += final;
      break;
    }
    case Token::Ss3: {
      t = "\x1bO";
      for (std::size_t i = in.Next() % 4; i > 0; --i) t += static_cast<char>('0' + in.Next() % 10);
      t += static_cast<char>(0x40 + in.Next() % 63);
      break;
    }
    case Token::Utf8: {
      char32_t c = static_cast<char32_t>((in.Next() << 16 | in.Next() << 8 | in.Next()) % 0x110000);
      if (c < 0x80) c += 0x80;
      if (c >= 0xD800 && c <= 0xDFFF) c += 0x800;
      t += tarnovik::EncodeUtf8(c);
      break;
    }
  }
  return t;
}

// urxvt ends its Shift'ed keys with '$', which by the rules is an
// intermediate byte: ESC [ 2 $ is Shift+Ins. The decoder takes such a key as
// soon as the '$' arrives, so whatever follows it in the same token is read
// as typed after the key. Anything else beginning with ESC [ digits $ is an
// ordinary sequence.
bool UrxvtShiftPrefix(const std::string& token, const std::vector<DecodeStep>& alone) {
  const std::size_t dollar = token.find('$');
  if (dollar == std::string::npos || token.find_first_not_of("0123456789;", 2) != dollar) return false;
  const std::vector<DecodeStep> key = DecodeWhole(token.substr(0, dollar + 1), 0x1C);
  if (key.size() != 1 || key[0].status != Status::Key || key[0].key.kind == Key::Kind::Char) return false;
  std::vector<DecodeStep> split = key;
  const std::vector<DecodeStep> rest = DecodeWhole(token.substr(dollar + 1), 0x1C);
  split.insert(split.end(), rest.begin(), rest.end());
  return alone == split;
}

void FuzzTokens(Bytes in) {
  std::string stream;
  std::vector<DecodeStep> expected;
  while (in.Left()) {
    const auto kind = static_cast<Token>(in.Next() % 5);
    const std::string token = MakeToken(kind, in);
    const std::vector<DecodeStep> alone = DecodeWhole(token, 0x1C);
    const auto Require = [&](bool ok, const char* what) {
      if (!ok) Fail(std::string(what) + ": \"" + tarnovik::testing::Escaped(token) + "\" gives" + Describe(alone));
    };
    switch (kind) {
      case Token::Printable:
        Require(alone == std::vector<DecodeStep>{{Status::Key, Key::Char(static_cast<std::uint8_t>(token[0]))}},
              "a printable character is not itself");
        break;
      case Token::Csi:
        if (UrxvtShiftPrefix(token, alone)) break;
        Require(alone.size() <= 1, "a CSI sequence gave more than one step");
        Require(alone.empty() || alone[0].status != Status::Key || alone[0].key.kind != Key::Kind::Char ||
                    alone[0].key.code < 0x20,
              "a CSI sequence came out as a printable character");
        break;
      case Token::Ss3: Require(alone.size() <= 1, "an SS3 sequence gave more than one step"); break;
      case Token::Control:
      case Token::Utf8: Require(alone.size() == 1, "a character gave other than one step"); break;
    }
    stream += token;
    expected.insert(expected.end(), alone.begin(), alone.end());
  }
  const std::vector<DecodeStep> got = DecodeInPieces(stream, 0x1C, Bytes(
      reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()));
  if (got != expected) Fail("token stream decodes as" + Describe(got) + ", its tokens as" + Describe(expected));
}

void FuzzRaw(Bytes in, std::uint8_t quit, Bytes lengths) {
  std::string bytes;
  while (in.Left()) bytes += static_cast<char>(in.Next());
  const std::vector<DecodeStep> whole = DecodeWhole(bytes, quit);
  const std::vector<DecodeStep> pieces = DecodeInPieces(bytes, quit, lengths);
  if (whole != pieces) Fail("in pieces" + Describe(pieces) + ", at once" + Describe(whole));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnovik::fuzz::SetCurrentInput(data, size);
  if (size < 2) return 0;
  if (data[0] & 1) {
    FuzzTokens(Bytes(data + 1, size - 1));
  } else {
    // The second byte is the terminal's quit character; the piece lengths
    // come from the bytes themselves, read backwards would be no better.
    FuzzRaw(Bytes(data + 2, size - 2), data[1], Bytes(data, size));
  }
  return 0;
}
