/*
 * Passes each traced line to the installed sink and, if the environment asks for it, to stderr,
 * and converts text between UTF-16 and UTF-8. One mutex guards the sink and stays held through
 * both outputs, so lines from different threads do not mix. TraceCapture installs a sink that
 * appends to a buffer both of them own. A lone surrogate or a cut-off UTF-8 sequence becomes
 * U+FFFD.
 */
#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex g_traceMutex;
TraceSink g_sink;

bool TraceToStderr() {
  // Evaluated once, at the first call; changing the variable later has no effect. Unset, empty and
  // exactly "0" mean off.
  static const bool enabled = [] {
    const char* v = std::getenv("HALBERD_TRACE");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
  }();
  return enabled;
}

}  // namespace

void Trace(std::string_view text) {
  // The view need not end in a null byte, and both the sink and the %s below need a whole string.
  std::string line(text);
  std::lock_guard<std::mutex> lock(g_traceMutex);
  // Runs under the non-recursive g_traceMutex, so a sink that calls Trace or SetTraceSink would
  // deadlock.
  if (g_sink) g_sink(line);
  if (TraceToStderr()) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void Trace(std::u16string_view text) { Trace(std::string_view(ToUtf8(text))); }

bool IsTraceOn() {
  if (TraceToStderr()) return true;
  std::lock_guard<std::mutex> lock(g_traceMutex);
  return static_cast<bool>(g_sink);
}

void SetTraceSink(TraceSink sink) {
  // Waits for a running sink call, so the old sink is no longer in use once this returns.
  std::lock_guard<std::mutex> lock(g_traceMutex);
  g_sink = std::move(sink);
}

struct TraceCapture::State {
  mutable std::mutex mutex;
  std::string text;
};

TraceCapture::TraceCapture() : state_(std::make_shared<State>()) {
  // The lambda owns the state jointly and does not refer to the TraceCapture itself.
  auto state = state_;
  SetTraceSink([state](const std::string& line) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->text += line;
    state->text += '\n';
  });
}

// Empties the one sink slot; a sink that was installed before the capture is not put back.
TraceCapture::~TraceCapture() { SetTraceSink(nullptr); }

std::string TraceCapture::Text() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->text;
}

bool TraceCapture::Contains(std::string_view needle) const { return Text().find(needle) != std::string::npos; }

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate cannot be written as UTF-8
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // These defaults stand for a byte that cannot start a sequence: it yields one U+FFFD and is
    // skipped alone.
    uint32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b >> 5) == 0x6) {
      len = 2;
    } else if ((b >> 4) == 0xE) {
      len = 3;
    } else if ((b >> 3) == 0x1E) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > text.size()) {
        // Too few bytes are left: skip only the lead byte, so that the bytes after it are still
        // looked at one by one.
        len = 1;
      } else {
        // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        uint32_t v = b & (0xFF >> (len + 1));
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          const auto cb = static_cast<unsigned char>(text[i + k]);
          if ((cb & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          v = (v << 6) | (cb & 0x3F);
        }
        if (ok) {
          c = v;
        } else {
          len = 1;
        }
      }
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      // UTF-16 needs a pair here: U+1F600 leaves 0xF600, which gives D83D and DE00.
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}

}  // namespace platform
