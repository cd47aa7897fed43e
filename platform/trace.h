#pragma once
// The debugger trace: the program's only diagnostic output. With HALBERD_TRACE=1 in the
// environment every line goes to stderr; tests can capture the lines instead.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

void Trace(std::string_view text);
void Trace(std::u16string_view text);
// True when traced lines go anywhere (HALBERD_TRACE is set, or a sink is installed): callers may
// skip building a line nobody reads.
bool IsTraceOn();

// Receives every traced line (UTF-8) while installed; nullptr removes it.
using TraceSink = std::function<void(const std::string&)>;
void SetTraceSink(TraceSink sink);

// Captures traced lines for the lifetime of the object (tests).
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  std::string Text() const;  // all captured lines, each followed by '\n'
  bool Contains(std::string_view needle) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace platform
