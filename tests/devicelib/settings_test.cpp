// Settings operations: the exact reports each sends, what they leave in the mouse, their limits.
#include <functional>

#include "t402_fixture.h"

namespace t402test {
namespace {

class T402SettingsTest : public T402Test {};

struct SingleWriteCase {
  const char* name;
  std::function<int(const Api&)> call;
  int result;
  std::vector<Report> reports;
};

// Operations made of single-byte writes; the default mouse has stage 1 (0-based) current, CPI
// values 1,3,5,7,... and rotation byte 0xC0.
TEST_F(T402SettingsTest, SingleWriteOperationsSendExactlyTheseReports) {
  const SingleWriteCase cases[] = {
      {"count 4", [](const Api& a) { return a.Device_Set_Number_CPI_T402(4); }, 0, {WriteByte(43, 3)}},
      {"count above 8 is 8", [](const Api& a) { return a.Device_Set_Number_CPI_T402(12); }, 0, {WriteByte(43, 7)}},
      {"count 0", [](const Api& a) { return a.Device_Set_Number_CPI_T402(0); }, -1, {}},
      {"count negative", [](const Api& a) { return a.Device_Set_Number_CPI_T402(-2); }, -1, {}},
      {"gear 3", [](const Api& a) { return a.Device_Set_Current_CPI_Gear_T402(3); }, 0, {WriteByte(166, 2)}},
      {"gear 0", [](const Api& a) { return a.Device_Set_Current_CPI_Gear_T402(0); }, -1, {}},
      {"gear 9", [](const Api& a) { return a.Device_Set_Current_CPI_Gear_T402(9); }, -1, {}},
      {"cpi value stage 3 then neighbour switch",
       [](const Api& a) { return a.Device_Set_CPI_Value_T402(3, 9); },
       0,
       {WriteByte(45, 0x95), WriteByte(166, 0), WriteByte(166, 1)}},
      {"cpi value stage 8", [](const Api& a) { return a.Device_Set_CPI_Value_T402(8, 1); }, -1, {}},
      {"cpi value stage -1", [](const Api& a) { return a.Device_Set_CPI_Value_T402(-1, 1); }, -1, {}},
      {"cpi value 16 does not fit 4 bits", [](const Api& a) { return a.Device_Set_CPI_Value_T402(2, 16); }, -1, {}},
      {"vid", [](const Api& a) { return a.Device_Set_VID_T402(0x1234); }, 0, {WriteBytes(0, 0x12, 0x34, 0, 2)}},
      {"pid", [](const Api& a) { return a.Device_Set_PID_T402(0xABCD); }, 0, {WriteBytes(2, 0xAB, 0xCD, 0, 2)}},
      {"rotation 90", [](const Api& a) { return a.Devcie_Set_Sensor_Rotation_T402(90); }, 0, {WriteByte(6, 0x80)}},
      {"rotation 45 is code 0",
       [](const Api& a) { return a.Devcie_Set_Sensor_Rotation_T402(45); },
       0,
       {WriteByte(6, 0x00)}},
      {"user colour 11 is colour 10",
       [](const Api& a) { return a.Device_Set_User_Color_T402(11, 1, 2, 3); },
       0,
       {WriteByte(84, 1), WriteByte(85, 2), WriteByte(86, 3)}},
      {"user colour 0", [](const Api& a) { return a.Device_Set_User_Color_T402(0, 1, 2, 3); }, -1, {}},
      {"breath mode new layout",
       [](const Api& a) { return a.Device_Set_LED_Breath_Mode_T402(3); },
       0,
       {WriteByte(165, 3)}},
      {"product string",
       [](const Api& a) { return a.Devcie_Set_USB_Product_String_T402("ABCD"); },
       0,
       {WriteBytes(111, 'A', 'B', 'C', 3), WriteBytes(114, 'D', 0, 0, 3), WriteBytes(117, 0, 0, 0, 3),
        WriteBytes(120, 0, 0, 0, 3), WriteBytes(123, 0, 0, 0, 3), WriteBytes(126, 0, 0, 0, 1)}},
      {"key mode 0",
       [](const Api& a) { return a.Devcie_Set_Key_Mode_T402(0); },
       0,
       {WriteByte(167, 0), WriteByte(168, 0), WriteByte(169, 0), WriteByte(170, 0), WriteByte(164, 0)}},
      {"key mode 1 without fire tab keeps the profile flags",
       [](const Api& a) { return a.Devcie_Set_Key_Mode_T402(1); },
       0,
       {WriteByte(167, 0x04), WriteByte(168, 0x0F), WriteByte(169, 0), WriteByte(170, 0x18), WriteByte(164, 0x31)}},
      {"key mode 2",
       [](const Api& a) { return a.Devcie_Set_Key_Mode_T402(2); },
       0,
       {WriteByte(167, 0), WriteByte(168, 0), WriteByte(169, 0), WriteByte(170, 0), WriteByte(164, 0xF2)}},
      {"key mode 3", [](const Api& a) { return a.Devcie_Set_Key_Mode_T402(3); }, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Memory m = sim::t402::DefaultImage(Layout::New);
    m[164] = 0x30;  // profile flags 3
    Seal(m, 164, 27);
    PlugMouse(m);
    OpenAndRead();
    EXPECT_EQ(c.call(api()), c.result);
    EXPECT_EQ(Sent(), c.reports);
    ExpectNoProtocolErrors();
    // The mouse keeps its block checksums after single writes.
    Memory after = mouse_->MemoryImage();
    EXPECT_EQ(after[163], Sum5A(after.data(), 163));
    platform::simbus::UnplugAll();
  }
}

TEST_F(T402SettingsTest, KeyModeOneWithFireTabWritesF1) {
  PlugMouse();
  OpenAndRead(/*fireTab=*/1);
  EXPECT_EQ(api().Devcie_Set_Key_Mode_T402(1), 0);
  EXPECT_EQ(Sent().back(), WriteByte(164, 0xF1));
  int mode = -1;
  api().Devcie_Get_Key_Mode_T402(&mode);
  EXPECT_EQ(mode, 1);
}

TEST_F(T402SettingsTest, CpiValueSharesItsByteWithTheNeighbourStage) {
  PlugMouse();
  OpenAndRead();
  ASSERT_EQ(api().Device_Set_Current_CPI_Gear_T402(1), 0);  // stage 0 current
  ASSERT_EQ(api().Device_Set_CPI_Value_T402(2, 7), 0);
  mouse_->ClearLog();
  ASSERT_EQ(api().Device_Set_CPI_Value_T402(3, 5), 0);
  // Stage 2 holds 7: the byte is 0x57; with stage 0 current the switch goes to 1 and back.
  EXPECT_EQ(Sent(), (std::vector<Report>{WriteByte(45, 0x57), WriteByte(166, 1), WriteByte(166, 0)}));
  EXPECT_EQ(mouse_->Byte(45), 0x57);
  int v = 0;
  api().Device_Get_CPI_Value_T402(3, &v);
  EXPECT_EQ(v, 5);
}

TEST_F(T402SettingsTest, RotationGetterGivesTheSetValueUntilTheNextRead) {
  PlugMouse();
  OpenAndRead();
  ASSERT_EQ(api().Devcie_Set_Sensor_Rotation_T402(45), 0);
  int v = -1;
  api().Devcie_Get_Sensor_Rotation_T402(&v);
  EXPECT_EQ(v, 45);
  ASSERT_EQ(api().ReadDeviceData_T402(nullptr), 0);
  api().Devcie_Get_Sensor_Rotation_T402(&v);
  EXPECT_EQ(v, 270);
}

// A block A write from the copy carries every earlier single change, and its checksum is right.
TEST_F(T402SettingsTest, CpiColourWritesBlockAWithEarlierChanges) {
  PlugMouse();
  OpenAndRead();
  ASSERT_EQ(api().Device_Set_Number_CPI_T402(4), 0);
  ASSERT_EQ(api().Device_Set_VID_T402(0x1111), 0);
  // The mouse would fix its checksum after single writes; spoil the stored bytes to see that the
  // block write brings its own.
  mouse_->SetBytes(43, {0x00});
  mouse_->SetBytes(163, {0x00});
  mouse_->ClearLog();
  ASSERT_EQ(api().Device_Set_CPI_Color_T402(2, 0x11, 0x22, 0x33), 0);
  auto sent = SetReports();
  ASSERT_EQ(sent.size(), 26u);
  EXPECT_EQ(sent[0], WriteBytes(93, 0x11, 0x22, 0x33, 3));
  EXPECT_EQ(sent[1], BlockWriteCommand(0, 164));
  auto writes = BlockWrites(sent);
  ASSERT_EQ(writes.size(), 1u);
  ASSERT_EQ(writes[0].chunks.size(), 24u);
  // The last chunk carries 3 data bytes (161..163); the rest of it keeps the previous chunk's.
  const Report& last = writes[0].chunks[23];
  const Report& before = writes[0].chunks[22];
  EXPECT_EQ(last[4], before[4]);
  EXPECT_EQ(last[7], before[7]);
  Memory m = mouse_->MemoryImage();
  EXPECT_EQ(m[43], 3);
  EXPECT_EQ(m[0], 0x11);
  EXPECT_EQ(m[1], 0x11);
  EXPECT_EQ(m[93], 0x11);
  EXPECT_EQ(m[163], Sum5A(m.data(), 163));
  ExpectNoProtocolErrors();
  EXPECT_EQ(api().Device_Set_CPI_Color_T402(8, 1, 2, 3), -1);
}

TEST_F(T402SettingsTest, ChunkIsResentUpToFiveTimes) {
  PlugMouse();
  OpenAndRead();
  // Reports: single write, block command, chunks 1..24. Chunk 5 is report 6.
  mouse_->FailReports(6, 3);
  ASSERT_EQ(api().Device_Set_CPI_Color_T402(0, 9, 8, 7), 0);
  auto log = mouse_->Log();
  ASSERT_EQ(log.size(), 26u + 3u);
  for (int i = 6; i < 10; ++i) EXPECT_EQ(log[static_cast<size_t>(i)].bytes, log[6].bytes);
  EXPECT_FALSE(log[8].ok);
  EXPECT_TRUE(log[9].ok);
  Memory m = mouse_->MemoryImage();
  EXPECT_EQ(m[163], Sum5A(m.data(), 163));
  EXPECT_EQ(m[87], 9);
  ExpectNoProtocolErrors();
}

TEST_F(T402SettingsTest, ChunkThatStillFailsFailsTheWriteAndStopsIt) {
  PlugMouse();
  OpenAndRead();
  mouse_->FailReports(6, 6);  // the first send and all five resends of chunk 5
  EXPECT_EQ(api().Device_Set_CPI_Color_T402(0, 9, 8, 7), -1);
  auto log = mouse_->Log();
  // Two reports, four good chunks, six tries of chunk 5, nothing after it.
  EXPECT_EQ(log.size(), 12u);
}

TEST_F(T402SettingsTest, ReportRateWritesBothBytesAndRestarts) {
  PlugMouse();
  OpenAndRead();
  uint64_t start = platform::TickMs();
  ASSERT_EQ(api().Devcie_Set_Report_Rate_T402(2), 0);
  EXPECT_GE(platform::TickMs() - start, 500u);
  EXPECT_EQ(Sent(), (std::vector<Report>{WriteByte(4, 0x20), WriteByte(8, 0x08), Command(0x0E)}));
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_TRUE(mouse_->BusPath().empty());
  int code = -1;
  api().Devcie_Get_Report_Rate_T402(&code);
  EXPECT_EQ(code, 2);
  // Code 0 clears the flag bit; codes outside 0..3 send nothing.
  mouse_->ClearLog();
  EXPECT_EQ(api().Devcie_Set_Report_Rate_T402(4), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

// A report-rate write that fails at any of its reports leaves the copy on the rate the mouse had:
// the getter tells that rate, the next write of block A (a CPI colour) carries the old bytes 4 and
// 8, and the same rate chosen again is sent whole.
TEST_F(T402SettingsTest, AFailedReportRateWriteLeavesTheCopyOnTheOldRate) {
  const std::pair<const char*, size_t> failures[] = {{"rate byte", 0}, {"flag byte", 1}, {"restart command", 2}};
  for (const auto& [name, report] : failures) {
    SCOPED_TRACE(name);
    platform::simbus::UnplugAll();
    PlugMouse();
    OpenAndRead();
    int before = -1;
    ASSERT_EQ(api().Devcie_Get_Report_Rate_T402(&before), 0);
    ASSERT_NE(before, 2);
    const uint8_t byte4 = mouse_->Byte(4);
    const uint8_t byte8 = mouse_->Byte(8);

    mouse_->FailReports(report);
    EXPECT_EQ(api().Devcie_Set_Report_Rate_T402(2), -1);
    int code = -1;
    EXPECT_EQ(api().Devcie_Get_Report_Rate_T402(&code), 0);
    EXPECT_EQ(code, before);
    // Back from the restart the failed write may have made.
    ASSERT_EQ(api().Device_SetResetCallBack_T402(nullptr, nullptr), 0);
    ASSERT_EQ(api().Device_Set_CPI_Color_T402(0, 1, 2, 3), 0);
    EXPECT_EQ(mouse_->Byte(4), byte4);
    EXPECT_EQ(mouse_->Byte(8), byte8);

    mouse_->ClearLog();
    ASSERT_EQ(api().Devcie_Set_Report_Rate_T402(2), 0);
    EXPECT_EQ(Sent(), (std::vector<Report>{WriteByte(4, static_cast<uint8_t>((byte4 & ~0x30) | 0x20)),
                                           WriteByte(8, static_cast<uint8_t>(byte8 | 0x08)), Command(0x0E)}));
    EXPECT_EQ(api().Devcie_Get_Report_Rate_T402(&code), 0);
    EXPECT_EQ(code, 2);
    ASSERT_EQ(api().Device_SetResetCallBack_T402(nullptr, nullptr), 0);
  }
}

TEST_F(T402SettingsTest, ReportRateZeroClearsTheFlagBit) {
  PlugMouse();
  OpenAndRead();
  api().Devcie_Set_Report_Rate_T402(0);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], WriteByte(4, 0x00));
  EXPECT_EQ(sent[1], WriteByte(8, 0x00));
}

struct KeyCase {
  Layout layout;
  int table;
  int tableLength;  // bytes of the block write from 192
};

TEST_F(T402SettingsTest, KeyWriteSendsTheTablesReadsBackAndTogglesTheProfileByte) {
  for (const KeyCase c : {KeyCase{Layout::New, 2, 98}, KeyCase{Layout::Old, 3, 147}}) {
    SCOPED_TRACE(c.tableLength);
    PlugMouse(c.layout);
    OpenAndRead();
    mouse_->SetBytes(164, {0x21});  // the mouse's profile byte changed meanwhile
    ASSERT_EQ(api().Devcie_Set_Macro_Key_T402(c.table, 3, 0x10, 0x01, 0x22, 0xFF), 0);
    auto log = mouse_->Log();
    auto sent = SetReports();
    const size_t chunks = static_cast<size_t>(c.tableLength / 7);
    ASSERT_EQ(sent.size(), 1 + chunks + 1 + 2);
    EXPECT_EQ(sent[0], BlockWriteCommand(192, c.tableLength));
    EXPECT_EQ(sent[1 + chunks], Command(0x06, 0x00, 0xA4, 0x00, 28));
    EXPECT_EQ(sent[2 + chunks], WriteByte(164, 0x0F));
    EXPECT_EQ(sent[3 + chunks], WriteByte(164, 0x21));
    EXPECT_EQ(log.size(), sent.size() + 4);  // four replies of the read-back
    int start = 192 + 49 * (c.table - 1);
    EXPECT_EQ(mouse_->Bytes(start + 8, 4), (std::vector<uint8_t>{0x10, 0x01, 0x22, 0xFF}));
    Memory m = mouse_->MemoryImage();
    EXPECT_EQ(m[static_cast<size_t>(start + 48)], Sum5A(m.data() + start, 48));
    unsigned char b[4];
    api().Devcie_Get_Macro_Key_T402(c.table, 3, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(b[3], 0xFF);
    ExpectNoProtocolErrors();
    platform::simbus::UnplugAll();
  }
}

// The switch away and back that makes the mouse take new data: a lost report of the way back is
// resent like a chunk, so the mouse is not left on the profile byte 0x0F or on another DPI stage.
TEST_F(T402SettingsTest, TheSwitchBackIsResentWhenItsReportIsLost) {
  PlugMouse();
  OpenAndRead();
  struct Case {
    const char* what;
    std::function<int()> write;
    int address;
  };
  const Case cases[] = {
      {"key", [&] { return api().Devcie_Set_Macro_Key_T402(1, 2, 3, 0, 0xB5, 0); }, 164},
      {"DPI value", [&] { return api().Device_Set_CPI_Value_T402(1, 9); }, 166},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t before = mouse_->Byte(c.address);
    // Count the write's reports once, then lose the last one (the way back) and two resends.
    mouse_->ClearLog();
    ASSERT_EQ(c.write(), 0);
    const size_t reports = mouse_->LogSize();
    mouse_->ClearLog();
    mouse_->FailReports(reports - 1, 3);
    EXPECT_EQ(c.write(), 0);
    EXPECT_EQ(mouse_->Byte(c.address), before);
    EXPECT_EQ(mouse_->LogSize(), reports + 3);
    // A way back that is never taken fails the write, after five resends; the next write takes
    // the mouse back (a key write does not take the switch byte 0x0F for the mouse's profile).
    mouse_->ClearLog();
    mouse_->FailReports(reports - 1, 6);
    EXPECT_EQ(c.write(), -1);
    EXPECT_EQ(mouse_->LogSize(), reports + 5);
    EXPECT_NE(mouse_->Byte(c.address), before);
    mouse_->FailReports(0, 0);
    ASSERT_EQ(c.write(), 0);
    EXPECT_EQ(mouse_->Byte(c.address), before);
  }
  ExpectNoProtocolErrors();
}

TEST_F(T402SettingsTest, FailedReadBackWritesNoProfileByte) {
  PlugMouse();
  OpenAndRead();
  // 14 chunks and their command, the read-back command, then its second reply fails.
  mouse_->FailReports(15 + 2, 1);
  EXPECT_EQ(api().Devcie_Set_Macro_Key_T402(1, 1, 2, 0, 0, 4), -1);
  for (const auto& r : SetReports()) EXPECT_NE(r[1], 0x05) << "a profile byte was written";
  EXPECT_EQ(mouse_->Byte(164), 0x00);
}

TEST_F(T402SettingsTest, KeyArgumentsOutsideTheirRangesSendNothing) {
  PlugMouse();
  OpenAndRead();
  unsigned char b[4] = {7, 7, 7, 7};
  const std::pair<int, int> bad[] = {{1, 0}, {1, 13}, {0, 1}, {4, 1}, {-1, 1}, {2, -3}};
  for (auto [table, key] : bad) {
    EXPECT_EQ(api().Devcie_Set_Macro_Key_T402(table, key, 1, 2, 3, 4), -1);
    EXPECT_EQ(api().Devcie_Get_Macro_Key_T402(table, key, &b[0], &b[1], &b[2], &b[3]), -1);
  }
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

TEST_F(T402SettingsTest, FireKeyRecordWrittenWholeAtTheLayoutsAddress) {
  for (auto [layout, address] : {std::pair{Layout::New, 458}, std::pair{Layout::Old, 484}}) {
    PlugMouse(layout);
    OpenAndRead();
    ASSERT_EQ(api().Device_Set_Fire_Key_Data_T402(1, 4, 300), 0);
    auto sent = SetReports();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], BlockWriteCommand(address, 12));
    EXPECT_EQ(mouse_->Bytes(address + 3, 3), (std::vector<uint8_t>{4, 0x01, 0x2C}));
    int value = 0, number = 0;
    api().Device_Get_Fire_Key_Data_T402(1, &value, &number);
    EXPECT_EQ(number, 300);
    EXPECT_EQ(api().Device_Set_Fire_Key_Data_T402(3, 1, 1), -1);
    EXPECT_EQ(api().Device_Set_Fire_Key_Data_T402(-1, 1, 1), -1);
    EXPECT_EQ(api().Device_Get_Fire_Key_Data_T402(3, &value, &number), -1);
    platform::simbus::UnplugAll();
  }
}

TEST_F(T402SettingsTest, FireMacroWritesColoursBlocksAndTheSlots) {
  struct Case {
    Layout layout;
    int slot;
    int macros, length, slots;
  };
  for (const Case c : {Case{Layout::New, 6, 290, 168, 7}, Case{Layout::Old, 9, 1808, 240, 10}}) {
    PlugMouse(c.layout);
    OpenAndRead();
    unsigned char script[24];
    for (int i = 0; i < 24; ++i) script[i] = static_cast<unsigned char>(0xA0 + i);
    ASSERT_EQ(api().Device_Set_Fire_Macro_Data_T402(c.slot, script, 5, -3, 10, 20, 30), 0);
    auto sent = SetReports();
    for (int n = 0; n < 10; ++n) EXPECT_EQ(sent[static_cast<size_t>(n)][1], 0x05);
    EXPECT_EQ(sent[static_cast<size_t>(c.slot)], WriteBytes(57 + 3 * c.slot, 10, 20, 30, 3));
    auto writes = BlockWrites(sent);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].command, BlockWriteCommand(164, 28));
    EXPECT_EQ(writes[0].chunks.size(), 4u);
    EXPECT_EQ(writes[1].command, BlockWriteCommand(0, 164));
    EXPECT_EQ(writes[2].command, BlockWriteCommand(c.macros, c.length));
    EXPECT_EQ(mouse_->Byte(171 + c.slot), 5);
    EXPECT_EQ(mouse_->Byte(181 + c.slot), 0xFD);
    EXPECT_EQ(mouse_->Byte(57 + 3 * c.slot), 10);
    EXPECT_EQ(mouse_->Bytes(c.macros + 24 * c.slot, 3), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2}));

