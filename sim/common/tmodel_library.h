#pragma once
// The working of the T417 and T530 stand-in libraries: the T402 library's device object
// (devicelib/device.h), built with the model's memory maps, behind the model's limits. Each
// operation takes the name of the export it serves, checks the arguments, calls the device object
// and records the call in the call log. Results are those of the T402 library: 0 / -1, and the
// full read's own code.

#include <cstdint>
#include <vector>

#include "devicelib/device.h"
#include "sim/common/call_log.h"

namespace sim::tmodel {

struct ModelLimits {
  const char* library;     // name in the call log: "CorvaneTek_T417"
  ::t402::ModelMaps maps;  // where the model keeps its regions
  int profiles;            // key modes 0 to profiles - 1, key tables 1 to profiles
  int fireScriptLength;    // bytes of one rapid-fire script
  int maxMacroData;        // the longest macro (its data bytes) handed out or taken
};

class Library {
 public:
  explicit Library(const ModelLimits& limits);

  ::t402::Device& Device() { return device_; }
  const ModelLimits& Limits() const { return limits_; }
  int Log(const char* name, std::vector<CallArg> args, int result);

  int Init(const char* name, int vid, int pid, int fireTab);
  int ReadAll(const char* name);
  int GetBreathMode(const char* name, int* mode);
  int SetBreathMode(const char* name, int mode);  // 0 to 14
  int GetVid(const char* name, int* vid);
  int SetVid(const char* name, int vid);
  int GetPid(const char* name, int* pid);
  int SetPid(const char* name, int pid);
  int GetCpiCount(const char* name, int* count);
  int SetCpiCount(const char* name, int count);  // 1 to 8
  int GetCpiValue(const char* name, int stage, int* value);
  int SetCpiValue(const char* name, int stage, int value);
  int GetCpiColor(const char* name, int stage, unsigned char* r, unsigned char* g, unsigned char* b);
  int SetCpiColor(const char* name, int stage, int r, int g, int b);
  int GetUserColor(const char* name, int n, unsigned char* r, unsigned char* g, unsigned char* b);
  int SetUserColor(const char* name, int n, int r, int g, int b);  // n 1 to 10
  int GetProductString(const char* name, char* text);
  int SetProductString(const char* name, const char* text);
  int GetCurrentStage(const char* name, int* stage);
  int SetCurrentStage(const char* name, int stage);
  int GetKey(const char* name, int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
             unsigned char* b3);
  int SetKey(const char* name, int table, int key, int b0, int b1, int b2, int b3);
  int ImportBaseMacro(const char* name, const unsigned char* area);
  int ImportPatch(const char* name, const unsigned char* patch);
  int ImportConfiguration(const char* name, const unsigned char* image);  // always -1
  int GetReportRate(const char* name, int* code);
  int SetReportRate(const char* name, int code);  // the mouse restarts
  int GetRotation(const char* name, int* degrees);
  int SetRotation(const char* name, int degrees);  // 0, 90, 180 or 270
  // The lighting rate (0 to 7) alone, or with the breath flag (0 or 1) and the LED type switch
  // (notRgb 0 or 1, which the library takes and the mouse does not store).
  int GetBreathRate(const char* name, int* rate);
  int SetBreathRate(const char* name, int rate);
  int GetBreathRate(const char* name, int* rate, int* flag, int notRgb);
  int SetBreathRate(const char* name, int rate, int flag, int notRgb);
  int SaveImage(const char* name, unsigned char* image);
  int GetImage(const char* name, unsigned char* image, int size);          // size 1 to 2048
  int WriteImage(const char* name, const unsigned char* image, int flag);  // flag 0 or 1; restarts
  int GetDataByAddress(const char* name, int* value, int address);
  int GetKeyMode(const char* name, int* mode);
  int SetKeyMode(const char* name, int mode);
  int GetFireKey(const char* name, int which, int* value, int* number);
  int SetFireKey(const char* name, int which, int value, int number);  // value 0 to 255, number 0 to 0xFFFF
  int SetMacro(const char* name, int index, const unsigned char* header, const unsigned char* data, int length);
  int GetMacro(const char* name, int index, unsigned char* header, unsigned char* data, int* address, int* size);
  int GetFireMacro(const char* name, int index, unsigned char* script, int* p1, int* p2, int* r, int* g, int* b);
  int SetFireMacro(const char* name, int index, const unsigned char* script, int p1, int p2, int r, int g, int b);
  int GetChangeData(const char* name, int* data);
  int SetCallBack(const char* name, DeviceEventCallBack callback, void* user);

 private:
  const ModelLimits limits_;
  ::t402::Device device_;
};

}  // namespace sim::tmodel
