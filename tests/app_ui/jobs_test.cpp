// Device jobs: the start-up read of every page and the write jobs, behind the progress popup.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "app/stores/shared_stores.h"
#include "app/ui/readprogress.h"
#include "platform/trace.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class JobTest : public UiTest {};

// Builds a task for RunDeviceTask. The work runs as a job, and done then gets its result, or false
// if the job could not start; done may be null. Tasks with the same non-empty key replace each
// other while they wait, and tasks with an empty key are all kept.
DeviceTask MakeTask(std::function<bool()> work, std::function<void(bool)> done, bool showProgress = false,
                    std::u16string coalesceKey = {}) {
  DeviceTask task;
  task.work = std::move(work);
  task.done = std::move(done);
  task.showProgress = showProgress;
  task.coalesceKey = std::move(coalesceKey);
  return task;
}

TEST_F(JobTest, StartUpReadPostsStartFirstReadsPointerSettingsThenEveryPageInModelOrderAndEndLast) {
  UsePages(kAllModels);
  OpenMainFrame();
  // "windowinit" started the read job behind the popup; its thread has not run yet.
  ASSERT_EQ(jobs_.Waiting(), 1u);
  EXPECT_TRUE(ProgressOpen());
  EXPECT_THAT(log_.Starting("read"), IsEmpty());

  // Runs the one waiting job. What the job posted to the window is handled only by the Pump after
  // it, and that is when the popup closes.
  jobs_.RunNext();
  host_->Pump();
  const std::vector<std::string> expected = {"pointer settings", "read K27",  "read R8X",  "read R8X_Driver",
                                             "read T402",        "read T417", "read T530", "notify K27 Update_Profile"};
  std::vector<std::string> work;
  for (const std::string& entry : log_.Entries()) {
    // The log holds other calls as well, so only the entries whose order matters here are kept.
    // The keyboard's notification comes last because it follows the end of the whole read, not the
    // end of its own page.
    if (entry == "pointer settings" || entry.rfind("read", 0) == 0 || entry == "notify K27 Update_Profile") {
      work.push_back(entry);
    }
  }
  EXPECT_EQ(work, expected);
  EXPECT_THAT(Messages({1001, 1002}), ElementsAre("1001", "1002"));
  // The job's messages carry wParam 0 and lParam 20 and 100.
  for (const auto& [message, params] : messages_) {
    if (message == 1001) {
      EXPECT_EQ(params, (std::pair<uintptr_t, intptr_t>{0, 20}));
    } else if (message == 1002) {
      EXPECT_EQ(params, (std::pair<uintptr_t, intptr_t>{0, 100}));
    }
  }
  EXPECT_FALSE(ProgressOpen());
  EXPECT_EQ(frame_->Progress(), nullptr);
}

TEST_F(JobTest, StartUpReadWithoutPagesStillReadsPointerSettingsAndPostsBothMessages) {
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(log_.Entries(), ElementsAre("pointer settings"));
  EXPECT_THAT(Messages({1001, 1002}), ElementsAre("1001", "1002"));
  EXPECT_FALSE(ProgressOpen());
}

TEST_F(JobTest, StartUpReadRunsOnAThreadOfItsOwn) {
  // Has to be set before the main frame opens, because opening it starts the read job.
  services_.startThread = nullptr;  // the window's own job threads
  std::thread::id readThread;
  factory_.RegisterDevicePage(DeviceModel::T402, [&](MainFrame* owner) -> DevicePage* {
    auto* page = new FakePage(owner, DeviceModel::T402, &log_);
    page->onRead = [&readThread] { readThread = std::this_thread::get_id(); };
    return page;
  });
  skin_->PlacePages({DeviceModel::T402});
  OpenMainFrame();
  // First the job ends, then Pump handles the messages it left. In the other order the popup could
  // still be open at the checks below.
  frame_->WaitForJobs();
  host_->Pump();
  EXPECT_THAT(log_.Starting("read"), ElementsAre("read T402"));
  // A default id would mean that the hook never ran; the next check rules out that it ran on the
  // test's own thread.
  EXPECT_NE(readThread, std::thread::id());
  EXPECT_NE(readThread, std::this_thread::get_id());
  EXPECT_THAT(Messages({1001, 1002}), ElementsAre("1001", "1002"));
  EXPECT_FALSE(ProgressOpen());
}

