#pragma once
// The main window's private window messages and the device-change codes it is sent, with the
// tables that turn them into notifications for the pages.

#include <array>
#include <optional>
#include <string_view>

#include "app/stores/device_model.h"
#include "uikit/types.h"

namespace mainframe {

// A device job has started (posted with wParam 0, lParam 20; nobody handles it).
inline constexpr uikit::UINT kMsgJobStarted = 1001;
// A device job, an arrival or a removal has ended (wParam 0, lParam 100).
inline constexpr uikit::UINT kMsgJobEnded = 1002;
inline constexpr uikit::LPARAM kJobStartedParam = 20;
inline constexpr uikit::LPARAM kJobEndedParam = 100;
// 1003 .. 1008: ask a page to redraw from its store (the program posts none itself).
inline constexpr uikit::UINT kMsgReadFirst = 1003;
inline constexpr uikit::UINT kMsgReadLast = 1008;
// 2000 .. 2005: a connected device could not be opened again after a removal.
inline constexpr uikit::UINT kMsgLostFirst = 2000;
inline constexpr uikit::UINT kMsgLostLast = 2005;
// Work that another thread hands to the UI thread (MainFrame::PostToUiThread).
inline constexpr uikit::UINT kMsgRunQueuedWork = uikit::WM_APP + 0x0101;
// The start-up read has read one device and found it connected: the device list shows it at once,
// so the first device's page is on screen while the devices after it are still being read.
inline constexpr uikit::UINT kMsgDeviceRead = uikit::WM_APP + 0x0102;
// After the first paint: build the next page that is not built yet, or, once every page is built,
// start the start-up read (lParam: the read job's operation). One page a turn of the message loop,
// so that the window goes on painting and taking input while its pages are built.
inline constexpr uikit::UINT kMsgBuildNextPage = uikit::WM_APP + 0x0103;

// WM_DEVICECHANGE: wParam is the event, lParam the type of the device header.
inline constexpr uikit::WPARAM kDbtDeviceArrival = 0x8000;
inline constexpr uikit::WPARAM kDbtDeviceRemoveComplete = 0x8004;
inline constexpr uikit::LPARAM kDbtDevtypDeviceInterface = 0x00000005;

// The model order of messages 1003 .. 1008 and 2000 .. 2005 (not the order of DeviceModel).
inline constexpr std::array<DeviceModel, kDeviceModelCount> kMessageModelOrder = {
    DeviceModel::K27,  DeviceModel::R8X,  DeviceModel::T402,
    DeviceModel::T417, DeviceModel::T530, DeviceModel::R8X_Driver};

// The message that tells the pages that `model`'s device was lost.
uikit::UINT LostMessage(DeviceModel model);
// The notification a private message becomes ("READ_T402DATA", "T402_Connet_Error"); nullopt for
// messages that become none.
std::optional<std::u16string_view> NotificationForMessage(uikit::UINT message);

// The model numbers of MainFrame::StartDeviceThread: 0 reads every page; 1 .. 6 name one page.
inline constexpr int kJobAllPages = 0;
// The job model number of a write notification ("WRITE_T402DATA" -> 4); nullopt for other names.
std::optional<int> WriteJobModelForNotification(std::u16string_view type);
// The device model of job model number 1 .. 6; nullopt for 0 and unknown numbers.
std::optional<DeviceModel> DeviceModelForJobModel(int jobModel);

}  // namespace mainframe
