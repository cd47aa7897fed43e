/*
 * Reads and changes the libinput properties of the mice over an xcb connection.
 * XInputPointerSystem picks the mice, converts between speeds or profiles and property items, and
 * leaves the requests to its layer, which handles items as 32-bit values and packs them to the
 * property's own width. The getters answer from the first mouse with a usable value, while the
 * setters go on through all mice and report failure if one did not take it. Mice and Replace
 * expect mutex_ to be held already and must not lock it again.
 */
#include "platform/pointer_xinput.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/pointer_levels.h"
#include "platform/trace.h"

namespace platform {
namespace {

constexpr char kAccelSpeed[] = "libinput Accel Speed";
constexpr char kProfileEnabled[] = "libinput Accel Profile Enabled";
constexpr char kProfilesAvailable[] = "libinput Accel Profiles Available";
constexpr char kTapping[] = "libinput Tapping Enabled";
// Positions in the items of both profile properties; a list's size is compared with them before an
// item is read.
constexpr size_t kAdaptive = 0;
constexpr size_t kFlat = 1;

// XInput 2 through xcb: every request reports its own error, so a refused value never reaches a
// process-wide error handler. One connection, used under the pointer system's lock.
class XcbInputLayer : public XInputLayer {
 public:
  // Takes ownership of the connection and closes it in the destructor, so a copy would disconnect
  // it twice.
  explicit XcbInputLayer(xcb_connection_t* connection) : connection_(connection) {}
  ~XcbInputLayer() override { xcb_disconnect(connection_); }
  XcbInputLayer(const XcbInputLayer&) = delete;
  XcbInputLayer& operator=(const XcbInputLayer&) = delete;

  std::vector<int> SlavePointers() override {
    std::vector<int> ids;
    // With no error pointer passed, a failed query shows only as a null reply and gives an empty
    // list. The reply is allocated by xcb and must be freed here.
    xcb_input_xi_query_device_reply_t* reply = xcb_input_xi_query_device_reply(
        connection_, xcb_input_xi_query_device(connection_, XCB_INPUT_DEVICE_ALL), nullptr);
    if (reply == nullptr) return ids;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem > 0; xcb_input_xi_device_info_next(&it)) {
      if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER && it.data->enabled != 0) {
        ids.push_back(it.data->deviceid);
      }
    }
    std::free(reply);
    return ids;
  }

  std::optional<XInputProperty> GetProperty(int device, std::string_view name) override {
    const xcb_atom_t atom = Atom(name);
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    // The 0 after the device keeps the property from being deleted by the read. The length of 64
    // counts 4-byte units, so at most 256 bytes come back.
    xcb_input_xi_get_property_reply_t* reply = xcb_input_xi_get_property_reply(
        connection_,
        xcb_input_xi_get_property(connection_, static_cast<xcb_input_device_id_t>(device), 0, atom, XCB_ATOM_ANY, 0,
                                  64),
        nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<XInputProperty> property;
    // The server answers a request for a property the device lacks with type None rather than an
    // error, and the result then stays nullopt.
    if (reply->type != XCB_ATOM_NONE) {
      property.emplace();
      property->type = reply->type;
      property->format = reply->format;
      const void* data = xcb_input_xi_get_property_items(reply);
      for (uint32_t i = 0; i < reply->num_items; ++i) {
        // Items lie packed at the property's own width and are widened one by one, so callers see
        // a single item type.
        switch (reply->format) {
          case 8:
            property->items.push_back(static_cast<const uint8_t*>(data)[i]);
            break;
          case 16:
            property->items.push_back(static_cast<const uint16_t*>(data)[i]);
            break;
          default:
            property->items.push_back(static_cast<const uint32_t*>(data)[i]);
            break;
        }
      }
    }
    std::free(reply);
    return property;
  }

  bool SetProperty(int device, std::string_view name, const XInputProperty& value) override {
    const xcb_atom_t atom = Atom(name);
    if (atom == XCB_ATOM_NONE) return false;
    // Narrow items are repacked because the server reads the data at the stated width: {1, 0} in
    // format 8 must go out as two bytes, not eight. Format 32 already matches the vector's layout
    // and is sent from it directly. The buffers are declared out here so that they still exist
    // when the request is made.
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> shorts;
    const void* items = value.items.data();
    if (value.format == 8) {
      bytes.assign(value.items.begin(), value.items.end());
      items = bytes.data();
    } else if (value.format == 16) {
      shorts.assign(value.items.begin(), value.items.end());
      items = shorts.data();
    } else if (value.format != 32) {
      return false;
    }
    // Waits for the server's verdict, so a refusal is known before this returns. It costs a round
    // trip for each property set.
    xcb_generic_error_t* error = xcb_request_check(
        connection_,
        xcb_input_xi_change_property_checked(connection_, static_cast<xcb_input_device_id_t>(device),
                                             XCB_PROP_MODE_REPLACE, static_cast<uint8_t>(value.format), atom,
                                             value.type, static_cast<uint32_t>(value.items.size()), items));
    if (error == nullptr) return true;
    std::free(error);
    return false;
  }

 private:
  // Asks only for existing atoms (the 1 in the request), so a lookup never creates a name on the
  // server. Found atoms are cached for the life of the connection, which saves a round trip on
  // later calls.
  xcb_atom_t Atom(std::string_view name) {
    auto found = atoms_.find(std::string(name));
    if (found != atoms_.end()) return found->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    // An atom the server does not know yet may appear with a device plugged in later.
    if (atom != XCB_ATOM_NONE) atoms_.emplace(std::string(name), atom);
    return atom;
  }

  xcb_connection_t* const connection_;
  std::map<std::string, xcb_atom_t> atoms_;
};

}  // namespace

