/*
 * Reading and writing walk the same field list, so the two layouts cannot drift apart, and each
 * moves one whole block. Bytes are copied as they lie in memory, without byte-order conversion.
 */
#include "core/model/CStorableVP.h"

#include <cstring>

#include "platform/CFile.h"

namespace {

// The block's fields in stored order, as (address, byte count) pairs of one record.
template <class VP, class F> void ForEachField(VP& vp, F f)
{
    // The counts must add up to kStoredSize, 5 * 12 + 3 * 4 = 72, or the copies would run past the
    // block or leave part of it unset.
    f(vp.m_Right, 12);
    f(vp.m_Up, 12);
    f(vp.m_View, 12);
    f(&vp.m_fZoom, 4);
    f(&vp.m_fSceneSize, 4);
    f(vp.m_Center, 12);
    f(vp.m_RotPoint, 12);
    f(&vp.m_nStored, 4);
}

} // namespace

bool CStorableVP::Read(CFile& file)
{
    unsigned char block[kStoredSize];
    if (file.Read(block, sizeof(block)) != sizeof(block))
        return false;
    size_t offset = 0;
    ForEachField(*this, [&](void* field, size_t bytes) {
        std::memcpy(field, block + offset, bytes);
        offset += bytes;
    });
    return true;
}

bool CStorableVP::Write(CFile& file) const
{
    unsigned char block[kStoredSize];
    size_t offset = 0;
    ForEachField(*this, [&](const void* field, size_t bytes) {
        std::memcpy(block + offset, field, bytes);
        offset += bytes;
    });
    return file.Write(block, sizeof(block));
}