TEST_F(JobTest, WriteNotificationRunsThatPagesWriteWithItsKind) {
  UsePages(kAllModels);
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  const std::pair<DeviceModel, const char16_t*> writes[] = {
      {DeviceModel::R8X, u"WRITE_R8XDATA"},   {DeviceModel::R8X_Driver, u"WRITE_R8X_DRIVER_DATA"},
      {DeviceModel::T402, u"WRITE_T402DATA"}, {DeviceModel::T417, u"WRITE_T417DATA"},
      {DeviceModel::T530, u"WRITE_T530DATA"}, {DeviceModel::K27, u"WRITE_K27DATA"}};
  // Each write gets a different kind, from 2 up to 7, so a kind left over from the write before
  // would be noticed.
  int kind = 2;
  for (const auto& [model, name] : writes) {
    log_.Clear();
    messages_.clear();
    SendFromPage(model, name, kind);
    EXPECT_TRUE(ProgressOpen()) << Utf8(name);
    ASSERT_TRUE(jobs_.RunNext()) << Utf8(name);
    host_->Pump();
    EXPECT_THAT(log_.Starting("write"), ElementsAre("write " + ModelName(model) + " " + std::to_string(kind)));
    EXPECT_THAT(Messages({1001, 1002}), ElementsAre("1001", "1002"));
    EXPECT_FALSE(ProgressOpen()) << Utf8(name);
    ++kind;
  }
}

TEST_F(JobTest, KeyboardWriteShowsTheDefaultWriteBoxFirst) {
  UsePages({DeviceModel::K27});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  log_.Clear();
  SendFromPage(DeviceModel::K27, u"WRITE_K27DATA", 0);
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(log_.Starting("box"), ElementsAre("box DefaultWriteK27Data! / dd"));
  const std::vector<std::string> entries = log_.Entries();
  // If the box was never shown, this is the end of the list and the comparison below fails, as it
  // should.
  const auto box = std::find(entries.begin(), entries.end(), "box DefaultWriteK27Data! / dd");
  const auto write = std::find(entries.begin(), entries.end(), "write K27 0");
  // Without this check a missing write would be the end of the list, and a box found anywhere
  // would seem to come before it.
  ASSERT_NE(write, entries.end());
  EXPECT_LT(box, write);
}

TEST_F(JobTest, WritesThatComeDuringAJobRunAfterItOncePerPageAndKind) {
  UsePages(kAllModels);
  OpenMainFrame();
  // The start-up read is running: these requests wait for it. The keyboard's box is only shown
  // when its write is about to run.
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 7);
  SendFromPage(DeviceModel::K27, u"WRITE_K27DATA", 0);
  SendFromPage(DeviceModel::R8X, u"WRITE_R8XDATA", 5);
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 7);
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 8);
  // The pairs are the model number and the kind. The second T402 write of kind 7 is already
  // waiting, so it is dropped and the first keeps its place; kind 8 is a different write and goes
  // to the end.
  EXPECT_EQ(frame_->PendingWrites(), (std::vector<std::pair<int, int>>{{4, 7}, {1, 0}, {2, 5}, {4, 8}}));
  EXPECT_THAT(log_.Starting("box"), IsEmpty());
  // Only the start-up read has been given to the job starter. The writes are held by the window,
  // which starts the next one when the job before it has ended.
  EXPECT_EQ(jobs_.Waiting(), 1u);

  while (jobs_.RunNext()) host_->Pump();
  // Both writes and boxes are collected, since the keyboard's box must appear right before its own
  // write and not when the request was made.
  std::vector<std::string> order;
  for (const std::string& entry : log_.Entries()) {
    if (entry.rfind("write", 0) == 0 || entry.rfind("box", 0) == 0) order.push_back(entry);
  }
  EXPECT_THAT(order, ElementsAre("write T402 7", "box DefaultWriteK27Data! / dd", "write K27 0", "write R8X 5",
                                 "write T402 8"));
  EXPECT_TRUE(frame_->PendingWrites().empty());
  EXPECT_FALSE(ProgressOpen());
}

TEST_F(JobTest, AJobThatCannotStartClosesItsPopupAndSaysSo) {
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();

  platform::TraceCapture trace;
  jobs_.failStart = true;
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 3);
  // Checked without a Pump: the failed start has to be cleaned up before the request returns.
  EXPECT_FALSE(ProgressOpen());
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_TRUE(trace.Contains("could not be started")) << trace.Text();
  EXPECT_THAT(log_.Starting("write"), IsEmpty());

  // The window is not left busy: the next request runs.
  jobs_.failStart = false;
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 4);
  EXPECT_TRUE(ProgressOpen());
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(log_.Starting("write"), ElementsAre("write T402 4"));
}

