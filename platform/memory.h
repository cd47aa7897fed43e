#pragma once
// Memory services the toolkit layer needs beyond what the standard library offers.

#include <cstddef>

namespace platform::memory {

// Maps in every page of [data, data + size) for writing, in one call, ahead of a write of the whole
// range: a fresh buffer that is written whole (a window's new backing store) otherwise takes one
// page fault for each 4 KiB page. Best effort: false where the kernel cannot (before Linux 5.14);
// the memory is then faulted in as it is written, as without the call.
bool PrepareForWriting(void* data, std::size_t size);

}  // namespace platform::memory
