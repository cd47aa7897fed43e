// The macro area through the exports: append, delete, limits, the raw import and export.
#include "t402_fixture.h"

namespace t402test {
namespace {

// Drives the exported macro calls against a simulated mouse and checks each outcome from two
// sides: the list the library decodes and the bytes or reports the mouse saw. A macro is a 16-byte
// header followed by step data that ends in 0x00, and macros lie back to back from the start of
// the area. The library builds its list from a read of the mouse, so tests that need a special
// area prepare the memory image before plugging it in. Refusals are checked through an empty
// report log as well as the return value.
class T402MacroTest : public T402Test {
 protected:
  struct Macro {
    std::vector<unsigned char> header;
    std::vector<unsigned char> data;
    // Address of the data, not of the header: the first macro on the new layout reports 486, which
    // is 470 + 16.
    int address = 0;
  };

  static std::vector<unsigned char> Name(char c) {
    std::vector<unsigned char> h(16, 0);
    h[1] = static_cast<unsigned char>(c);  // one big-endian UTF-16 unit
    return h;
  }
  // `steps` one-byte steps followed by the ending 0x00.
  static std::vector<unsigned char> Steps(int steps) {
    // Gives steps + 1 bytes, so a whole macro takes steps + 17 with its header. The size sums
    // below rest on this.
    std::vector<unsigned char> d(static_cast<size_t>(steps), 0x21);
    d.push_back(0x00);
    return d;
  }
  // Index -1 means append. The length passed is the vector's real size, so tests of a wrong length
  // call the export directly.
  int Append(const std::vector<unsigned char>& header, const std::vector<unsigned char>& data) {
    return api().Device_Set_Macro_Data_T402(-1, header.data(), data.data(), static_cast<int>(data.size()));
  }
  // Asks for index 0, 1, 2 and so on until the getter returns non-zero; that failure is the only
  // end of the list, so an empty area gives an empty vector.
  std::vector<Macro> Macros() {
    std::vector<Macro> out;
    for (int i = 0;; ++i) {
      unsigned char header[16];
      // As long as the larger of the two macro areas (512 bytes on the old layout), so the data of
      // one macro fits.
      unsigned char data[512];
      int address = 0, size = 0;
      if (api().Device_Get_Macro_Data_T402(i, header, data, &address, &size) != 0) break;
      out.push_back(
          {std::vector<unsigned char>(header, header + 16), std::vector<unsigned char>(data, data + size), address});
    }
    return out;
  }
};

TEST_F(T402MacroTest, AppendToAnEmptyAreaPlacesTheFirstMacroAtTheStart) {
  PlugMouse();
  OpenAndRead();
  EXPECT_TRUE(Macros().empty());
  auto data = Steps(9);  // 10 data bytes
  ASSERT_EQ(Append(Name('A'), data), 0);
  auto macros = Macros();
  ASSERT_EQ(macros.size(), 1u);
  EXPECT_EQ(macros[0].address, 486);
  EXPECT_EQ(macros[0].data, data);
  auto writes = BlockWrites(SetReports());
  ASSERT_EQ(writes.size(), 1u);
  // The whole 424-byte area goes out in one block write, although only 26 bytes of it are in use.
  EXPECT_EQ(writes[0].command, BlockWriteCommand(470, 424));
  EXPECT_EQ(mouse_->Bytes(470, 2), (std::vector<uint8_t>{0x00, 'A'}));
  EXPECT_EQ(mouse_->Bytes(486, 10), std::vector<uint8_t>(data.begin(), data.end()));
  // A fresh read of the mouse gives the same list.
  ASSERT_EQ(api().ReadDeviceData_T402(nullptr), 0);
  ASSERT_EQ(Macros().size(), 1u);
  EXPECT_EQ(Macros()[0].address, 486);
}

TEST_F(T402MacroTest, AppendMustFitTheArea) {
  PlugMouse();
  OpenAndRead();
  ASSERT_EQ(Append(Name('A'), Steps(383)), 0);  // 16 + 384 = 400 bytes used
  // Cleared so that the refused append can be shown to send nothing at all.
  mouse_->ClearLog();
  EXPECT_EQ(Append(Name('B'), Steps(8)), -1);  // 400 + 9 + 16 = 425
  EXPECT_EQ(mouse_->LogSize(), 0u);
  EXPECT_EQ(Macros().size(), 1u);
  EXPECT_EQ(Append(Name('B'), Steps(7)), 0);  // exactly 424
  EXPECT_EQ(Macros().size(), 2u);
  // The second macro's data sits at 886 and its 8 bytes end at 893, the last address of the area.
  EXPECT_EQ(Macros()[1].address, 470 + 400 + 16);
}

// A macro whose ending 0x00 is the area's last byte is sent with the area: the mouse holds it, and
// a fresh read of the mouse gives it back.
TEST_F(T402MacroTest, AMacroEndingAtTheAreasLastByteReachesTheMouse) {
  struct AreaCase {
    Layout layout;
    int start;
    int length;
  };
  for (const AreaCase& area : {AreaCase{Layout::New, 470, 424}, AreaCase{Layout::Old, 496, 512}}) {
    SCOPED_TRACE(area.layout == Layout::New ? "new layout" : "old layout");
    platform::simbus::UnplugAll();
    PlugMouse(area.layout);
    OpenAndRead();
    // 212 on the new layout and 256 on the old; the two macros each take one half and leave no
    // free byte.
    const int half = area.length / 2;
    // Header 16 + (half - 17) steps + the ending 0x00 = half. On the new layout that is 16 + 195 +
    // 1 = 212.
    ASSERT_EQ(Append(Name('A'), Steps(half - 17)), 0);
    const auto header = Name('B');
    const auto data = Steps(area.length - half - 17);
    ASSERT_EQ(Append(header, data), 0);
    std::vector<uint8_t> expected(header.begin(), header.end());
    expected.insert(expected.end(), data.begin(), data.end());
    ASSERT_EQ(static_cast<int>(expected.size()), area.length - half);
    // Chunks carry seven data bytes, and 512 = 73 * 7 + 1, so on the old layout the ending 0x00
    // travels alone in the last chunk. Losing a short final chunk would show here.
    EXPECT_EQ(mouse_->Bytes(area.start + half, area.length - half), expected);

    ASSERT_EQ(api().ReadDeviceData_T402(nullptr), 0);
    const auto macros = Macros();
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[1].address, area.start + half + 16);
    EXPECT_EQ(macros[1].data, data);
  }
}

TEST_F(T402MacroTest, DeletingTheFirstMovesTheOthersDown) {
  PlugMouse(Layout::Old);
  OpenAndRead();
  ASSERT_EQ(Append(Name('A'), Steps(4)), 0);
  ASSERT_EQ(Append(Name('B'), Steps(2)), 0);
  // 0xFE takes the next two bytes as operands, so the first 0x00 belongs to the step and only the
  // second one ends the macro.
  ASSERT_EQ(Append(Name('C'), {0xFE, 0x01, 0x00, 0x00}), 0);
  ASSERT_EQ(Macros()[2].address, 496 + 21 + 19 + 16);
  // An index from 0 up with null pointers and length 0 deletes that macro.
  ASSERT_EQ(api().Device_Set_Macro_Data_T402(0, nullptr, nullptr, 0), 0);
  auto macros = Macros();
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[0].header[1], 'B');
  EXPECT_EQ(macros[0].address, 512);
  // B takes 16 + 3 = 19 bytes from 496, so C's header moves to 515 and its data to 531.
  EXPECT_EQ(macros[1].address, 512 + 3 + 16);
  EXPECT_EQ(mouse_->Bytes(496, 2), (std::vector<uint8_t>{0x00, 'B'}));
  // The bytes the old third macro occupied are cleared.
  EXPECT_EQ(mouse_->Bytes(496 + 19 + 20, 21), std::vector<uint8_t>(21, 0));
  // Two macros are left, so index 2 is one past the end; -2 shows that only -1 among the negatives
  // stands for append.
  EXPECT_EQ(api().Device_Set_Macro_Data_T402(2, nullptr, nullptr, 0), -1);
  EXPECT_EQ(api().Device_Set_Macro_Data_T402(-2, nullptr, nullptr, 0), -1);
}