TEST_F(JobTest, StartDeviceThreadPutsThePagesOfItsModelNumberIntoTheJob) {
  UsePages(kAllModels);
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  // Zero stands for all pages and 1 to 6 for one page each, in model order. A number beyond the
  // last model selects no page.
  const std::pair<int, std::vector<std::string>> table[] = {
      {0, {"write K27 9", "write R8X 9", "write R8X_Driver 9", "write T402 9", "write T417 9", "write T530 9"}},
      {1, {"write K27 9"}},
      {3, {"write R8X_Driver 9"}},
      {6, {"write T530 9"}},
      {7, {}},
  };
  for (const auto& [model, writes] : table) {
    log_.Clear();
    messages_.clear();
    // The job starts even when no page matches, and it still posts its start and end messages, so
    // the popup opens and closes as usual.
    ASSERT_TRUE(frame_->StartDeviceThread(model, &MainFrame::WriteThreadProc, 9));
    jobs_.RunNext();
    host_->Pump();
    EXPECT_EQ(log_.Starting("write"), writes) << model;
    EXPECT_THAT(Messages({1001, 1002}), ElementsAre("1001", "1002")) << model;
    EXPECT_FALSE(ProgressOpen()) << model;
  }
}

TEST_F(JobTest, RemovalDuringAJobWaitsForItAndLeavesThePopupToTheJob) {
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 2);
  log_.Clear();
  messages_.clear();
  frame_->PostMessage(uikit::WM_DEVICECHANGE, 0x8004, 5);
  host_->Pump();
  // The device must not be initialised again while the write may still be using it, so the removal
  // waits as a pending task.
  EXPECT_THAT(log_.Starting("InitMCUDevice"), IsEmpty());
  EXPECT_EQ(frame_->PendingTasks(), 1);
  EXPECT_TRUE(ProgressOpen());
  jobs_.RunNext();  // the write: its end closes the popup
  host_->Pump();
  EXPECT_FALSE(ProgressOpen());
  jobs_.RunNext();  // the removal, without a popup
  // Checked before the Pump: the removal ran as a job of its own and never opened the popup.
  EXPECT_FALSE(ProgressOpen());
  host_->Pump();
  EXPECT_THAT(log_.Starting("InitMCUDevice"), ElementsAre("InitMCUDevice_T402(13908,16416,0)"));
  // One end message belongs to the write and one to the removal. Each is followed by its own
  // profile notification.
  EXPECT_THAT(Messages({1002}), ElementsAre("1002", "1002"));
  EXPECT_THAT(log_.Starting("notify"), ElementsAre("notify T402 Update_Profile", "notify T402 Update_Profile"));
}

// Device tasks: panel and dialog work that runs as a device job, in order with the write jobs.
TEST_F(JobTest, DeviceTasksRunOnAJobThreadInOrderWithWritesAndCompleteOnTheUiThread) {
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  // The start-up read is running: a task and a write both wait for it, in the order they came.
  RunDeviceTask(DeviceModel::T402, MakeTask(
                                       [this] {
                                         log_.Add("task work");
                                         return true;
                                       },
                                       [this](bool ok) { log_.Add(ok ? "task done ok" : "task done failed"); }));
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 5);
  // Tasks and writes are counted separately but share one queue, so the task, which came first,
  // runs first.
  EXPECT_EQ(frame_->PendingTasks(), 1);
  EXPECT_EQ(frame_->PendingWrites(), (std::vector<std::pair<int, int>>{{4, 5}}));
  EXPECT_THAT(log_.Starting("task"), IsEmpty());

  jobs_.RunNext();  // the read
  host_->Pump();
  // The task runs without the popup; the write waits for it.
  EXPECT_FALSE(ProgressOpen());
  EXPECT_EQ(jobs_.Waiting(), 1u);
  jobs_.RunNext();  // the task
  EXPECT_THAT(log_.Starting("task"), ElementsAre("task work"));
  // The work is done, but the next job may not start yet: the window counts as busy until the
  // task's completion has been handled on the UI thread.
  EXPECT_EQ(jobs_.Waiting(), 0u);
  host_->Pump();  // its completion, then the waiting write starts
  EXPECT_THAT(log_.Starting("task"), ElementsAre("task work", "task done ok"));
  EXPECT_TRUE(ProgressOpen());
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(log_.Starting("write"), ElementsAre("write T402 5"));
  EXPECT_FALSE(ProgressOpen());
}

