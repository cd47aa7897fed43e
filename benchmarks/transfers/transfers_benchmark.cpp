// Transfers per user operation, for every model's simulated device and every write kind of every
// page: the real page code, driven as the page tests drive it (the controls' notifications, the
// dialogs' answers, the page's write path on a job thread), against the simulated mice and
// keyboard. Each benchmark is one operation on a freshly read device; its counters are what the
// operation sent and the least its device protocol needs:
//
// - T402, T417, T530: HID feature reports (each 8-byte SetFeature or GetFeature the mouse saw);
// - R8X, R8X_Driver, K27 (stand-in libraries that reach their device in-process): library calls,
//   with the device transfers those calls made as a second counter.
//
// After the run a markdown table (operation | sent | minimum) is printed. The minimum of each
// operation is worked out from the mouse's command set next to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "k27_fixture.h"
#include "keyedit/device_macros.h"
#include "page_fixture.h"
#include "pages/common/control_name.h"
#include "pages/common/subpages.h"
#include "pages/lightstrip/uart_led_edit.h"
#include "r8x_fixture.h"
#include "t417_fixture.h"
#include "t530_fixture.h"

namespace {

// T402 protocol sizes (8-byte reports, 7 data bytes each).
constexpr int Chunks(int bytes) { return (bytes + 6) / 7; }
constexpr int kSingleWrite = 1;                                    // command 0x05
constexpr int BlockWrite(int bytes) { return 1 + Chunks(bytes); }  // command 0x07 and its chunks
constexpr int BlockRead(int bytes) { return 1 + Chunks(bytes); }   // command 0x09 and its replies
constexpr int kFullRead = BlockRead(2048);                         // 1 + 293
constexpr int kIdentify = 2;                                       // command 0x0D and its reply
// A stage value: its half byte, the current stage switched to a neighbour and back.
constexpr int kCpiValue = 3 * kSingleWrite;
// A stage colour: its three bytes, then block A (164 bytes) with its new checksum.
constexpr int kCpiColor = kSingleWrite + BlockWrite(164);
// A button: the key tables as a block (two tables of 49 bytes on the new layout, three on the old),
// block B read back (28 bytes), the profile byte switched away and back.
constexpr int KeyWrite(int tables) { return BlockWrite(49 * tables) + BlockRead(28) + 2 * kSingleWrite; }
// Key mode: the four LED power group bytes and the profile byte.
constexpr int kKeyMode = 5 * kSingleWrite;
// Fire key: the three fire keys' block (12 bytes).
constexpr int kFireKey = BlockWrite(12);
// Report rate: two bytes, then the restart command. The T402 library opens the mouse again when it
// is back (the identification); the T417 and T530 pages wait for its arrival, which reads it whole.
constexpr int kReportRate = 2 * kSingleWrite + 1;
// A whole image: the memory as a block, the restart command.
constexpr int kImageWrite = BlockWrite(2048) + 1;
// Lighting of the old layout and of the T417 and T530: the LED record (16 bytes) and two registers.
constexpr int kLedRate = BlockWrite(16) + 2;
// A stage write of a model whose library's copy is not trusted to leave anything out (T417, T530):
// the current stage and the stage count (a byte each), the stage's value and its colour.
constexpr int kWholeStageWrite = 2 * kSingleWrite + kCpiValue + kCpiColor;

struct Row {
  std::string model;
  std::string operation;
  std::string unit;
  double sent = 0;
  double minimum = 0;
  double transfers = -1;  // device transfers of a stand-in's calls
};
std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

void Report(benchmark::State& state, Row row) {
  state.counters["sent"] = row.sent;
  state.counters["minimum"] = row.minimum;
  if (row.transfers >= 0) state.counters["transfers"] = row.transfers;
  for (Row& r : Rows()) {
    if (r.model == row.model && r.operation == row.operation) {
      r = row;
      return;
    }
  }
  Rows().push_back(std::move(row));
}

template <class Fixture>
struct Driven : Fixture {
  void TestBody() override {}
  void Begin() {
    Fixture::SetUpTestSuite();
    Fixture::SetUp();
  }
  void End() { Fixture::TearDown(); }
};

// ---- T-models ----------------------------------------------------------------------------------

// What a T-model operation does with the page (the user's edit) and what it may send.
template <class D>
struct TOperation {
  std::string name;
  int minimum;
  std::function<void(D&)> edit;  // the user's edit; the write requests it makes run after it
  bool connected = true;         // false: the operation is the arrival itself
  void (*prepare)() = nullptr;   // before the page is built
};

struct T402Driver : Driven<pagetest::T402PageTest> {
  using pagetest::T402PageTest::fileAnswer_;
  using pagetest::T402PageTest::mouse_;
  using pagetest::T402PageTest::testDir_;
  static constexpr const char* kFactoryButton = "reset_data_%s_1";
  static constexpr bool kRateWritten = false;
  // The T402 library keeps its copy equal to the mouse: a write leaves out what the copy holds.
  static constexpr bool kCopyTrusted = true;
  static constexpr const char* kModel = "T402";
  static constexpr DeviceModel kDevice = DeviceModel::T402;
  using Traits = pages::T402Traits;
  void Connect() { this->OpenConnected(); }
  void Arrive() {
    this->PlugMouse();
    this->OpenPage();
    this->mouse_->ClearLog();
    this->ReadOnJobThread();
  }
  size_t Sent() { return mouse_->LogSize(); }
  void ClearSent() {
    if (mouse_) mouse_->ClearLog();
  }
  std::vector<int>& Writes() { return window_->writes; }
  uikit::HeadlessHost& Host() { return *host_; }
  uikit::CPaintManagerUI& Paint() { return window_->GetPaintManager(); }
  bool Write(int kind) { return this->WriteOnJobThread(kind); }
};

struct T417Driver : Driven<t417test::T417PageTest> {
  using t417test::T417PageTest::fileAnswer_;
  using t417test::T417PageTest::mouse_;
  using t417test::T417PageTest::testDir_;
  static constexpr const char* kFactoryButton = "reset_data1_%s";
  static constexpr bool kRateWritten = true;
  static constexpr bool kCopyTrusted = false;
  static constexpr const char* kModel = "T417";
  static constexpr DeviceModel kDevice = DeviceModel::T417;
  using Traits = pages::T417Traits;
  void Connect() { this->OpenConnected(); }
  void Arrive() {
    this->PlugMouse();
    this->OpenPage();
    this->mouse_->ClearLog();
    this->ReadOnJobThread();
  }
  size_t Sent() { return mouse_->LogSize(); }
  void ClearSent() {
    if (mouse_) mouse_->ClearLog();
  }
  std::vector<int>& Writes() { return window_->writes; }
  uikit::HeadlessHost& Host() { return *host_; }
  uikit::CPaintManagerUI& Paint() { return window_->GetPaintManager(); }
  bool Write(int kind) { return this->WriteOnJobThread(kind); }
};

struct T530Driver : Driven<t530test::T530PageTest> {
  using t530test::T530PageTest::fileAnswer_;
  using t530test::T530PageTest::mouse_;
  using t530test::T530PageTest::testDir_;
  static constexpr const char* kFactoryButton = "reset_data_%s_1";
  static constexpr bool kRateWritten = true;
  static constexpr bool kCopyTrusted = false;
  static constexpr const char* kModel = "T530";
  static constexpr DeviceModel kDevice = DeviceModel::T530;
  using Traits = pages::T530Traits;
  void Connect() { this->OpenConnected(); }
  void Arrive() {
    this->PlugMouse();
    this->OpenPage();
    this->mouse_->ClearLog();
    this->ReadOnJobThread();
  }
  size_t Sent() { return mouse_->LogSize(); }
  void ClearSent() {
    if (mouse_) mouse_->ClearLog();
  }
  std::vector<int>& Writes() { return window_->writes; }
  uikit::HeadlessHost& Host() { return *host_; }
  uikit::CPaintManagerUI& Paint() { return window_->GetPaintManager(); }
  bool Write(int kind) { return this->WriteOnJobThread(kind); }
};

template <class D>
std::string Name(const char* pattern) {
  std::string name = pattern;
  const size_t at = name.find("%s");
  if (at != std::string::npos) name.replace(at, 2, D::kModel);
  return name;
}

template <class D>
void Notify(D& d, const std::string& control, const char16_t* type) {
  uikit::CControlUI* c = d.Paint().FindControl(platform::FromUtf8(control));
  if (c == nullptr) return;
  d.Paint().SendNotify(c, type);
  d.Host().Pump();
}

template <class D>
void Slide(D& d, const std::string& name, int value) {
  auto* slider = dynamic_cast<uikit::CSliderUI*>(d.Paint().FindControl(platform::FromUtf8(name)));
  if (slider == nullptr) return;
  slider->SetValue(value);
  Notify(d, name, u"valuechanging");
  Notify(d, name, u"valuechanged");
}

template <class D>
void Choose(D& d, const std::string& name) {
  auto* option = dynamic_cast<uikit::COptionUI*>(d.Paint().FindControl(platform::FromUtf8(name)));
  if (option == nullptr) return;
  option->Selected(true, true);
  d.Host().Pump();
}

template <class D>
void Type(D& d, const std::string& name, const char16_t* text) {
  uikit::CControlUI* edit = d.Paint().FindControl(platform::FromUtf8(name));
  if (edit == nullptr) return;
  edit->SetText(text);
  Notify(d, name, u"textchanged");
}

// The colour picker answers with this colour.
template <class D>
void PickColour(D& d, const std::string& button) {
  d.Host().SetModalHandler([](uikit::CWindowWnd& dialog) {
    auto& pm = *dialog.GetPaintManager();
    const std::pair<const char16_t*, const char16_t*> edits[] = {
        {u"r_edit", u"18"}, {u"g_edit", u"52"}, {u"b_edit", u"86"}};
    for (const auto& [name, text] : edits) {
      pm.FindControl(name)->SetText(text);
      pm.SendNotify(pm.FindControl(name), u"textchanged");
    }
    pm.SendNotify(pm.FindControl(u"okbtn"), u"click");
  });
  Notify(d, button, u"click");
  d.Host().SetModalHandler(nullptr);
}

// A button dialog that answers Ctrl+A.
template <class D>
void AssignCtrlA(D& d, const std::string& icon) {
  pages::RegisterKeyDialog(
      D::kDevice, [](uikit::CPaintManagerUI&, int, const ProfileKeyRecord_T402& record, pages::KeyDialogDone done) {
        done(ProfileKeyRecord_T402{2, 0x01, 0x04, 0x00, record.KeyIndex});
        return true;
      });
  Notify(d, icon, u"click");
}

// Runs the write requests the edit made, as the main window's write jobs do (one per kind).
template <class D>
void RunRequestedWrites(D& d) {
  d.Host().Pump();
  std::vector<int> kinds;
  for (int kind : d.Writes()) {
    bool seen = false;
    for (int k : kinds) seen = seen || k == kind;
    if (!seen) kinds.push_back(kind);
  }
  d.Writes().clear();
  for (int kind : kinds) d.Write(kind);
}

template <class D>
void RunT(benchmark::State& state, const TOperation<D>& op, const char* unit) {
  double sent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    D d;
    d.Begin();
    if (op.prepare) op.prepare();
    if (op.connected) d.Connect();
    d.ClearSent();
    state.ResumeTiming();
    if (op.connected) {
      op.edit(d);
      RunRequestedWrites(d);
    } else {
      d.Arrive();
    }
    state.PauseTiming();
    sent = static_cast<double>(d.Sent());
    if (const char* dump = std::getenv("HALBERD_TRANSFERS_DUMP"); dump != nullptr && op.name == dump) {
      // The commands of the operation, for working out where reports go.
      for (const auto& r : d.mouse_->Log()) {
        if (r.set && r.bytes[0] == 0x40) {
          std::fprintf(stderr, "%02x %02x %02x %02x %02x %02x %02x\n", r.bytes[1], r.bytes[2], r.bytes[3], r.bytes[4],
                       r.bytes[5], r.bytes[6], r.bytes[7]);
        }
      }
    }
    d.End();
    state.ResumeTiming();
  }
  Report(state, Row{D::kModel, op.name, unit, sent, static_cast<double>(op.minimum)});
}

