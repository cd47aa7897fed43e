/*
 * Keeps the process-wide backend pointer in an atomic and falls back to a headless backend, built
 * on first use, while none is installed.
 */
#include "uikit/backend.h"

#include <atomic>

#include "uikit/headless.h"

namespace uikit {

namespace {

HeadlessBackend& DefaultBackend() {
  static HeadlessBackend backend;
  return backend;
}

std::atomic<Backend*> g_backend{nullptr};

}  // namespace

Backend& CurrentBackend() {
  Backend* b = g_backend.load();
  return b != nullptr ? *b : DefaultBackend();
}

void SetBackend(Backend* backend) { g_backend.store(backend); }

}  // namespace uikit
