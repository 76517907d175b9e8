#pragma once
// Making large, freshly allocated buffers resident before they are filled. A new block of
// memory is otherwise mapped in one page fault per 4 KiB page as it is first written, which
// dominates the cost of filling buffers of tens of megabytes (a scan's points and triangles)
// on virtual machines where each fault traps to the host. The kernel populates the pages in
// one call instead, with transparent huge pages where the system offers them.

#include <cstddef>
#include <vector>

// Populates the whole pages inside [data, data + bytes) for writing; no effect for blocks below
// a megabyte or where the system lacks the call. Never changes the contents.
void QnlPrefault(void* data, size_t bytes);

// Reserves room for count elements and populates the room not yet in use.
template <class T> void QnlReservePrefaulted(std::vector<T>& v, size_t count)
{
    if (count <= v.size())
        return;
    v.reserve(count);
    QnlPrefault(v.data() + v.size(), (count - v.size()) * sizeof(T));
}
