// The GSettings desktops (GNOME and Budgie, Cinnamon, MATE) over GLib's memory backend with the
// test schemas of the build folder: what each key holds after every change, and what is read back.

#define G_SETTINGS_ENABLE_BACKEND
#include "platform/pointer_gsettings.h"

#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/pointer_levels.h"

namespace {

using platform::GSettingsDesktop;
using platform::GSettingsPointerSystem;
namespace levels = platform::pointer_levels;

// Opens one set of compiled test schemas, "desktops" or "old-mate", as a source of its own. The
// null parent keeps the schemas installed on the machine out of every lookup. A failure is
// recorded in the running test and gives null; otherwise the caller owns the reference and must
// release it.
GSettingsSchemaSource* Schemas(const char* set) {
  GError* error = nullptr;
  GSettingsSchemaSource* source = g_settings_schema_source_new_from_directory(
      (std::string(HALBERD_TEST_SCHEMAS) + "/" + set).c_str(), nullptr, TRUE, &error);
  if (error != nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  return source;
}

// One desktop's mouse settings over a memory backend of the test's own, and a second view of the
// same keys to look at them as the desktop would.
class GSettingsPointerTest : public ::testing::TestWithParam<GSettingsDesktop> {
 protected:
  void SetUp() override { Open("desktops", g_memory_settings_backend_new()); }
  void TearDown() override { Close(); }

  // Takes over the caller's reference to the backend, which Close releases. system_ and view_
  // share that backend, so what one writes the other reads. A test may call this again to swap the
  // backend that SetUp chose.
  void Open(const char* set, GSettingsBackend* backend) {
    Close();
    schemas_ = Schemas(set);
    backend_ = backend;
    system_ = GSettingsPointerSystem::Create(GetParam(), schemas_, backend_);
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas_, platform::MouseSchemaId(GetParam()), FALSE);
    // Without the schema view_ stays null, and Speed and Profile must not be called.
    if (schema != nullptr) {
      view_ = g_settings_new_full(schema, backend_, nullptr);
      // The settings object holds its own reference to the schema, so the one from the lookup is
      // given up here.
      g_settings_schema_unref(schema);
    }
  }
  // Drops the users of the backend and the schemas before those themselves. Each pointer is
  // cleared after its release, so calling this twice, or before anything is open, does no harm.
  void Close() {
    system_.reset();
    if (view_ != nullptr) g_object_unref(view_);
    view_ = nullptr;
    if (backend_ != nullptr) g_object_unref(backend_);
    backend_ = nullptr;
    if (schemas_ != nullptr) g_settings_schema_source_unref(schemas_);
    schemas_ = nullptr;
  }
  bool Mate() const { return GetParam() == GSettingsDesktop::kMate; }
  // MATE keeps the speed under another name and on another scale, so expected values must be
  // chosen by desktop as well.
  const char* SpeedKey() const { return Mate() ? "motion-acceleration" : "speed"; }
  double Speed() const { return g_settings_get_double(view_, SpeedKey()); }
  std::string Profile() const {
    // GLib returns a newly allocated string, which is copied and then freed.
    gchar* text = g_settings_get_string(view_, "accel-profile");
    std::string value = text;
    g_free(text);
    return value;
  }

  GSettingsSchemaSource* schemas_ = nullptr;
  GSettingsBackend* backend_ = nullptr;
  GSettings* view_ = nullptr;
  std::unique_ptr<GSettingsPointerSystem> system_;
};

// Runs before any key is written, so every value read here comes from the schema's defaults.
TEST_P(GSettingsPointerTest, ReachesSpeedPrecisionAndDoubleClickAndReadsTheDesktopsDefaults) {
  ASSERT_NE(system_, nullptr);
  EXPECT_EQ(system_->Desktop(), std::string(GetParam() == GSettingsDesktop::kGnome      ? "GNOME"
                                            : GetParam() == GSettingsDesktop::kCinnamon ? "Cinnamon"
                                                                                        : "MATE"));
  EXPECT_EQ(system_->Reaches(),
            platform::kPointerSpeedSetting | platform::kPointerPrecisionSetting | platform::kDoubleClickSetting);
  // Untouched keys: speed 0 (MATE: -1, not set) is the default level, "default" is adaptive.
  EXPECT_EQ(system_->GetMouseSpeed(), 10);
  // This triple is how precision switched on is reported; switched off it is {0, 0, 0}.
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{6, 10, 1}));
  EXPECT_EQ(system_->GetDoubleClickTime(), 400);
  EXPECT_EQ(system_->GetWheelScrollLines(), std::nullopt);
  EXPECT_TRUE(system_->SetWheelScrollLines(5));  // not the desktop's: nothing to do
}

// Writes each level's pointer speed, looks at the raw key through view_, then reads it back. Speed
// 14, for example, must be stored as 0.4, or as 7.3 for MATE, and return as 14. The doubles can be
// compared exactly because they come from the same table.
TEST_P(GSettingsPointerTest, EveryLevelRoundTripsThroughTheSpeedKey) {
  ASSERT_NE(system_, nullptr);
  for (const levels::PointerLevel& row : levels::kPointerLevels) {
    ASSERT_TRUE(system_->SetMouseSpeed(row.pointerSpeed)) << row.level;
    EXPECT_EQ(Speed(), Mate() ? row.mateAcceleration : row.accelSpeed) << row.level;
    EXPECT_EQ(system_->GetMouseSpeed(), row.pointerSpeed) << row.level;
  }
}

