#pragma once
// Large pages for large fresh arrays. A page fault per 4 KiB of a new array of many megabytes
// costs more than filling it (on a virtual machine several microseconds each, taken one after
// the other under the kernel's locks however many threads touch the array); the kernel's
// transparent huge pages serve 2 MiB with one fault where the system allows them on request.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QnlLargePages {

constexpr size_t kFrameBytes = size_t(2) << 20;

// Asks for large pages over the whole 2 MiB frames inside [data, data + bytes) that have not
// been touched yet; a hint only (nothing happens where the system does not offer them, and for
// ranges under two frames). The contents and the addresses stay as they are.
void Advise(void* data, size_t bytes);

// resize(n, value) of a vector that needs new storage for it: the storage is reserved one frame
// larger and offered large pages first, so that all of it from its first frame boundary on comes
// in large pages (a buffer of a few megabytes that a thread reuses).
template <class T>
void Resize(std::vector<T>& records, size_t n, const T& value = T())
{
    if (n > records.capacity()) {
        records.reserve(n + kFrameBytes / sizeof(T));
        Advise(records.data() + records.size(), (records.capacity() - records.size()) * sizeof(T));
    }
    records.resize(n, value);
}

// reserve(n) of a vector of many megabytes: new storage one frame larger than asked, offered
// large pages before the records are copied into it, so that the copy takes a fault per 2 MiB
// (and the room above n takes a few more records without another move).
template <class T>
void Reserve(std::vector<T>& records, size_t n)
{
    if (n <= records.capacity())
        return;
    std::vector<T> grown;
    grown.reserve(n + kFrameBytes / sizeof(T));
    Advise(grown.data(), grown.capacity() * sizeof(T));
    grown.insert(grown.end(), records.begin(), records.end());
    records.swap(grown);
}

// Whether a fresh array of `bytes` is worth large pages: from two frames on (a smaller one
// would not hold a whole frame wherever it lands).
bool WorthLargePages(size_t bytes);

// resize(n, value) of an array that may be small or large: one of many megabytes (two frames
// or more) through Resize, before it is first written; a smaller one sized plainly.
template <class T>
void ResizeLargeOrPlain(std::vector<T>& records, size_t n, const T& value = T())
{
    if (WorthLargePages(n * sizeof(T)))
        Resize(records, n, value);
    else
        records.resize(n, value);
}

// reserve(n) likewise: Reserve for an array of many megabytes, a plain reserve otherwise.
template <class T>
void ReserveLargeOrPlain(std::vector<T>& records, size_t n)
{
    if (WorthLargePages(n * sizeof(T)))
        Reserve(records, n);
    else
        records.reserve(n);
}

// Room for appending `more` records to a vector that many appends make large (a thread's
// output over many steps): where it needs new storage, the capacity at least doubles, never
// under four frames, in large pages (Reserve). Appending then moves the records rarely and
// takes a page fault per 2 MiB.
template <class T>
void ReserveForAppending(std::vector<T>& records, size_t more)
{
    const size_t n = records.size() + more;
    if (n > records.capacity())
        Reserve(records, std::max({n, 2 * records.capacity(), 4 * kFrameBytes / sizeof(T)}));
}

} // namespace QnlLargePages