// An image file of the mouse's own memory for the import.
template <class D>
void ChooseImageFile(D& d) {
  const auto image = d.mouse_->MemoryImage();
  const std::filesystem::path file = d.testDir_ / "image.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  d.fileAnswer_ = platform::FromUtf8(file.string());
}

// keyTables: tables a key write sends; reconnect: what the library sends when it opens the mouse
// again after a restart (the T402's handshake: the identification); restartRead: what the page
// reads when the mouse is back before the write job ends; imageOpen: the open before an image is
// written (the T402 page opens the mouse first, as every export does, so that the image goes to the
// mouse plugged in now; the T417 and T530 pages write only into the mouse they have read); macroArea: the bytes of the
// macro area, written whole with each macro.
template <class D>
std::vector<TOperation<D>> TModelOperations(int keyTables, int fullRead, int reconnect, int restartRead, int imageOpen,
                                            int macroArea) {
  using Traits = typename D::Traits;
  std::vector<TOperation<D>> ops = {
      {"full read at arrival", fullRead, nullptr, false},
      {"profile (kind 1)", kKeyMode, [](D& d) { Notify(d, Name<D>("profile2_%s"), u"click"); }},
      {"DPI value (kind 2)", D::kCopyTrusted ? kCpiValue : kWholeStageWrite,
       [](D& d) { Slide(d, Name<D>("result_DPI3_slider_%s"), 9); }},
      {"DPI value moved three times before its write (kind 2)", D::kCopyTrusted ? kCpiValue : kWholeStageWrite,
       [](D& d) {
         for (int v : {7, 8, 9}) Slide(d, Name<D>("result_DPI3_slider_%s"), v);
       }},
      {"DPI colour (kind 2)", D::kCopyTrusted ? kCpiColor : kWholeStageWrite,
       [](D& d) { PickColour(d, Name<D>("result_DPI3_color_%s")); }},
      // The current stage alone, or with the stage count where the copy is not trusted.
      {"current DPI stage (kind 2)", D::kCopyTrusted ? kSingleWrite : 2 * kSingleWrite,
       [](D& d) { Choose(d, Name<D>("result_DPI4_check_%s")); }},
      {"DPI stage count (kind 2)", 2 * kSingleWrite,
       [](D& d) {
         d.Host().ChooseComboItem(d.Paint().FindControl(platform::FromUtf8(Name<D>("result_DPI_count_setting_%s"))), 2);
       }},
      {"button assignment (kind 3)", KeyWrite(keyTables),
       [](D& d) { AssignCtrlA(d, Name<D>("profile_key_icon_%s_3")); }},
      {"fire key count and time (kind 4)", kFireKey,
       [](D& d) {
         Type(d, Name<D>("result_fire_count1_%s"), u"6");
         Type(d, Name<D>("result_fire_time1_%s"), u"300");
         Notify(d, Name<D>("result_fire_time1_%s"), u"killfocus");
       }},
      {"report rate (kind 7, restarts)", kReportRate + reconnect,
       [](D& d) { Notify(d, Name<D>("result_report_icon_rate4_%s"), u"click"); }},
      // Where the copy is not trusted, the lighting write sends the rate and the mode both.
      {"lighting mode (kind 8)", D::kCopyTrusted ? kSingleWrite : kLedRate + kSingleWrite,
       [](D& d) { Choose(d, platform::ToUtf8(pages::ControlName(Traits::kLedModes[2], Traits::kSuffix))); }},
      {"lighting speed (kind 8)", D::kCopyTrusted ? (D::kRateWritten ? kLedRate : 0) : kLedRate + kSingleWrite,
       [](D& d) { Slide(d, Name<D>("result_mode_speed_%s"), 5); }},
      {"image export (kind 10)", kIdentify + kFullRead,
       [](D& d) {
         d.fileAnswer_ = platform::FromUtf8((d.testDir_ / "export.bin").string());
         Notify(d, Name<D>("save_data_%s"), u"click");
       }},
      {"image import (kind 11, restarts)", imageOpen + kImageWrite + reconnect + restartRead,
       [](D& d) {
         ChooseImageFile(d);
         Notify(d, Name<D>("import_data_%s"), u"click");
       }},
      {"factory profile 1 (restarts)", imageOpen + kImageWrite + reconnect + restartRead,
       [](D& d) { Notify(d, Name<D>(D::kFactoryButton), u"click"); }},
      {"macro assignment and re-read", BlockWrite(macroArea),
       [](D& d) {
         std::thread job([] {
           keyedit::DeviceMacroBook book(D::kDevice, keyedit::KeySlot{0, 2}, keyedit::KeyRecord{});
           keyedit::KeyRecord record;
           book.PlaceMacro(*MakeMacroItem(u"Bench", {0x82, 0x07, 0xFC, 0x00}), &record);
         });
         job.join();
         d.Host().Pump();
       }},
  };
  return ops;
}