TEST_P(GSettingsPointerTest, PrecisionIsTheAccelerationProfileAndDoubleClickItsTime) {
  ASSERT_NE(system_, nullptr);
  ASSERT_TRUE(system_->SetMouse({0, 0, 0}));
  EXPECT_EQ(Profile(), "flat");
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{0, 0, 0}));
  ASSERT_TRUE(system_->SetMouse({6, 10, 1}));
  EXPECT_EQ(Profile(), "adaptive");
  EXPECT_EQ(system_->GetMouse(), (std::array<int, 3>{6, 10, 1}));
  ASSERT_TRUE(system_->SetDoubleClickTime(340));
  EXPECT_EQ(g_settings_get_int(view_, "double-click"), 340);
  // Changed in the desktop's own settings: read as it stands.
  g_settings_set_int(view_, "double-click", 555);
  // Neither number is in the table, so the nearest level decides: 0.55 is closer to 0.6 than to
  // 0.4, and MATE's 8.0 is closer to 8.2 than to 7.3. Both rows stand for pointer speed 16.
  g_settings_set_double(view_, SpeedKey(), Mate() ? 8.0 : 0.55);
  EXPECT_EQ(system_->GetDoubleClickTime(), 555);
  EXPECT_EQ(system_->GetMouseSpeed(), 16);
}

TEST_P(GSettingsPointerTest, KeysThatAreNotWritableRefuseEveryValue) {
  // GLib's null backend: every key read-only, as an administrator's lock makes it.
  Open("desktops", g_null_settings_backend_new());
  ASSERT_NE(system_, nullptr);
  EXPECT_FALSE(system_->SetMouseSpeed(14));
  EXPECT_FALSE(system_->SetMouse({0, 0, 0}));
  EXPECT_FALSE(system_->SetDoubleClickTime(340));
  // Reading still works on locked keys and gives the schema's defaults, untouched by the refused
  // values.
  EXPECT_EQ(system_->GetMouseSpeed(), 10);
  EXPECT_EQ(system_->GetDoubleClickTime(), 400);
}

// Runs each TEST_P once per desktop. The function supplies the last part of the test name, as in
// Desktops/GSettingsPointerTest.KeysThatAreNotWritableRefuseEveryValue/Mate; GoogleTest wants
// these unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsPointerTest,
                         ::testing::Values(GSettingsDesktop::kGnome, GSettingsDesktop::kCinnamon,
                                           GSettingsDesktop::kMate),
                         [](const ::testing::TestParamInfo<GSettingsDesktop>& info) {
                           switch (info.param) {
                             case GSettingsDesktop::kGnome:
                               return std::string("Gnome");
                             case GSettingsDesktop::kCinnamon:
                               return std::string("Cinnamon");
                             case GSettingsDesktop::kMate:
                               return std::string("Mate");
                           }
                           // Gives the function a return after the switch; the three desktops
                           // listed above do not get here.
                           return std::string();
                         });

// GLib ends the process when settings are opened by the name of a schema that is not installed, so
// Create has to find this out beforehand and return null.
TEST(GSettingsPointer, AMissingSchemaFindsNoDesktop) {
  GSettingsSchemaSource* schemas = Schemas("old-mate");
  GSettingsBackend* backend = g_memory_settings_backend_new();
  EXPECT_EQ(GSettingsPointerSystem::Create(GSettingsDesktop::kGnome, schemas, backend), nullptr);
  EXPECT_EQ(GSettingsPointerSystem::Create(GSettingsDesktop::kCinnamon, schemas, backend), nullptr);
  g_object_unref(backend);
  g_settings_schema_source_unref(schemas);
}

// Without the profile key the precision bit is absent from Reaches and GetMouse has no value.
// SetMouse still reports success, since there is nothing for the desktop to do, and the speed
// works as usual.
TEST(GSettingsPointer, AnOlderMateWithoutProfileLeavesPrecisionToHalberd) {
  GSettingsSchemaSource* schemas = Schemas("old-mate");
  GSettingsBackend* backend = g_memory_settings_backend_new();
  {
    // The inner scope ends system before the backend and the schemas it was created with are
    // released.
    auto system = GSettingsPointerSystem::Create(GSettingsDesktop::kMate, schemas, backend);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Reaches(), platform::kPointerSpeedSetting | platform::kDoubleClickSetting);
    EXPECT_EQ(system->GetMouse(), std::nullopt);
    EXPECT_TRUE(system->SetMouse({6, 10, 1}));
    EXPECT_TRUE(system->SetMouseSpeed(18));
    EXPECT_EQ(system->GetMouseSpeed(), 18);
  }
  g_object_unref(backend);
  g_settings_schema_source_unref(schemas);
}

}  // namespace
