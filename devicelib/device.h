#pragma once
// The library's one device object: the transport to the mouse, the copy of its configuration
// memory with the settings derived from it, the watcher thread that reports changes made with the
// mouse's own buttons, and the reconnection after a restart. Every exported operation runs under
// the object's lock, which also keeps each transfer whole; waits and callbacks run outside it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devicelib/CorvaneTek_T402.h"
#include "devicelib/macro_area.h"
#include "devicelib/memory_map.h"
#include "devicelib/transport.h"

namespace t402 {

// The library's copy of the memory regions, each as last read from or written to the mouse.
struct ConfigCopy {
  std::array<uint8_t, kMemorySize> readBuffer{};
  std::array<uint8_t, 164> blockA{};
  std::array<uint8_t, 28> blockB{};
  std::array<std::array<uint8_t, kKeyTableLength>, 3> keyTables{};
  std::array<uint8_t, 12> fireKeys{};
  // Sized by the model's maps.
  std::vector<uint8_t> fireMacrosNew;
  std::vector<uint8_t> fireMacrosOld;
  std::vector<uint8_t> macroAreaNew;
  std::vector<uint8_t> macroAreaOld;
  std::array<uint8_t, 96> ledStrip{};
  std::array<uint8_t, 8> ledMode{};
  std::array<uint8_t, 16> ledRecord{};
};

class Device {
 public:
  static Device& Instance();
  // A device object for a mouse whose regions lie as `maps` says (the T402's by default).
  explicit Device(const ModelMaps& maps = kT402Maps);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Opening, reading, watching, restarting, whole images.
  int Init(int vid, int pid, int fireTab);
  Result ReadAll(int* isNewLayout);
  int SetCallBack(DeviceEventCallBack callback, void* user);
  int SetResetCallBack(DeviceResetCallBack callback, void* user);
  int SaveImage(unsigned char* image);
  int WriteImage(const unsigned char* image, int skipCheck);
  int GetDataByAddress(int* value, int address);
  int GetChangeData(int* data);

  // Settings.
  int GetVid(int* vid);
  int SetVid(int vid);
  int GetPid(int* pid);
  int SetPid(int pid);
  int GetProductString(char* text);
  int SetProductString(const char* text);
  int GetCpiCount(int* count);
  int SetCpiCount(int count);
  int GetCurrentStage(int* stage);
  int SetCurrentStage(int stage);
  int GetCpiValue(int stage, int* value);
  int SetCpiValue(int stage, int value);
  int GetCpiColor(int stage, unsigned char* r, unsigned char* g, unsigned char* b);
  int SetCpiColor(int stage, int r, int g, int b);
  int GetUserColor(int n, unsigned char* r, unsigned char* g, unsigned char* b);
  int SetUserColor(int n, int r, int g, int b);
  int GetReportRate(int* code);
  int SetReportRate(int code);
  int GetRotation(int* degrees);
  int SetRotation(int degrees);
  int GetKeyMode(int* mode);
  int SetKeyMode(int mode);
  int GetKey(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2, unsigned char* b3);
  int SetKey(int table, int key, int b0, int b1, int b2, int b3);
  int GetFireKey(int which, int* value, int* number);
  int SetFireKey(int which, int value, int number);
  int GetFireMacro(int slot, unsigned char* record, int* p1, int* p2, int* r, int* g, int* b);
  int SetFireMacro(int slot, const unsigned char* record, int p1, int p2, int r, int g, int b);

  // Lighting and patch.
  int GetBreathMode(int* mode);
  int SetBreathMode(int mode);
  int GetBreathRate(int* rate, int* flag);
  int SetBreathRate(int rate, int flag);
  int GetVoiceControl(unsigned char* level, unsigned char* bit6, unsigned char* bit7);
  int SetVoiceControl(int level, int bit6, int bit7);
  int GetLedPower(int* off);
  int SetLedPower(int on);
  int GetStripColor(int index, unsigned char* r, unsigned char* g, unsigned char* b);
  int SetStripColor(int index, int r, int g, int b);
  int GetLedModeBytes(unsigned char* bytes);
  int SetLedModeBytes(const unsigned char* bytes);
  int ImportPatch(const unsigned char* patch);

  // Bytes that only a model's own exports use, outside every region above: read from and
  // written to the mouse at once (0 / -1).
  int ReadBytes(int address, int length, unsigned char* out);
  int WriteBytes(int address, int length, const unsigned char* data);

  // Macro area.
  int GetMacro(int index, unsigned char* header, unsigned char* data, int* address, int* size);
  int SetMacro(int index, const unsigned char* header, const unsigned char* data, int length);
  int ImportBaseMacro(const unsigned char* area);
  int ExportBaseMacro(unsigned char* area);

 private:
  class Scope;
  struct Watcher;

  Result OpenLocked(int vid, int pid, int fireTab, bool byCaller);
  void StartWatcherLocked();
  void StopWatcherLocked();
  void WatcherLoop(const std::shared_ptr<Watcher>& watcher);
  Result RestartLocked();
  // A single byte written back after the mouse was switched away from it (a profile or stage
  // switch that makes the mouse take new data): resent like a lost chunk, so that one lost
  // report does not leave the mouse on the value it was only switched to for a moment.
  Result WriteBackByte(int address, uint8_t value);
  Result WriteBlockA();
  Result WriteBlockB();
  Result WriteLedRecord();
  Result WriteMacroAreaLocked();
  uint8_t* MacroAreaCopy();
  uint8_t* FireMacroCopy();

  const ModelMaps maps_;
  std::mutex mutex_;
  Transport transport_;
  ConfigCopy copy_;

  int vid_ = 0;
  int pid_ = 0;
  int fireTab_ = 0;
  int cpiCountMinusOne_ = 0;
  int currentStage_ = 0;
  std::array<int, kCpiStages> cpiValue_{};
  int reportRate_ = 0;
  int rotation_ = 0;
  int breathMode_ = 0;
  int breathEffect_ = 0;
  int breathRate_ = 0;
  int breathFlag_ = 0;
  int keyMode_ = 1;
  int profileFlags_ = 0;
  std::array<uint8_t, kProductStringLength> productString_{};
  std::vector<MacroRecord> macros_;

  // The watcher runs after a full read whose checksums passed, on the input handle of the open
  // in force; a failed open by the caller ends it, and a reconnection after a restart brings it
  // back when it ran before the restart.
  bool watcherWanted_ = false;
  bool resumeWatcherAfterRestart_ = false;
  std::shared_ptr<Watcher> watcher_;
  std::thread watcherThread_;
  std::vector<std::thread> retired_;  // stopped watchers, joined once the lock is released

  DeviceEventCallBack changeCallback_ = nullptr;
  DeviceResetCallBack resetCallback_ = nullptr;
  void* userWord_ = nullptr;
};

}  // namespace t402
