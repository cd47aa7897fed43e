#pragma once
// The background writer of the program's own macro files. A durable write (temporary file, sync,
// rename, sync of the folder) can take tens of milliseconds on a busy disk, so the macro pages and
// the keyboard macro manager do not write on the UI thread: they take a snapshot of the file (its
// path and its whole content, encoded at the call) and hand it to one writer thread for the
// program, which writes the snapshots in the order they were handed over.
//
// - The thread starts with the first save and sleeps while nothing waits (no polling, no timeout).
// - A save that waits while a newer save of the same file arrives is dropped: the newer one holds
//   everything it held. Saves of different files keep their order.
// - Flush waits until every save handed over before it is on disk (or has failed). Everything that
//   reads, lists, renames or deletes macro files flushes first, so it never sees an older file than
//   the program has saved; so do synchronous writes of macro files. The end of the process flushes
//   too (registered with atexit when the thread starts).
// - The writer shows nothing: a failed write runs the save's failure handler on the writer thread,
//   which hands the work to the UI thread (PostSaveFailure below).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/files/file_io.h"
#include "uikit/types.h"

// Everything one write of a macro file needs, taken on the caller's thread.
struct MacroFileSnapshot {
  std::filesystem::path path;
  std::vector<uint8_t> bytes;
  app::FileAccess access = app::FileAccess::Private;
  // When not empty: created (readable by the user alone) before the write when it is missing.
  std::filesystem::path folder;
};

// Writes the snapshot now, on the calling thread (creating its folder first when asked). False
// when the file could not be written.
bool WriteMacroFileSnapshot(const MacroFileSnapshot& snapshot);

namespace macro_file_writer {

// Runs on the writer thread when the save failed. It must not touch controls: it posts.
using FailureHandler = std::function<void()>;

// Hands the snapshot to the writer and returns at once. When no thread can be started the file is
// written on the calling thread (and `onFailure` runs there on failure).
void Save(MacroFileSnapshot snapshot, FailureHandler onFailure);

// Waits until every save handed over before the call is written or has failed. Any thread but the
// writer's own (a failure handler must not flush).
void Flush();

// The window message a failed save is announced with (PostSaveFailure); wParam is the receiver's
// notice id.
inline constexpr uikit::UINT kMsgMacroSaveFailed = uikit::WM_APP + 0x0230;

// A number of its own for each receiver of failure notices (a macro page, the keyboard macro manager).
uikit::WPARAM NewNoticeId();

// A failure handler that posts kMsgMacroSaveFailed with `noticeId` to `window` (any thread). When
// the window is gone the failure is traced and nothing is shown.
FailureHandler PostSaveFailure(uikit::HWND window, uikit::WPARAM noticeId);

// ---- tests ----
// Runs on the writer thread before each write, with the file's path (empty function: none).
void SetBeforeWriteHookForTest(std::function<void(const std::filesystem::path&)> hook);
// The saves handed over and not yet written (the one being written included).
std::size_t PendingForTest();

}  // namespace macro_file_writer
