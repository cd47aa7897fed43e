/*
 * Maps the pointer settings onto the keys of one GSettings schema. Create checks the schema, its
 * keys and the backend before an object exists, so the getters and setters can use the keys
 * without checking again. Setters convert to the desktop's scale and pass through WriteValue,
 * which tests, writes and reads back. One mutex covers the shared GSettings object. The macro has
 * to be defined before gsettingsbackend.h, which refuses to be included without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include "platform/pointer_gsettings.h"

#include <gio/gsettingsbackend.h>

#include <cstring>

#include "platform/pointer_levels.h"
#include "platform/trace.h"

namespace platform {
namespace {

namespace levels = pointer_levels;

constexpr char kProfileKey[] = "accel-profile";
constexpr char kDoubleClickKey[] = "double-click";

const char* SpeedKey(GSettingsDesktop desktop) {
  return desktop == GSettingsDesktop::kMate ? "motion-acceleration" : "speed";
}

// GLib's stand-in backends keep values in memory or nowhere: nothing would reach the desktop.
bool KeepsValuesForItself(GSettingsBackend* backend) {
  // No backend at all is treated like one that keeps values for itself, and this test also keeps
  // the type lookup below off a null pointer.
  if (backend == nullptr) return true;
  const char* type = G_OBJECT_TYPE_NAME(backend);
  return std::strcmp(type, "GMemorySettingsBackend") == 0 || std::strcmp(type, "GNullSettingsBackend") == 0;
}

}  // namespace

const char* MouseSchemaId(GSettingsDesktop desktop) {
  switch (desktop) {
    case GSettingsDesktop::kGnome:
      return "org.gnome.desktop.peripherals.mouse";
    case GSettingsDesktop::kCinnamon:
      return "org.cinnamon.desktop.peripherals.mouse";
    case GSettingsDesktop::kMate:
      return "org.mate.peripherals-mouse";
  }
  return "";
}

std::unique_ptr<GSettingsPointerSystem> GSettingsPointerSystem::Create(GSettingsDesktop desktop,
                                                                       GSettingsSchemaSource* schemas,
                                                                       GSettingsBackend* backend) {
  GSettingsSchemaSource* source = schemas != nullptr ? schemas : g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // TRUE searches the parent sources too. Looking the schema up first matters because GSettings
  // aborts the program when asked to open a schema that is not installed.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, MouseSchemaId(desktop), TRUE);
  if (schema == nullptr) return nullptr;
  // Reading a key the schema lacks is also fatal in GSettings, so the two required keys are
  // checked here, once. The profile key is optional and only sets hasProfile.
  const bool complete =
      g_settings_schema_has_key(schema, SpeedKey(desktop)) && g_settings_schema_has_key(schema, kDoubleClickKey);
  const bool hasProfile = g_settings_schema_has_key(schema, kProfileKey);
  bool usable = complete;
  if (usable && backend == nullptr) {
    GSettingsBackend* session = g_settings_backend_get_default();
    if (KeepsValuesForItself(session)) {
      Trace("pointer settings: the session has no settings store GSettings can reach");
      usable = false;
    }
    // g_settings_backend_get_default hands over a reference, which is released whether or not the
    // backend was accepted.
    if (session != nullptr) g_object_unref(session);
  }
  GSettings* settings = usable ? g_settings_new_full(schema, backend, nullptr) : nullptr;
  // The settings object holds its own reference to the schema, so the one from the lookup is
  // dropped on both the usable and the unusable path.
  g_settings_schema_unref(schema);
  if (settings == nullptr) return nullptr;
  return std::unique_ptr<GSettingsPointerSystem>(new GSettingsPointerSystem(desktop, settings, hasProfile));
}

GSettingsPointerSystem::GSettingsPointerSystem(GSettingsDesktop desktop, GSettings* settings, bool hasProfile)
    : desktop_(desktop), settings_(settings), hasProfile_(hasProfile) {}

GSettingsPointerSystem::~GSettingsPointerSystem() {
  // GSettings passes writes on asynchronously. Waiting for them comes before the release, so that
  // the last changes are not lost when the program ends.
  g_settings_sync();
  g_object_unref(settings_);
}

std::string GSettingsPointerSystem::Desktop() const {
  switch (desktop_) {
    case GSettingsDesktop::kGnome:
      return "GNOME";
    case GSettingsDesktop::kCinnamon:
      return "Cinnamon";
    case GSettingsDesktop::kMate:
      return "MATE";
  }
  return {};
}

unsigned GSettingsPointerSystem::Reaches() const {
  return kPointerSpeedSetting | kDoubleClickSetting | (hasProfile_ ? kPointerPrecisionSetting : 0u);
}

std::optional<std::array<int, 3>> GSettingsPointerSystem::GetMouse() {
  // hasProfile_ is const, so it can be read before the lock is taken.
  if (!hasProfile_) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  gchar* profile = g_settings_get_string(settings_, kProfileKey);
  // "default" is the device's own profile, which libinput makes adaptive for mice.
  const bool flat = std::strcmp(profile, "flat") == 0;
  g_free(profile);
  return flat ? std::array<int, 3>{0, 0, 0} : std::array<int, 3>{6, 10, 1};
}

std::optional<int> GSettingsPointerSystem::GetMouseSpeed() {
  std::lock_guard<std::mutex> lock(mutex_);
  const double value = g_settings_get_double(settings_, SpeedKey(desktop_));
  return desktop_ == GSettingsDesktop::kMate ? levels::PointerSpeedForMateAcceleration(value)
                                             : levels::PointerSpeedForAccelSpeed(value);
}

std::optional<int> GSettingsPointerSystem::GetDoubleClickTime() {
  std::lock_guard<std::mutex> lock(mutex_);
  return g_settings_get_int(settings_, kDoubleClickKey);
}

bool GSettingsPointerSystem::SetMouseSpeed(int speed) {
  // The reverse of the conversion in GetMouseSpeed; both must choose the scale by the same test,
  // or a speed would not read back as it was set.
  const double value = desktop_ == GSettingsDesktop::kMate ? levels::MateAccelerationForPointerSpeed(speed)
                                                           : levels::AccelSpeedForPointerSpeed(speed);
  // The Write methods take mutex_ themselves and it is not recursive, so no setter may hold it
  // when calling them.
  return WriteDouble(SpeedKey(desktop_), value);
}

bool GSettingsPointerSystem::SetMouse(const std::array<int, 3>& values) {
  // True, because a schema without the key leaves nothing to write, which is not a refusal.
  if (!hasProfile_) return true;
  // One non-zero number is enough: {0, 0, 1} writes "adaptive", and only {0, 0, 0} writes "flat".
  const bool precision = values[0] != 0 || values[1] != 0 || values[2] != 0;
  return WriteString(kProfileKey, precision ? "adaptive" : "flat");
}

bool GSettingsPointerSystem::SetDoubleClickTime(int milliseconds) { return WriteInt(kDoubleClickKey, milliseconds); }

namespace {

// Writes `value` (floating, taken) to `key` when the key is writable and the value is in the key's
// range or choices, then reads it back. False when any of that fails.
bool WriteValue(GSettings* settings, const char* key, GVariant* value) {
  // Takes ownership of the floating reference. Otherwise g_settings_set_value would consume the
  // value, and it is still needed for the comparison below.
  g_variant_ref_sink(value);
  bool ok = g_settings_is_writable(settings, key) != FALSE;
  if (ok) {
    GSettingsSchema* schema = nullptr;
    // g_object_get returns a new reference to the schema, hence the unref at the end of this
    // block.
    g_object_get(settings, "settings-schema", &schema, nullptr);
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    // The type is tested first because the range check expects a value of the key's own type. A
    // double offered to an integer key stops here and is reported as refused.
    ok = g_variant_is_of_type(value, g_settings_schema_key_get_value_type(schemaKey)) &&
         g_settings_schema_key_range_check(schemaKey, value);
    g_settings_schema_key_unref(schemaKey);
    g_settings_schema_unref(schema);
  }
  if (ok) ok = g_settings_set_value(settings, key, value) != FALSE;
  if (ok) {
    GVariant* back = g_settings_get_value(settings, key);
    ok = g_variant_equal(back, value) != FALSE;
    g_variant_unref(back);
  }
  g_variant_unref(value);
  // Done only after a successful write, so that the value has left the program's queue before the
  // caller hears of success.
  if (ok) g_settings_sync();
  if (!ok) Trace(std::string("pointer settings: the desktop did not take ") + key);
  return ok;
}

}  // namespace

bool GSettingsPointerSystem::WriteDouble(const char* key, double value) {
  std::lock_guard<std::mutex> lock(mutex_);
  return WriteValue(settings_, key, g_variant_new_double(value));
}

bool GSettingsPointerSystem::WriteInt(const char* key, int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  return WriteValue(settings_, key, g_variant_new_int32(value));
}

bool GSettingsPointerSystem::WriteString(const char* key, const char* value) {
  std::lock_guard<std::mutex> lock(mutex_);
  return WriteValue(settings_, key, g_variant_new_string(value));
}

}  // namespace platform
