/*
 * Lookups between device models, window messages, page notifications and job numbers. Message
 * numbers follow kMessageModelOrder while job numbers follow DeviceModel, so an offset of one kind
 * must not index the other's table.
 */
#include "app/ui/mainframe_messages.h"

#include "app/stores/string_constants.h"

namespace mainframe {

uikit::UINT LostMessage(DeviceModel model) {
  for (size_t i = 0; i < kMessageModelOrder.size(); ++i) {
    // T402 stands third in the table, so its message is 2000 + 2 = 2002.
    if (kMessageModelOrder[i] == model) return kMsgLostFirst + static_cast<uikit::UINT>(i);
  }
  return 0;
}

std::optional<std::u16string_view> NotificationForMessage(uikit::UINT message) {
  if (message >= kMsgReadFirst && message <= kMsgReadLast) {
    return DeviceNotifyNames::Read[ModelIndex(kMessageModelOrder[message - kMsgReadFirst])];
  }
  if (message >= kMsgLostFirst && message <= kMsgLostLast) {
    return DeviceNotifyNames::ConnectError[ModelIndex(kMessageModelOrder[message - kMsgLostFirst])];
  }
  return std::nullopt;
}

// Job model numbers 1 .. 6 follow the DeviceModel order: K27, R8X, R8X_Driver, T402, T417, T530.
std::optional<int> WriteJobModelForNotification(std::u16string_view type) {
  for (DeviceModel model : kAllDeviceModels) {
    if (DeviceNotifyNames::Write[ModelIndex(model)] == type) return static_cast<int>(ModelIndex(model)) + 1;
  }
  return std::nullopt;
}

std::optional<DeviceModel> DeviceModelForJobModel(int jobModel) {
  // Tested before the subtraction: job model 0 would become -1, a huge index once cast to size_t.
  if (jobModel < 1 || jobModel > static_cast<int>(kDeviceModelCount)) return std::nullopt;
  return kAllDeviceModels[static_cast<size_t>(jobModel - 1)];
}

}  // namespace mainframe
