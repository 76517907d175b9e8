/*
 * Adds, replaces and re-inserts workspace objects and feeds the one-step undo. AddObject links a
 * new object into m_Objects and notes in m_Undo what was created and what was replaced, while
 * InsertObject puts an object back and brings the colour modes in line with the mosaic flags.
 */
#include "app/CQNLDoc.h"

#include <initializer_list>

#include "core/CQNLObject.h"
#include "platform/CQNLStringTable.h"

namespace {
// Type codes of the four object categories, in category order.
const std::initializer_list<int> kCategoryTypes[4] = {
    {17, 1}, {15, 2}, {5, 8, 9, 6}, {3, 4, 7, 11, 12, 10, 13}};
} // namespace

CQNLDoc::CQNLDoc()
{
    m_Undo.SetDocument(this);
}

CQNLDoc::~CQNLDoc()
{
    // The undo step may hold objects; it must go before the list so that neither deletes an
    // object the other still refers to (they never share objects).
    m_Undo.Clear();
}

void CQNLDoc::AddObject(CQNLObject* source, CQNLObject* object, int keepSource)
{
    if (!object)
        return;
    m_Objects.Add(object);
    object->SetVisible(1);
    // Without a source there is nothing to inherit or replace: the object's own id becomes its
    // colour index and no undo entry is made.
    if (!source) {
        object->SetColorIndex(object->GetId());
        return;
    }
    object->SetName(source->GetName());
    object->SetGroupName(source->GetGroupName());
    object->SetLinkTag(source->GetLinkTag());
    object->SetVisible(1);
    if (object->GetType() == source->GetType()) {
        object->SetColor(source->GetColor());
        object->SetDisplayMode(source->GetDisplayMode());
        object->m_DisplayFlags = source->m_DisplayFlags;
    }
    object->SetColorIndex(source->GetColorIndex());
    object->SetPointSize(source->GetPointSize());
    object->m_Attributes = source->m_Attributes;
    object->m_ConstructionRecord = source->m_ConstructionRecord;
    m_Undo.RecordCreatedId(static_cast<unsigned int>(object->GetId()));
    // Comes last because the lines above still read source, which leaves the list here and goes to
    // the undo step.
    if (keepSource != 1)
        m_Undo.StoreObject(m_Objects.UnlinkById(source->GetId()));
}

void CQNLDoc::InsertObject(CQNLObject* object)
{
    m_Objects.Append(object);
    ApplyMosaicFlags();
}

void CQNLDoc::ApplyMosaicFlags()
{
    // Objects whose type is not in the table keep their colour mode. Type 8, for example, is found
    // in category 2 and takes m_nMosaic[2].
    for (int category = 0; category < 4; ++category)
        for (int type : kCategoryTypes[category])
            for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
                if (o->GetType() == type)
                    o->m_nColorMode = m_nMosaic[category];
}

void CQNLDoc::OnUndo()
{
    m_Undo.Undo();
}

bool CQNLDoc::OnUpdateUndo(std::string& text) const
{
    std::string name;
    const int state = m_Undo.GetMenuName(name);
    text = QnlLoadString(264) + name + QnlLoadString(265);
    // An active tool with no pending command blocks undo; the text is already complete by then.
    if (m_nToolActive == 1 && m_nPendingCommand == -1)
        return false;
    return state == 1;
}
