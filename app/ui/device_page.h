#pragma once
// The base of every device settings page. The main window's page factory makes one page per
// model whose class name the layout holds ("MousePageT402"); the main window then reads the page
// on start and on device arrival, writes it when the page asks, and tells it when its device is
// lost. A page is a container of the main window's control tree that receives every notification
// of the main window, and a layout-builder callback for its own sub-pages.
//
// Threads: ReadAllFromDevice and WriteToDevice run on a device job's thread (start-up read, write
// requests, device arrival), never on the UI thread. Neither may touch controls directly: hand that
// work to the UI thread with RunOnUiThread. The main window never runs two of one page's device
// routines at once (DeviceWorkMutex).

#include <atomic>
#include <functional>
#include <mutex>

#include "app/binding/bound_export.h"
#include "app/stores/device_model.h"
#include "uikit/container.h"
#include "uikit/notify.h"

class MainFrame;

class DevicePage : public uikit::CContainerUI, public uikit::INotifyUI, public uikit::IDialogBuilderCallback {
 public:
  // Registers the page for every notification of `owner`'s window.
  DevicePage(MainFrame* owner, DeviceModel model);
  ~DevicePage() override;

  DeviceModel Model() const { return m_model; }
  MainFrame* Owner() const { return m_pOwner; }

  // Opens the device, reads every setting into the model's store, registers the device's change
  // callback where the model has one and refreshes the page; sets m_iConnected. The result is
  // the page's own (the main window does not look at it).
  virtual bool ReadAllFromDevice() = 0;
  // Writes the change of `writeKind` (the lParam of the page's write notification) to the device.
  // The keyboard page ignores the kind and writes everything.
  virtual bool WriteToDevice(int writeKind) = 0;

  // The page's notification routine; the default ignores everything.
  void Notify(uikit::TNotifyUI& msg) override;
  // The page's sub-pages by class name; the default makes none.
  uikit::CControlUI* CreateControl(const uikit::CDuiString& pstrClass) override;

  // Runs `work` on the UI thread, after the messages already queued there. Safe from any thread.
  void RunOnUiThread(std::function<void()> work);
  // Sends a write notification ("WRITE_T402DATA") queued, with the write kind as lParam: the main
  // window starts the write job when it arrives.
  void RequestWrite(int writeKind);

  // A page that comes into view (its device chosen in the main window, or its slot shown) calls
  // OnShown once it is visible.
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;

  // Builds the page's own controls (its layout, its sub-pages and what it takes from them) once.
  // A page of the main window is built when the window asks (after its first paint, before the
  // start-up read: the pages are hidden until a device is read); any other page when it joins a
  // window.
  void Build();
  bool IsBuilt() const { return m_bBuilt; }

  // Held by the main window around each call of ReadAllFromDevice and WriteToDevice.
  std::recursive_mutex& DeviceWorkMutex() { return m_deviceWork; }

  // 1 when the last read opened the device. Read by the main window on device arrival and
  // removal; written by the page on whatever thread reads it.
  std::atomic<int> m_iConnected{0};
  // Set by a page whose write made its device restart (the device leaves the bus and comes back)
  // and that waits for it to be read again; cleared when the page opens its device again. While it
  // is set the main window keeps the device listed and chosen, and reads the page again on the
  // first sign that the restart is over, even while the page still counts as connected.
  std::atomic<bool> m_bRestarting{false};

  // A device that does not open is what a read expects while the device restarts, or while the
  // page shows none (the read looks whether it has come); otherwise it is a failure. For the trace.
  static constexpr ExpectedResult kAwayWhileRestarting{"away, restarting"};
  static constexpr ExpectedResult kNotConnected{"not connected"};
  ExpectedResult OpenExpectation() const {
    if (m_bRestarting.load()) return kAwayWhileRestarting;
    return m_iConnected.load() == 1 ? kOnlySuccessExpected : kNotConnected;
  }

 protected:
  // The page's own set-up, run once by Build on the UI thread.
  virtual void BuildPage() {}
  // Called on the UI thread when the page has come into view; the default does nothing.
  virtual void OnShown() {}

  MainFrame* m_pOwner;

 private:
  void DoInit() final;

  DeviceModel m_model;
  std::recursive_mutex m_deviceWork;
  bool m_bBuilt = false;
};
