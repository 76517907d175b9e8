/*
 * Frees the shared list's entries along with the polylines they own, and ignores null entries when
 * appending.
 */
#include "app/document/CSharedData.h"

#include "objects/CObjPtCloud.h"

CSharedData::~CSharedData()
{
    Clear();
}

void CSharedData::Append(CSharedDataEntry* entry)
{
    if (entry)
        m_Entries.push_back(entry);
}

void CSharedData::Clear()
{
    for (CSharedDataEntry* entry : m_Entries) {
        delete entry->m_pPolyline;
        delete entry;
    }
    m_Entries.clear();
}
