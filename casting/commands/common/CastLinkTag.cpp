/*
 * Tests each candidate tag by walking the document's object list from its start.
 */
#include "casting/commands/common/CastLinkTag.h"

#include <ctime>

#include "core/model/CQNLDataStructure.h"
#include "core/model/CQNLObject.h"
#include "platform/StrFormat.h"

std::string NewLinkTag(const CQNLDataStructure& objects)
{
    // With 1000_tag and 1001_tag taken at second 1000, the third pass returns 1002_tag. Nothing
    // reserves it until an object carries it.
    for (unsigned long seconds = static_cast<unsigned long>(std::time(nullptr));; ++seconds) {
        const std::string tag = StrFormat("%lu_tag", seconds);
        bool used = false;
        for (const CQNLObject* o = objects.GetFirst(); o && !used; o = o->GetNext())
            used = o->GetLinkTag() == tag;
        if (!used)
            return tag;
    }
}
