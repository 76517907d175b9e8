/*
 * Packs two counts into one int; GridSizeWord masks nothing, so SetGridSize checks the range
 * before it stores the word.
 */
#include "coping/CVorlo_ShapeGrid.h"

#include "core/model/CQNLObject.h"

namespace vorlo {

int GridSizeWord(int meridians, int rings)
{
    return static_cast<int>(static_cast<unsigned>(meridians) | (static_cast<unsigned>(rings) << 16));
}

bool SetGridSize(CQNLObject* object, int meridians, int rings)
{
    if (!FitsGridWord(meridians, rings))
        return false;
    object->m_nScanId = GridSizeWord(meridians, rings);
    return true;
}

} // namespace vorlo
