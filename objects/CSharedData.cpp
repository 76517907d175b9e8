/*
 * Stores the owned line parts and chooses between the installed list and the fallback.
 */
#include "objects/CSharedData.h"

namespace {
CSharedData* g_pInstalled = nullptr;
}

void CSharedData::Append(std::unique_ptr<PLTrackPart> entry)
{
    if (entry)
        m_Entries.push_back(std::move(entry));
}

void CSharedData::Reserve(int count)
{
    if (count > 0)
        m_Entries.reserve(static_cast<size_t>(count));
}

CSharedData& QnlSharedData()
{
    static CSharedData fallback;
    return g_pInstalled ? *g_pInstalled : fallback;
}

void SetQnlSharedData(CSharedData* data)
{
    // Only the address is kept, so the list must outlive its installation.
    g_pInstalled = data;
}
