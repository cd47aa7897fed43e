/*
 * Keeps a bounded call history for each library name, shared by all threads under one mutex.
 * Callers describe arguments through the CallArg factories, and Logged stores the call while
 * passing its result through. Readers receive copies, so they can examine the calls while
 * recording goes on.
 */
#include "sim/common/call_log.h"

#include <deque>
#include <map>
#include <mutex>

namespace sim {
namespace {

constexpr size_t kMaxCallsPerLibrary = 20000;

std::mutex g_mutex;
// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, std::deque<Call>, std::less<>> g_logs;

}  // namespace

CallArg CallArg::Int(int64_t v) {
  CallArg a;
  a.kind = Kind::Int;
  a.value = v;
  return a;
}

CallArg CallArg::Out(const void* pointer) {
  CallArg a;
  a.kind = pointer ? Kind::Out : Kind::Null;
  return a;
}

CallArg CallArg::Bytes(const void* data, size_t length) {
  CallArg a;
  // A null buffer is recorded as Null whatever its length; a non-null one of length 0 shows as "[0
  // bytes]".
  if (!data) {
    a.kind = Kind::Null;
    return a;
  }
  a.kind = Kind::Bytes;
  const auto* p = static_cast<const uint8_t*>(data);
  // Copies the content, so the log keeps what was passed even if the caller reuses the buffer.
  a.bytes.assign(p, p + length);
  return a;
}

std::string Call::Text() const {
  std::string text = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    const CallArg& a = args[i];
    switch (a.kind) {
      case CallArg::Kind::Int:
        text += std::to_string(a.value);
        break;
      case CallArg::Kind::Out:
        text += "&";
        break;
      case CallArg::Kind::Null:
        text += "null";
        break;
      case CallArg::Kind::Bytes:
        text += '[';
        text += std::to_string(a.bytes.size());
        text += " bytes]";
        break;
    }
  }
  text += ") = " + std::to_string(result);
  return text;
}

void RecordCall(std::string_view library, Call call) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_logs.find(library);
  if (it == g_logs.end()) it = g_logs.emplace(std::string(library), std::deque<Call>{}).first;
  it->second.push_back(std::move(call));
  // One call is added at a time, so dropping one is enough: call 20001 pushes out the first.
  if (it->second.size() > kMaxCallsPerLibrary) it->second.pop_front();
}

// `result` is computed before this runs, so calls recorded while computing it come earlier in the
// log.
int Logged(std::string_view library, const char* name, std::vector<CallArg> args, int result) {
  RecordCall(library, Call{name, std::move(args), result});
  return result;
}

std::vector<Call> Calls(std::string_view library) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_logs.find(library);
  if (it == g_logs.end()) return {};
  return {it->second.begin(), it->second.end()};
}

std::vector<std::string> CallNames(std::string_view library) {
  std::vector<std::string> names;
  // Works on the copy from Calls, so g_mutex is not held while the names are gathered.
  for (const Call& c : Calls(library)) names.push_back(c.name);
  return names;
}

void ClearCalls(std::string_view library) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (library.empty()) {
    g_logs.clear();
    return;
  }
  auto it = g_logs.find(library);
  // An unknown library is ignored; a known one keeps its entry with an empty log.
  if (it != g_logs.end()) it->second.clear();
}

}  // namespace sim