template <class D>
void RegisterT(const std::vector<TOperation<D>>& ops) {
  for (const auto& op : ops) {
    benchmark::RegisterBenchmark((std::string(D::kModel) + "/" + op.name).c_str(),
                                 [op](benchmark::State& state) { RunT<D>(state, op, "HID reports"); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// ---- stand-in libraries: R8X, R8X_Driver, K27 -------------------------------------------------

template <class Model>
struct R8xDriver : Driven<r8xtest::R8xFamilyFixture<Model>> {
  using Base = r8xtest::R8xFamilyFixture<Model>;
  static constexpr const char* kModel = Model::kSuffix;
  void Connect() { this->OpenConnected(); }
  void Arrive() {
    this->PlugMouse();
    this->OpenPage();
    Clear();
    this->ReadOnJobThread();
  }
  void Clear() {
    sim::ClearCalls();
    transfers0_ = this->mouse_ ? this->mouse_->TransferCount() : 0;
  }
  static const char* Library() { return Model::kLibrary; }
  size_t Calls() { return sim::Calls(Model::kLibrary).size(); }
  int Transfers() { return this->mouse_->TransferCount() - transfers0_; }
  void Click(const std::string& name) { Base::Click(this->S(name)); }
  void Select(const std::string& name) { Base::Select(this->S(name)); }
  void SetSlider(const std::string& name, int v) { Base::SetSlider(this->S(name), v); }
  void TypeInto(const std::string& name, const std::string& t) { Base::TypeInto(this->S(name), t); }
  void Runs() { this->RunWrites(); }
  int transfers0_ = 0;
};

struct K27Driver : Driven<k27test::KeyboardPageTest> {
  static constexpr const char* kModel = "K27";
  void Connect() { OpenConnected(); }
  void Arrive() {
    PlugKeyboard();
    OpenPage();
    Clear();
    ReadOnJobThread();
  }
  void Clear() {
    sim::ClearCalls();
    transfers0_ = keyboard_ ? keyboard_->TransferCount() : 0;
  }
  static const char* Library() { return k27test::kLibrary; }
  size_t Calls() { return sim::Calls(k27test::kLibrary).size(); }
  int Transfers() { return keyboard_->TransferCount() - transfers0_; }
  void Click(const std::string& name) { KeyboardPageTest::Click(name); }
  void Select(const std::string& name) { KeyboardPageTest::Select(name); }
  void SetSlider(const std::string& name, int v) { KeyboardPageTest::SetSlider(name, v); }
  void TypeInto(const std::string&, const std::string&) {}
  void Runs() {
    if (!window_->writes.empty()) WriteOnJobThread();
    window_->writes.clear();
    RunTasks();
  }
  int transfers0_ = 0;
};

template <class D>
struct SOperation {
  std::string name;
  int minimum;  // library calls
  std::function<void(D&)> edit;
  bool connected = true;
};

template <class D>
void RunS(benchmark::State& state, const SOperation<D>& op) {
  double calls = 0;
  double transfers = 0;
  for (auto _ : state) {
    state.PauseTiming();
    D d;
    d.Begin();
    if (op.connected) d.Connect();
    d.Clear();
    state.ResumeTiming();
    if (op.connected) {
      op.edit(d);
      d.Runs();
    } else {
      d.Arrive();
    }
    state.PauseTiming();
    calls = static_cast<double>(d.Calls());
    transfers = d.Transfers();
    if (const char* dump = std::getenv("HALBERD_TRANSFERS_DUMP"); dump != nullptr && op.name == dump) {
      for (const sim::Call& call : sim::Calls(d.Library())) std::fprintf(stderr, "%s\n", call.Text().c_str());
    }
    d.End();
    state.ResumeTiming();
  }
  Report(state, Row{D::kModel, op.name, "library calls", calls, static_cast<double>(op.minimum), transfers});
}

template <class D>
void RegisterS(const std::vector<SOperation<D>>& ops) {
  for (const auto& op : ops) {
    benchmark::RegisterBenchmark((std::string(D::kModel) + "/" + op.name).c_str(),
                                 [op](benchmark::State& state) { RunS<D>(state, op); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

// The R8X family sets each change into the library's copy (one set call for the value changed)
// and commits the copy with the write button: the R8X opens the mouse and writes the copy, the
// R8X_Driver sets its start-up bytes (its lighting lives there) and writes the copy; one transfer
// either way. The arrival opens the mouse, reads it (one transfer) and asks the copy for every value
// the page shows, each once (the R8X_Driver's start-up bytes go to the mouse as it opens: a second
// transfer). lightingSets: the set calls of a lighting mode change (none on the R8X_Driver, whose
// commit carries it).
template <class D>
std::vector<SOperation<D>> R8xOperations(int fullRead, int lightingSets, int exportCalls, int importCalls) {
  constexpr int kCommit = 2;
  return {
      {"full read at arrival", fullRead, nullptr, false},
      {"DPI value, then write", 1 + kCommit,
       [](D& d) {
         d.SetSlider("result_DPI3_slider_%s", 9);
         d.Click("write_data_%s");
       }},
      {"current DPI stage, then write", 1 + kCommit,
       [](D& d) {
         d.Select("result_DPI5_check_%s");
         d.Click("write_data_%s");
       }},
      {"lighting mode, then write", lightingSets + kCommit,
       [](D& d) {
         d.Select("result_LED_mode_random_sleep_%s");
         d.Click("write_data_%s");
       }},
      {"profile, then write", 1 + kCommit,
       [](D& d) {
         d.Click("profile2_%s");
         d.Click("write_data_%s");
       }},
      {"write with nothing changed", kCommit, [](D& d) { d.Click("write_data_%s"); }},
      {"image export (kind 2)", exportCalls,
       [](D& d) {
         d.fileAnswer_ = platform::FromUtf8((d.testDir_ / "export.bin").string());
         d.Click("save_data_%s");
       }},
      {"image import (kind 3)", importCalls,
       [](D& d) {
         const std::filesystem::path file = d.testDir_ / "import.bin";
         WriteFile(file, d.mouse_->Memory());
         d.fileAnswer_ = platform::FromUtf8(file.string());
         d.Click("import_data_%s");
       }},
  };
}

// The keyboard's write button: the keyboard opened, both profile tables, the active profile, each
// macro slot in use (none here), both lighting blocks and the reload that makes the keyboard take
// what it got. Nothing tells the program when the keyboard changes, so no part is left out as held
// already. Its arrival: opened, both tables, both lighting blocks and the active profile read.
constexpr int kK27FullWrite = 7;
std::vector<SOperation<K27Driver>> K27Operations() {
  return {
      {"full read at arrival", 6, nullptr, false},
      {"key of profile 1, then write", kK27FullWrite,
       [](K27Driver& d) {
         {
           std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
           KeyMapProfile0.Lock()->at(u"KB_01")->currentCode = 0x04;
         }
         d.Click("write_data_K27");
       }},
      {"lighting speed, then write", kK27FullWrite,
       [](K27Driver& d) {
         d.SetSlider("led_Speed", 3);
         d.Click("write_data_K27");
       }},
      {"write with nothing changed", kK27FullWrite, [](K27Driver& d) { d.Click("write_data_K27"); }},
      // Opened, the image read whole.
      {"image export", 2,
       [](K27Driver& d) {
         d.fileAnswer_ = platform::FromUtf8((d.testDir_ / "export.bin").string());
         d.Click("save_data_K27");
       }},
      // Opened, the image written whole, the reload, then read again as at an arrival.
      {"image import", 3 + 6,
       [](K27Driver& d) {
         const std::filesystem::path file = d.testDir_ / "import.bin";
         WriteFile(file, sim::K27Device::DefaultImage());
         d.fileAnswer_ = platform::FromUtf8(file.string());
         d.Click("import_data_K27");
       }},
  };
}

void PrintTable() {
  std::printf("\n| model | operation | sent | minimum | unit |\n|---|---|---|---|---|\n");
  for (const Row& r : Rows()) {
    std::string unit = r.unit;
    std::string sent = std::to_string(static_cast<long>(r.sent));
    if (r.transfers >= 0) sent += " (" + std::to_string(static_cast<long>(r.transfers)) + " transfers)";
    std::printf("| %s | %s | %s | %ld | %s |\n", r.model.c_str(), r.operation.c_str(), sent.c_str(),
                static_cast<long>(r.minimum), unit.c_str());
  }
}

}  // namespace

// The T402's own kinds: the light strip (the strip block of 96 bytes and a refresh register for
// each entry edited), the voice control (the LED record and two registers) and the LED power
// (block B and two registers).
std::vector<TOperation<T402Driver>> T402Operations() {
  using D = T402Driver;
  return {
      {"light-strip colour (kind 12)", BlockWrite(96) + 1,
       [](D& d) {
         Notify(d, "led_Settings_T402", u"click");
         Choose(d, "result_uart_LED_direction_down2up_T402");
       },
       true,
       [] {
         pages::RegisterSubPage(u"UartLedSettingPage_T402",
                                [](uikit::HWND owner) { return new UartLedEdit_T402(owner); });
       }},
      {"voice control (kind 13)", kLedRate,
       [](D& d) {
         DeviceSettings_T402.Lock()->VoiceControl = {10, 0x40, 0};
         d.Write(13);
       }},
      {"LED power (kind 14)", BlockWrite(28) + 2,
       [](D& d) {
         DeviceSettings_T402.Lock()->LedOn = 0;
         d.Write(14);
       }},
  };
}

// The T530's own kinds: the switch modes (the middle button's mode switch changes two button
// records, each a key write, and the two combo-key slots, written as the pair the mode is: four
// bytes as a block each; the library keeps no copy of them to compare with, a read of them being a
// transfer of its own) and the random macro delay (one byte as a block).
std::vector<TOperation<T530Driver>> T530Operations() {
  using D = T530Driver;
  return {
      {"switch modes (kind 12)", 2 * KeyWrite(2) + 2 * BlockWrite(4),
       [](D& d) { Choose(d, "result_middle_key_switch_mode_T530"); }},
      {"random macro delay (kind 13)", BlockWrite(1),
       [](D& d) {
         DeviceSettings_T530.Lock()->RandomTime = 77;
         d.Write(13);
       }},
  };
}

int main(int argc, char** argv) {
  // The pages are built headless; the windows need no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Full read at arrival: the identification and the whole memory.
  // T402: a new mouse (two key tables, a 424-byte macro area); the restart handshake opens the
  // mouse again and the page reads it whole. T417: the old layout (three tables, 512 bytes). T530:
  // the T402's new layout with a 522-byte macro area, and its own bytes read after the memory (the
  // two combo-key slots and the random delay: one read-back of a command and a reply each).
  RegisterT(TModelOperations<T402Driver>(2, kIdentify + kFullRead, kIdentify, kIdentify + kFullRead, kIdentify, 424));
  RegisterT(TModelOperations<T417Driver>(3, kIdentify + kFullRead, 0, 0, 0, 512));
  RegisterT(TModelOperations<T530Driver>(2, kIdentify + kFullRead + 3 * 2, 0, 0, 0, 522));
  RegisterT(T402Operations());
  RegisterT(T530Operations());
  // The R8X opens the mouse for an image, writes it and reads the mouse again as at an arrival (the
  // page then shows, and its next write sets, the image's values); the R8X_Driver reads its image
  // without an open, and restarts after an image write: the page opens it again (an open that fails
  // while the mouse is away makes no transfer; the page tries every 500 ms) and reads it as at an
  // arrival.
  RegisterS(R8xOperations<R8xDriver<r8xtest::R8xModel>>(88, 1, 2, 2 + 88));
  RegisterS(R8xOperations<R8xDriver<r8xtest::R8xDriverModel>>(39, 0, 1, 2 + 39));
  RegisterS(K27Operations());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
