/*
 * Keeps the workspace objects in a singly linked list threaded through each object's own next
 * link. Add hands out an id and leaves the linking to Append; DeleteById deletes what UnlinkById
 * takes out. Head, tail and count change together, so code that relinks objects has to keep all
 * three in step. The name and group searches walk from the head, so the earliest match wins, and
 * the pointers they return stay owned by the list.
 */
#include "core/model/CQNLDataStructure.h"

#include <cerrno>
#include <cstdlib>

#include "core/model/CQNLObject.h"
#include "platform/StrFormat.h"

CQNLDataStructure::~CQNLDataStructure()
{
    DeleteAll();
}

void CQNLDataStructure::Add(CQNLObject* object)
{
    if (!object)
        return;
    // With the counter at 5 the object gets id 5 and palette index 5, and the next one gets 6.
    object->SetId(m_nNextId);
    object->SetColorIndex(m_nNextId);
    Append(object);
    ++m_nNextId;
}

void CQNLDataStructure::Append(CQNLObject* object)
{
    if (!object)
        return;
    // A link left over from another list would otherwise pull foreign objects in behind the new
    // tail.
    object->SetNext(nullptr);
    if (m_pTail)
        m_pTail->SetNext(object);
    else
        m_pHead = object;
    m_pTail = object;
    ++m_nCount;
}

// Append leaves the counter alone, so after appending objects with stored ids this has to run
// before the next Add, or an id could be handed out twice. Ids 0, 7 and 3 give 8.
void CQNLDataStructure::RecalcNextId()
{
    int next = 0;
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->GetId() + 1 > next)
            next = o->GetId() + 1;
    m_nNextId = next;
}

CQNLObject* CQNLDataStructure::FindById(int id) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->GetId() == id)
            return o;
    return nullptr;
}

CQNLObject* CQNLDataStructure::UnlinkById(int id)
{
    CQNLObject* prev = nullptr;
    // The continue below still runs the loop step, so prev trails o by one object and is null only
    // at the head.
    for (CQNLObject* o = m_pHead; o; prev = o, o = o->GetNext()) {
        if (o->GetId() != id)
            continue;
        if (prev)
            prev->SetNext(o->GetNext());
        else
            m_pHead = o->GetNext();
        // In a one-object list prev is null here, so head and tail both end up null.
        if (m_pTail == o)
            m_pTail = prev;
        o->SetNext(nullptr);
        --m_nCount;
        return o;
    }
    return nullptr;
}

void CQNLDataStructure::DeleteById(int id)
{
    delete UnlinkById(id);
}

void CQNLDataStructure::DeleteAll()
{
    CQNLObject* o = m_pHead;
    while (o) {
        // The link lives inside the object, so it is read before the delete.
        CQNLObject* next = o->GetNext();
        delete o;
        o = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
    m_nNextId = 0;
}

CQNLObject* CQNLDataStructure::FindByName(std::string name, unsigned char includeLocked) const
{
    // Only the value 1 includes locked objects; another nonzero value acts like 0.
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->GetName() == name && (includeLocked == 1 || o->m_nEditLock == 0))
            return o;
    return nullptr;
}

CQNLObject* CQNLDataStructure::FindByGroup(std::string group) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetGroupName() == group)
            return o;
    return nullptr;
}

CQNLObject* CQNLDataStructure::FindByNameAndTag(std::string name, std::string tag) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetName() == name && o->GetLinkTag() == tag)
            return o;
    return nullptr;
}

CQNLObject* CQNLDataStructure::FindByNameAndGroup(std::string name, std::string group) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetName() == name && o->GetGroupName() == group)
            return o;
    return nullptr;
}

void CQNLDataStructure::CollectByGroup(std::string group, std::vector<CQNLObject*>& out) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetGroupName() == group)
            out.push_back(o);
}

void CQNLDataStructure::CollectByName(std::string name, std::vector<CQNLObject*>& out) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetName() == name)
            out.push_back(o);
}

void CQNLDataStructure::CollectByNameAndGroup(std::string name, std::string group, std::vector<CQNLObject*>& out) const
{
    for (CQNLObject* o = m_pHead; o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetName() == name && o->GetGroupName() == group)
            out.push_back(o);
}

CQNLObject* CQNLDataStructure::FindPartner(std::string name, CQNLObject* object) const
{
    if (!object)
        return nullptr;
    // A tagged object is matched by tag alone: without an unlocked match the result is null, with
    // no fallback to distance.
    if (!object->GetLinkTag().empty())
        return FindByNameAndTag(name, object->GetLinkTag());
    float c[3];
    object->GetCenter(c);
    CQNLObject* best = nullptr;
    float bestDist = 0;
    for (CQNLObject* o = m_pHead; o; o = o->GetNext()) {
        if (o->m_nEditLock != 0 || o->GetName() != name)
            continue;
        float p[3];
        o->GetCenter(p);
        const float d = (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]);
        if (!best || d < bestDist) { // strict: a tie keeps the earlier object
            best = o;
            bestDist = d;
        }
    }
    return best;
}

namespace {

// The group name that follows group in the unique-renaming sequence: "G" -> "G_2",
// "G_4" -> "G_5". When the text after the last '_' is not a decimal number, "_2" is appended.
std::string NextGroupName(const std::string& group)
{
    const size_t k = group.rfind('_');
    if (k == std::string::npos)
        return group + "_2";
    const std::string tail = group.substr(k + 1);
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(tail.c_str(), &end, 10);
    // The upper limit keeps n + 1 within int; "G_" has an empty tail and becomes "G__2".
    if (tail.empty() || *end != '\0' || errno != 0 || n < 0 || n >= 0x7FFFFFFF)
        return group + "_2";
    return group.substr(0, k) + StrFormat("_%d", static_cast<int>(n) + 1);
}

} // namespace

void CQNLDataStructure::MakeDisplayNamesUnique()
{
    for (CQNLObject* p = m_pHead; p; p = p->GetNext()) {
        const std::string display = p->GetDisplayName();
        for (CQNLObject* q = m_pHead; q; q = q->GetNext()) {
            if (q == p || q->GetDisplayName() != display)
                continue;
            // Three objects A in group Cut: the pass for the first turns the other two into Cut_2,
            // then the pass for the second turns the third into Cut_3.
            q->SetGroupName(NextGroupName(p->GetGroupName()));
        }
    }
}