TEST_F(JobTest, AWaitingTaskIsReplacedByTheNewestOfTheSameKeyAndKeepsItsPlace) {
  UsePages({DeviceModel::T402, DeviceModel::T530});
  OpenMainFrame();
  // Makes a task that logs its work and its completion under the given name; the one called
  // "fails" returns false from its work.
  auto task = [this](const std::string& what, std::u16string key, bool popup = false) {
    return MakeTask(
        [this, what] {
          log_.Add("task " + what);
          return what != "fails";
        },
        [this, what](bool ok) { log_.Add("done " + what + (ok ? " ok" : " failed")); }, popup, std::move(key));
  };
  RunDeviceTask(DeviceModel::T402, task("fire 1 old", u"fire:1"));
  RunDeviceTask(DeviceModel::T402, task("fire 2", u"fire:2"));
  RunDeviceTask(DeviceModel::T530, task("other model", u"fire:1"));
  RunDeviceTask(DeviceModel::T402, task("fire 1 new", u"fire:1"));
  RunDeviceTask(DeviceModel::T402, task("fails", u""));
  RunDeviceTask(DeviceModel::T402, task("with popup", u"", true));
  // Six tasks were handed over and five wait. "fire 1 new" took the place of "fire 1 old" at the
  // front. The T530 task has the same key but another model, so it stays, and the two tasks with
  // empty keys stay side by side.
  EXPECT_EQ(frame_->PendingTasks(), 5);
  while (jobs_.RunNext()) host_->Pump();
  host_->Pump();
  EXPECT_THAT(log_.Starting("task"),
              ElementsAre("task fire 1 new", "task fire 2", "task other model", "task fails", "task with popup"));
  // "fire 1 old" is missing here as well: a replaced task neither runs nor completes, so its done
  // must not be relied on for cleaning up. A failed task does not stop those behind it.
  EXPECT_THAT(log_.Starting("done"), ElementsAre("done fire 1 new ok", "done fire 2 ok", "done other model ok",
                                                 "done fails failed", "done with popup ok"));
  EXPECT_FALSE(ProgressOpen());
}

TEST_F(JobTest, ATaskWhoseThreadCannotStartCompletesAsFailedAndLeavesTheWindowFree) {
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  jobs_.failStart = true;
  // Starts as true, so only a call of done with false can change it.
  bool result = true;
  RunDeviceTask(DeviceModel::T402, MakeTask([] { return true; }, [&result](bool ok) { result = ok; }));
  // No Pump comes before this: when the thread cannot start, done is called before RunDeviceTask
  // returns.
  EXPECT_FALSE(result);
  jobs_.failStart = false;
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 4);
  EXPECT_TRUE(ProgressOpen());
  jobs_.RunNext();
  host_->Pump();
  EXPECT_THAT(log_.Starting("write"), ElementsAre("write T402 4"));
}

TEST_F(JobTest, ATaskHoldsThePagesDeviceWorkLockAndWithoutAMainWindowRunsAtOnce) {
  services_.startThread = nullptr;  // real job threads
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  frame_->WaitForJobs();
  host_->Pump();
  std::thread::id taskThread;
  bool lockHeld = false;
  DevicePage* page = Page(DeviceModel::T402);
  RunDeviceTask(DeviceModel::T402, MakeTask(
                                       [&] {
                                         taskThread = std::this_thread::get_id();
                                         // The mutex is recursive, so the job's own thread could
                                         // lock it again and would learn nothing. Only another
                                         // thread can find out whether it is held.
                                         std::thread probe([&] {
                                           std::unique_lock<std::recursive_mutex> lock(page->DeviceWorkMutex(),
                                                                                       std::try_to_lock);
                                           lockHeld = !lock.owns_lock();
                                         });
                                         // Joined while the work still runs, so the probe looks at
                                         // the lock during the task and the result is written
                                         // before the test reads it.
                                         probe.join();
                                         return true;
                                       },
                                       nullptr));
  frame_->WaitForJobs();
  host_->Pump();
  EXPECT_NE(taskThread, std::thread::id());
  EXPECT_NE(taskThread, std::this_thread::get_id());
  EXPECT_TRUE(lockHeld);

  // Once the window has gone, a task runs at once on the calling thread.
  frame_->Close(1);
  host_->Pump();
  // The window no longer exists after the Pump, so the fixture's pointer and handle are cleared
  // before anything can use them.
  frame_ = nullptr;
  frameWindow_ = nullptr;
  const std::thread::id testThread = std::this_thread::get_id();
  bool ranHere = false;
  RunDeviceTask(DeviceModel::T402, MakeTask(
                                       [&] {
                                         ranHere = std::this_thread::get_id() == testThread;
                                         return true;
                                       },
                                       nullptr));
  // Neither a wait nor a Pump comes before this, so the work must have run inside the call.
  EXPECT_TRUE(ranHere);
}

