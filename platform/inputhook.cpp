/*
 * Keeps the installed keyboard and mouse hooks in two chains and runs each fed event through the
 * matching one. Feed copies the chain under the mutex, registers the walk on a per-thread stack
 * and calls the first hook. That hook reaches older ones through CallNextHook, which finds its
 * place from the stack. The mutex is free while hooks run, so a hook can install, remove or feed
 * from inside its own call.
 */
#include "platform/inputhook.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform::inputhook {
namespace {

enum class Kind { Keyboard, Mouse };

struct Hook {
  HookHandle handle = 0;
  Kind kind = Kind::Keyboard;
  KeyboardHookProc keyboard;
  MouseHookProc mouse;
  // Atomic because RemoveHook sets it under the mutex while walks read it without the mutex.
  std::atomic<bool> removed{false};
};

std::mutex g_mutex;
// Newest first: the order in which a walk calls the hooks.
std::vector<std::shared_ptr<Hook>> g_keyboardChain;
std::vector<std::shared_ptr<Hook>> g_mouseChain;
HookHandle g_nextHandle = 1;

// The caller must hold g_mutex for as long as it uses the returned reference.
std::vector<std::shared_ptr<Hook>>& ChainOf(Kind kind) {
  return kind == Kind::Keyboard ? g_keyboardChain : g_mouseChain;
}

// One walk of a chain in progress on this thread. The snapshot keeps every hook (and its
// procedure) alive while the walk runs, even when the hook removes itself.
struct Walk {
  Kind kind;
  std::vector<std::shared_ptr<Hook>> hooks;
  size_t current = 0;  // index of the hook being called
};

// Walks nest when a hook feeds another event; the innermost is last. The pointers refer to locals
// of Feed.
thread_local std::vector<Walk*> t_walks;

HookHandle Install(std::shared_ptr<Hook> hook) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const HookHandle handle = g_nextHandle++;
  hook->handle = handle;
  auto& chain = ChainOf(hook->kind);
  chain.insert(chain.begin(), std::move(hook));
  return handle;
}

// The kind decides what `data` is cast to, so it must match the type that was fed.
intptr_t CallHook(const Hook& hook, int code, uint32_t message, const void* data) {
  if (hook.kind == Kind::Keyboard) return hook.keyboard(code, message, static_cast<const KeyboardHookData*>(data));
  return hook.mouse(code, message, static_cast<const MouseHookData*>(data));
}

// Calls the first hook of the walk at or after `from` that is still installed.
intptr_t CallFrom(Walk& walk, size_t from, int code, uint32_t message, const void* data) {
  for (size_t i = from; i < walk.hooks.size(); ++i) {
    if (walk.hooks[i]->removed.load()) continue;
    // Restored after the call so that a hook calling CallNextHook twice reaches the same hook both
    // times: the hook at index 0 calls index 1, current returns to 0, and the second call starts
    // at 1 again.
    const size_t saved = walk.current;
    walk.current = i;
    const intptr_t result = CallHook(*walk.hooks[i], code, message, data);
    walk.current = saved;
    return result;
  }
  return 0;
}

intptr_t CallNext(Kind kind, int code, uint32_t message, const void* data) {
  // Searches from the innermost walk and skips the other kind, so a keyboard hook's call still
  // finds its own chain when a mouse walk is nested inside it.
  for (auto it = t_walks.rbegin(); it != t_walks.rend(); ++it) {
    if ((*it)->kind == kind) return CallFrom(**it, (*it)->current + 1, code, message, data);
  }
  return 0;
}

bool Feed(Kind kind, uint32_t message, const void* data) {
  Walk walk{kind, {}, 0};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    walk.hooks = ChainOf(kind);
  }
  if (walk.hooks.empty()) return false;
  t_walks.push_back(&walk);
  // Pops on every exit, including an exception from a hook; otherwise the stack would keep a
  // pointer to a dead local.
  struct Pop {
    ~Pop() { t_walks.pop_back(); }
  } pop;
  return CallFrom(walk, 0, input::HC_ACTION, message, data) != 0;
}

int Count(Kind kind) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<int>(ChainOf(kind).size());
}

}  // namespace

HookHandle InstallKeyboardHook(KeyboardHookProc proc) {
  // Calling an empty std::function throws, so one never enters a chain.
  if (!proc) return 0;
  auto hook = std::make_shared<Hook>();
  hook->kind = Kind::Keyboard;
  hook->keyboard = std::move(proc);
  return Install(std::move(hook));
}

HookHandle InstallMouseHook(MouseHookProc proc) {
  if (!proc) return 0;
  auto hook = std::make_shared<Hook>();
  hook->kind = Kind::Mouse;
  hook->mouse = std::move(proc);
  return Install(std::move(hook));
}

bool RemoveHook(HookHandle hook) {
  if (hook == 0) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto* chain : {&g_keyboardChain, &g_mouseChain}) {
    for (auto it = chain->begin(); it != chain->end(); ++it) {
      if ((*it)->handle == hook) {
        (*it)->removed.store(true);
        chain->erase(it);
        return true;
      }
    }
  }
  return false;
}

intptr_t CallNextHook(HookHandle, int code, uint32_t message, const KeyboardHookData* data) {
  return CallNext(Kind::Keyboard, code, message, data);
}

intptr_t CallNextHook(HookHandle, int code, uint32_t message, const MouseHookData* data) {
  return CallNext(Kind::Mouse, code, message, data);
}

bool FeedKeyboardEvent(uint32_t message, const KeyboardHookData& data) { return Feed(Kind::Keyboard, message, &data); }

bool FeedMouseEvent(uint32_t message, const MouseHookData& data) { return Feed(Kind::Mouse, message, &data); }

bool FeedKey(uint32_t message, uint32_t vkCode, uint32_t scanCode, uint32_t flags) {
  KeyboardHookData data;
  data.vkCode = vkCode;
  data.scanCode = scanCode;
  data.flags = flags;
  if (message == input::WM_KEYUP || message == input::WM_SYSKEYUP) data.flags |= input::LLKHF_UP;
  data.time = static_cast<uint32_t>(TickMs());
  return FeedKeyboardEvent(message, data);
}

bool FeedMouse(uint32_t message, int32_t x, int32_t y, uint32_t mouseData) {
  MouseHookData data;
  data.x = x;
  data.y = y;
  data.mouseData = mouseData;
  data.time = static_cast<uint32_t>(TickMs());
  return FeedMouseEvent(message, data);
}

int KeyboardHookCount() { return Count(Kind::Keyboard); }
int MouseHookCount() { return Count(Kind::Mouse); }

}  // namespace platform::inputhook
