#pragma once
// Large pages for large fresh arrays. A page fault per 4 KiB of a new array of many megabytes
// costs more than filling it (on a virtual machine several microseconds each, taken one after
// the other under the kernel's locks however many threads touch the array); the kernel's
// transparent huge pages serve 2 MiB with one fault where the system allows them on request.

#include <cstddef>

namespace QnlLargePages {

// Asks for large pages over the whole 2 MiB frames inside [data, data + bytes) that have not
// been touched yet; a hint only (nothing happens where the system does not offer them, and for
// ranges under two frames). The contents and the addresses stay as they are.
void Advise(void* data, size_t bytes);

} // namespace QnlLargePages