    unsigned char back[24];
    int p1, p2, r, g, b;
    ASSERT_EQ(api().Device_Get_Fire_Macro_Data_T402(c.slot, back, &p1, &p2, &r, &g, &b), 0);
    EXPECT_EQ(0, std::memcmp(back, script, 24));
    EXPECT_EQ(p1, 5);
    EXPECT_EQ(g, 20);
    mouse_->ClearLog();
    EXPECT_EQ(api().Device_Set_Fire_Macro_Data_T402(c.slots, script, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(api().Device_Get_Fire_Macro_Data_T402(c.slots, back, &p1, &p2, &r, &g, &b), -1);
    EXPECT_EQ(api().Device_Set_Fire_Macro_Data_T402(-1, script, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(mouse_->LogSize(), 0u);
    ExpectNoProtocolErrors();
    platform::simbus::UnplugAll();
  }
}

// With the mouse gone every setter fails, the key mode included, and getters keep the last read.
TEST_F(T402SettingsTest, UnpluggedMouseFailsEverySetter) {
  PlugMouse();
  OpenAndRead();
  platform::simbus::UnplugAll();
  const Api& a = api();
  unsigned char s24[24] = {};
  unsigned char header[16] = {'A', 0};
  unsigned char data[2] = {0x21, 0x00};
  unsigned char mode[8] = {};
  std::vector<unsigned char> image(2048);
  const std::pair<const char*, std::function<int()>> setters[] = {
      {"breath mode", [&] { return a.Device_Set_LED_Breath_Mode_T402(1); }},
      {"vid", [&] { return a.Device_Set_VID_T402(1); }},
      {"pid", [&] { return a.Device_Set_PID_T402(1); }},
      {"count", [&] { return a.Device_Set_Number_CPI_T402(3); }},
      {"value", [&] { return a.Device_Set_CPI_Value_T402(1, 1); }},
      {"colour", [&] { return a.Device_Set_CPI_Color_T402(1, 1, 1, 1); }},
      {"user colour", [&] { return a.Device_Set_User_Color_T402(1, 1, 1, 1); }},
      {"product", [&] { return a.Devcie_Set_USB_Product_String_T402("x"); }},
      {"gear", [&] { return a.Device_Set_Current_CPI_Gear_T402(1); }},
      {"key mode", [&] { return a.Devcie_Set_Key_Mode_T402(1); }},
      {"key", [&] { return a.Devcie_Set_Macro_Key_T402(1, 1, 1, 1, 1, 1); }},
      {"report rate", [&] { return a.Devcie_Set_Report_Rate_T402(1); }},
      {"rotation", [&] { return a.Devcie_Set_Sensor_Rotation_T402(0); }},
      {"breath rate", [&] { return a.Device_Set_LED_Breath_Rate_T402(1, 1); }},
      {"fire key", [&] { return a.Device_Set_Fire_Key_Data_T402(0, 1, 1); }},
      {"macro", [&] { return a.Device_Set_Macro_Data_T402(-1, header, data, 2); }},
      {"fire macro", [&] { return a.Device_Set_Fire_Macro_Data_T402(0, s24, 1, 1, 1, 1, 1); }},
      {"strip", [&] { return a.Devcie_Set_Uart_Led_Data_T402(0, 1, 1, 1); }},
      {"led mode", [&] { return a.Devcie_Set_Led_Mode_Data_T402(mode); }},
      {"voice", [&] { return a.Device_Set_Uart_Led_Voice_Control_T402(1, 0, 0); }},
      {"power", [&] { return a.Devcie_Set_LED_Power_T402(1); }},
      {"save", [&] { return a.EEPROM_Save_Configuration_T402(image.data()); }},
      {"by address",
       [&] {
         int v;
         return a.Device_Get_Data_By_Addr_T402(&v, 0);
       }},
  };
  for (const auto& [name, call] : setters) EXPECT_EQ(call(), -1) << name;
  int count = 0;
  EXPECT_EQ(a.Device_Get_Number_CPI_T402(&count), 0);
  EXPECT_EQ(count, 3);  // the copy holds what was last set
}

}  // namespace
}  // namespace t402test
