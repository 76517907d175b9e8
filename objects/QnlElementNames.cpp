/*
 * Builds the names shown for objects: the display name, the tooth for a telescopic crown whose
 * record gives one, and a running number where names repeat. A record of another kind or one that
 * cannot be read yields index -1, which becomes tooth 0 and leaves the plain name.
 */
#include "objects/QnlElementNames.h"

#include <map>

#include "core/model/CQNLConstructionRecord.h"
#include "core/model/CQNLObject.h"

namespace {

// The tooth list's entry of a telescopic crown's record, -1 when it names none (an offset crown,
// an imported crown) or is not a crown's record.
int CrownToothIndex(const CQNLConstructionRecord& record)
{
    if (record.m_nElementType != CQNLConstructionRecord::kTelescopicCrown)
        return -1;
    CQNLConstructionRecord::CTelCrownHeader header;
    if (record.GetTelescopicCrown(&header, nullptr, nullptr, nullptr, nullptr, nullptr) != CQNLConstructionRecord::kRead)
        return -1;
    return header.ints[3];
}

} // namespace

int QnlToothNumber(int toothIndex)
{
    if (toothIndex < 0 || toothIndex >= 28)
        return 0;
    // The 28 entries form four groups of seven: index 0 gives 11, 6 gives 17, 7 gives 21 and 27
    // gives 47.
    return 10 * (toothIndex / 7 + 1) + toothIndex % 7 + 1;
}

std::string QnlElementName(const CQNLObject& object)
{
    const std::string name = object.GetDisplayName();
    const int tooth = QnlToothNumber(CrownToothIndex(object.m_ConstructionRecord));
    return tooth ? name + " on tooth " + std::to_string(tooth) : name;
}

std::vector<std::string> QnlNumberedNames(const std::vector<std::string>& names)
{
    // Totals must be complete before any name is written, since the first of several equal names
    // is numbered too: A, B, A becomes A 1, B, A 2.
    std::map<std::string, int> total, seen;
    for (const std::string& name : names)
        ++total[name];
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::string& name : names)
        out.push_back(total[name] > 1 ? name + " " + std::to_string(++seen[name]) : name);
    return out;
}

std::vector<std::string> QnlElementNames(const std::vector<const CQNLObject*>& objects)
{
    std::vector<std::string> names;
    names.reserve(objects.size());
    for (const CQNLObject* o : objects)
        names.push_back(o ? QnlElementName(*o) : std::string());
    return QnlNumberedNames(names);
}