std::unique_ptr<XInputLayer> ConnectXInput(const char* display) {
  const char* name = display != nullptr ? display : std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return nullptr;
  xcb_connection_t* connection = xcb_connect(name, nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be queried, and the
  // failed connection still has to be released.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  // This reply belongs to xcb's own cache and must not be freed, unlike the version reply below.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
  bool usable = extension != nullptr && extension->present != 0;
  if (usable) {
    // An XInput 2 client must announce its version before it uses the other requests. It offers
    // 2.2, and any answer with major version 2 or more will do.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    usable = version != nullptr && version->major_version >= 2;
    std::free(version);
  }
  if (!usable) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::make_unique<XcbInputLayer>(connection);
}

// Copies the bit pattern rather than converting the number: 1.0f becomes 0x3F800000, not 1.
// BitsFloat is the exact inverse.
uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// `layer` must not be null, since the methods use it unchecked; ConnectXInput can return nullptr,
// so test its result first.
XInputPointerSystem::XInputPointerSystem(std::unique_ptr<XInputLayer> layer) : layer_(std::move(layer)) {}

// Asks the server anew on each call, so a mouse plugged in or removed since the last one is taken
// into account.
std::vector<int> XInputPointerSystem::Mice() {
  std::vector<int> mice;
  for (int device : layer_->SlavePointers()) {
    if (layer_->GetProperty(device, kAccelSpeed) && !layer_->GetProperty(device, kTapping)) mice.push_back(device);
  }
  return mice;
}

bool XInputPointerSystem::HasMice() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !Mice().empty();
}

std::optional<std::array<int, 3>> XInputPointerSystem::GetMouse() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int device : Mice()) {
    auto profile = layer_->GetProperty(device, kProfileEnabled);
    if (!profile || profile->items.size() <= kFlat) continue;
    // The two triples stand for profile on and off, and SetMouse turns them back into the same
    // profiles. A mouse with neither flag set is passed over for the next one.
    if (profile->items[kAdaptive] != 0) return std::array<int, 3>{6, 10, 1};
    if (profile->items[kFlat] != 0) return std::array<int, 3>{0, 0, 0};
  }
  return std::nullopt;
}

std::optional<int> XInputPointerSystem::GetMouseSpeed() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int device : Mice()) {
    auto speed = layer_->GetProperty(device, kAccelSpeed);
    if (speed && speed->format == 32 && !speed->items.empty()) {
      // The stored float is rarely the table's exact double: 0.2f differs slightly from 0.2. Going
      // to the nearest row absorbs this and still gives speed 12.
      return pointer_levels::PointerSpeedForAccelSpeed(BitsFloat(speed->items[0]));
    }
  }
  return std::nullopt;
}

// A value the server accepts but does not hold afterwards counts as refused. Items are compared as
// bit patterns, so a float must come back exactly.
bool XInputPointerSystem::Replace(int device, std::string_view name, const XInputProperty& value) {
  if (!layer_->SetProperty(device, name, value)) return false;
  auto back = layer_->GetProperty(device, name);
  return back && back->items == value.items;
}

bool XInputPointerSystem::SetMouseSpeed(int speed) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::vector<int> mice = Mice();
  bool ok = !mice.empty();
  // Odd speeds share the row of the even one below, so from 2 up the step is two: 14 and 15 both
  // give 0.4.
  const float accel = static_cast<float>(pointer_levels::AccelSpeedForPointerSpeed(speed));
  for (int device : mice) {
    auto property = layer_->GetProperty(device, kAccelSpeed);
    if (!property || property->format != 32 || property->items.empty()) {
      ok = false;
      continue;
    }
    // Changes only the items of the property just read, so the type and format sent are the ones
    // the server already uses.
    property->items.assign(1, FloatBits(accel));
    if (!Replace(device, kAccelSpeed, *property)) ok = false;
  }
  if (!ok) Trace("pointer settings: X11 did not take the pointer speed");
  return ok;
}

bool XInputPointerSystem::SetMouse(const std::array<int, 3>& values) {
  // Any nonzero value asks for the adaptive profile; the thresholds themselves have no counterpart
  // here and are dropped.
  const size_t wanted = (values[0] != 0 || values[1] != 0 || values[2] != 0) ? kAdaptive : kFlat;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::vector<int> mice = Mice();
  bool ok = !mice.empty();
  for (int device : mice) {
    auto property = layer_->GetProperty(device, kProfileEnabled);
    auto available = layer_->GetProperty(device, kProfilesAvailable);
    // A profile the device lists as unavailable is not attempted. Without the availability
    // property, the attempt is made and Replace decides.
    if (!property || property->format != 8 || property->items.size() <= kFlat ||
        (available && (available->items.size() <= wanted || available->items[wanted] == 0))) {
      ok = false;
      continue;
    }
    // Exactly one flag may be on, so a third entry is cleared too: flat on a three-flag device
    // writes {0, 1, 0}.
    for (size_t i = 0; i < property->items.size(); ++i) property->items[i] = i == wanted ? 1 : 0;
    if (!Replace(device, kProfileEnabled, *property)) ok = false;
  }
  if (!ok) Trace("pointer settings: X11 did not take the acceleration profile");
  return ok;
}

}  // namespace platform