TEST_F(T402MacroTest, StepOperandsAreNotTakenForTheEnd) {
  Memory m = sim::t402::DefaultImage(Layout::New);
  const uint8_t area[] = {0,    'M',  0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0, 0, 0, 0,  // header
                          0xFE, 0x01, 0x00, 0x82, 0x00, 0x04, 0x00, 0x00, 0x21, 0x00, 0,    'N', 0, 0, 0, 0,
                          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0xA1, 0x00};
  std::copy(std::begin(area), std::end(area), m.begin() + 470);
  PlugMouse(m);
  OpenAndRead();
  auto macros = Macros();
  ASSERT_EQ(macros.size(), 2u);
  // The end is the tenth data byte. The zeros at data offsets 2, 4, 6 and 7 belong to steps;
  // stopping at the first of them would cut the macro to 3 bytes and misplace the next header.
  EXPECT_EQ(macros[0].data.size(), 10u);
  EXPECT_EQ(macros[1].address, 470 + 26 + 16);
}

TEST_F(T402MacroTest, ListEndsAtAHeaderThatEndsIt) {
  // The first two header bytes decide: 0xFF in either one, or both zero, ends the list.
  for (auto [b0, b1] : {std::pair<uint8_t, uint8_t>{0xFF, 0x41}, {0x00, 0xFF}, {0x00, 0x00}}) {
    Memory m = sim::t402::DefaultImage(Layout::New);
    const uint8_t first[] = {0, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x21, 0x00};
    std::copy(std::begin(first), std::end(first), m.begin() + 470);
    m[470 + 18] = b0;
    m[470 + 19] = b1;
    // A non-zero third byte shows that a header starting 0x00 0x00 ends the list even when the
    // rest of it is not blank.
    m[470 + 20] = 0x41;
    // The second macro's data starts here, at 504. With an ending 0x00 in place, a missing end
    // cannot be what stops the list.
    m[470 + 34] = 0x00;
    PlugMouse(m);
    OpenAndRead();
    EXPECT_EQ(Macros().size(), 1u);
    platform::simbus::UnplugAll();
  }
}

