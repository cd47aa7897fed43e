/*
 * Keeps a mutex-guarded table of listeners by id and passes an event to a copy of that table, on
 * the raising thread.
 */
#include "platform/devicewatch.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform::devicewatch {
namespace {

std::mutex g_mutex;
std::map<int, Listener> g_listeners;
int g_nextId = 1;

}  // namespace

int Subscribe(Listener listener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  int id = g_nextId++;
  g_listeners[id] = std::move(listener);
  return id;
}

void Unsubscribe(int id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listeners.erase(id);
}

void Raise(const Event& event) {
  // Copy first: a listener may subscribe or unsubscribe while being called.
  std::vector<Listener> listeners;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [id, l] : g_listeners) listeners.push_back(l);
  }
  // Called with the mutex released, since it is not recursive. A listener removed after the copy
  // was taken can still get this event.
  for (const auto& l : listeners) l(event);
}

}  // namespace platform::devicewatch
