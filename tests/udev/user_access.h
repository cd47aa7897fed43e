#pragma once
// Opening nodes as a user does. Root opens a node whatever its mode; while an AsUser lives, the
// calling thread (and every thread it starts meanwhile) lacks the capabilities that pass over file
// modes, so a node the user may not open fails with EACCES, as it does for the user.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace udevtest {

class AsUser {
 public:
  AsUser() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ok_ = ::syscall(SYS_capget, &header, saved_) == 0;
    if (!ok_) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ok_ = ::syscall(SYS_capset, &header, reduced) == 0;
  }
  ~AsUser() {
    if (!ok_) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capset, &header, saved_);
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;
  // False when the capabilities could not be changed.
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
  __user_cap_data_struct saved_[2] = {};
};

}  // namespace udevtest