// An area whose last macro runs to its end without the ending 0x00 (or whose last step's
// operands would lie beyond it) yields the macros before it, and nothing is read past the area.
TEST_F(T402MacroTest, UnendedMacroAtTheAreasEndIsNotAMacro) {
  for (uint8_t lastStep : {uint8_t{0x21}, uint8_t{0xFE}}) {
    Memory m = sim::t402::DefaultImage(Layout::New);
    std::fill(m.begin() + 470, m.begin() + 894, uint8_t{0x21});
    m[470] = 0;
    m[471] = 'M';
    m[470 + 17] = 0x00;  // macro 1: one step
    m[470 + 18] = 0;
    m[470 + 19] = 'N';  // macro 2 runs to the end
    // 0xFE at 893 would need operands at 894 and 895, outside the area; 0x21 simply leaves no room
    // for an end.
    m[893] = lastStep;
    m[894] = 0x00;  // just past the area: must not end macro 2
    PlugMouse(m);
    OpenAndRead();
    EXPECT_EQ(Macros().size(), 1u);
    platform::simbus::UnplugAll();
  }
}

TEST_F(T402MacroTest, AppendsTheParseWouldNotGiveBackAreRefused) {
  PlugMouse();
  OpenAndRead();
  struct Case {
    const char* name;
    std::vector<unsigned char> header;
    std::vector<unsigned char> data;
    // Kept apart from data.size() so that zero and negative lengths can be tried with otherwise
    // valid data.
    int length;
  };
  std::vector<unsigned char> ffName = Name('A');
  ffName[0] = 0xFF;
  std::vector<unsigned char> ffSecond(16, 0);
  ffSecond[0] = 0x41;
  ffSecond[1] = 0xFF;
  const Case cases[] = {
      {"empty name", std::vector<unsigned char>(16, 0), Steps(2), 3},
      {"0xFF in the first byte", ffName, Steps(2), 3},
      {"0xFF in the second byte", ffSecond, Steps(2), 3},
      {"no ending 0x00", Name('A'), {0x21, 0x21}, 2},
      {"ending 0x00 is an operand", Name('A'), {0xFE, 0x01, 0x00}, 3},
      {"0x00 before the end", Name('A'), {0x21, 0x00, 0x21, 0x00}, 4},
      {"length 0", Name('A'), Steps(2), 0},
      {"negative length", Name('A'), Steps(2), -5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(api().Device_Set_Macro_Data_T402(-1, c.header.data(), c.data.data(), c.length), -1) << c.name;
  }
  EXPECT_EQ(api().Device_Set_Macro_Data_T402(-1, nullptr, nullptr, 3), -1);
  // One check after the loop covers every refused call, since the log is not cleared in between.
  EXPECT_EQ(mouse_->LogSize(), 0u);
  EXPECT_TRUE(Macros().empty());
}

TEST_F(T402MacroTest, BaseMacroImportOnTheOldLayoutRewritesTheAreaAndTheList) {
  PlugMouse(Layout::Old);
  OpenAndRead();
  ASSERT_EQ(Append(Name('A'), Steps(3)), 0);
  // The import takes a full 512-byte image. The bytes set below form one macro of 19 bytes, and
  // the zeros after it end the list.
  std::vector<unsigned char> area(512, 0);
  area[1] = 'Z';
  area[16] = 0x81;
  area[17] = 0x02;
  area[18] = 0x00;
  mouse_->ClearLog();
  ASSERT_EQ(api().Devcie_Import_Base_Macro_T402(area.data()), 0);
  auto writes = BlockWrites(SetReports());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].command, BlockWriteCommand(496, 512));
  EXPECT_EQ(mouse_->Bytes(496, 19), std::vector<uint8_t>(area.begin(), area.begin() + 19));
  auto macros = Macros();
  ASSERT_EQ(macros.size(), 1u);
  EXPECT_EQ(macros[0].header[1], 'Z');
  // An append after the import keeps the imported macro.
  ASSERT_EQ(Append(Name('B'), Steps(1)), 0);
  EXPECT_EQ(mouse_->Bytes(496, 2), (std::vector<uint8_t>{0x00, 'Z'}));
  std::vector<unsigned char> out(512);
  EXPECT_EQ(api().Devcie_Exmport_Base_Macro_T402(out.data()), 0);
  EXPECT_EQ(out[1], 'Z');
  // B's header follows the 19-byte imported macro, and its letter is the second byte of that
  // header.
  EXPECT_EQ(out[19 + 1], 'B');
}

TEST_F(T402MacroTest, BaseMacroImportOnTheNewLayoutIsRefused) {
  PlugMouse();
  OpenAndRead();
  std::vector<unsigned char> area(512, 0x21);
  // A 512-byte image written from 470 would run to 981, beyond this layout's last macro byte at
  // 893.
  EXPECT_EQ(api().Devcie_Import_Base_Macro_T402(area.data()), -1);
  EXPECT_EQ(mouse_->LogSize(), 0u);
}

}  // namespace
}  // namespace t402test