// A one-shot gate between two threads.
class Gate {
 public:
  // The flag stays set, so a Wait that comes after Open passes at once and no signal is lost.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is checked again at each wake-up, because a condition variable may wake
    // without having been notified.
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST_F(JobTest, ClosingWaitsForTheRunningJobAfterUnhookingTheCallbacksAndBeforeFreeingThePages) {
  UsePages({DeviceModel::T402, DeviceModel::T530});
  services_.startThread = nullptr;  // real job threads
  Gate inside;
  Gate release;
  OpenMainFrame();
  // The start-up read has to be over first, or the write below would only be queued behind it.
  frame_->WaitForJobs();
  host_->Pump();
  // Runs on the job thread. It reports that the job is inside the page and then holds it there
  // until the other gate opens. The gates are locals of the test, which is sound only because
  // closing waits for this job.
  Page(DeviceModel::T402)->onWrite = [&](int) {
    inside.Open();
    release.Wait();
    log_.Add("write T402 done");
  };
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 2);
  // From here on the write is known to be running, so Close meets a busy page.
  inside.Wait();
  // The job stays inside the page until the libraries no longer call the pages.
  std::thread releaser([&] {
    for (;;) {
      // The callbacks are taken out in model order, so once T530's turn has come T402's is already
      // gone.
      const auto calls = log_.Starting("Device_SetCallBack_T530");
      if (!calls.empty()) break;
      std::this_thread::yield();
    }
    release.Open();
  });
  log_.Clear();
  frame_->Close(1);
  host_->Pump();
  // Joined before the gates and the lambda's other captures go out of scope.
  releaser.join();
  EXPECT_FALSE(uikit::IsWindow(frameWindow_));
  // The order is what matters: first no library can call a page any more, then the running write
  // ends, and only then are the pages freed. Freeing them earlier would pull T402 away from under
  // its own write.
  EXPECT_THAT(log_.Entries(), ElementsAre("Device_SetCallBack_T402(null,null)", "Device_SetCallBack_T530(null,null)",
                                          "write T402 done", "freed T402", "freed T530"));
  frame_ = nullptr;
  frameWindow_ = nullptr;
}

TEST_F(JobTest, WorkAJobHandsToTheUiThreadRunsThereAndNotOnceTheWindowCloses) {
  services_.startThread = nullptr;  // real job threads
  std::thread::id uiWork;
  Gate inside;
  Gate release;
  factory_.RegisterDevicePage(DeviceModel::T402, [&](MainFrame* owner) -> DevicePage* {
    auto* page = new FakePage(owner, DeviceModel::T402, &log_);
    // The read runs on a job thread and hands over a small piece of work, which notes the thread
    // that it runs on.
    page->onRead = [page, &uiWork] { page->RunOnUiThread([&uiWork] { uiWork = std::this_thread::get_id(); }); };
    page->onWrite = [&, page](int) {
      inside.Open();
      release.Wait();
      // Reached only after the gate has opened, so this work is handed over by a job that the
      // closing window is still waiting for.
      page->RunOnUiThread([this] { log_.Add("late work"); });
    };
    return page;
  });
  skin_->PlacePages({DeviceModel::T402});
  OpenMainFrame();
  frame_->WaitForJobs();
  // The handed-over work runs inside this Pump, on the thread that calls it.
  host_->Pump();
  // Run on the UI thread (this one), not on the job thread that handed it over.
  EXPECT_EQ(uiWork, std::this_thread::get_id());

  // A job that hands work over while the window is closing: the work is dropped with the window.
  SendFromPage(DeviceModel::T402, u"WRITE_T402DATA", 1);
  // Makes sure that the write is under way when Close is called.
  inside.Wait();
  std::thread releaser([&] {
    while (log_.Starting("Device_SetCallBack_T402").empty()) std::this_thread::yield();
    release.Open();
  });
  frame_->Close(1);
  host_->Pump();
  releaser.join();
  // A second Pump after the thread has ended gives any work still queued its chance to run, so the
  // empty log below means that it was really dropped.
  host_->Pump();
  EXPECT_FALSE(uikit::IsWindow(frameWindow_));
  EXPECT_TRUE(log_.Starting("late work").empty());
  frame_ = nullptr;
  frameWindow_ = nullptr;
}

}  // namespace
}  // namespace uitest
