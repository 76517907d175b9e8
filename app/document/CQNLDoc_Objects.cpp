// The document's object management: adding, replacing and removing objects, the object
// categories and the small object commands (colour, point size, names).
#include "app/document/CQNLDoc.h"

#include <cctype>

#include "app/program/CQNLColorDlg.h"
#include "app/program/CQNLPixelSizeDlg.h"
#include "app/program/CRenameObjDlg.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Type codes of the four object categories, in category order.
const std::vector<int> kCategoryTypes[4] = {{17, 1}, {15, 2}, {5, 8, 9, 6}, {3, 4, 7, 11, 12, 10, 13}};

// Objects are compared by address, so a different object that shares an id with a listed one does
// not count as contained.
bool ListContains(const CQNLDataStructure& list, const CQNLObject* object)
{
    for (const CQNLObject* o = list.GetFirst(); o; o = o->GetNext())
        if (o == object)
            return true;
    return false;
}

// Appends the objects of one category and returns the size of out afterwards.
int CollectCategory(const CQNLDoc& doc, int category, std::vector<CQNLObject*>& out)
{
    doc.CollectByTypeList(kCategoryTypes[category], out);
    return static_cast<int>(out.size());
}

} // namespace

// With a source, the new object takes over its names, tag, attributes and construction record, and
// the source then moves to undo unless keepSource is exactly 1. Without one, nothing is recorded
// for undo here, so the caller records the new id itself, as ImportCrown does.
void CQNLDoc::AddObject(CQNLObject* source, CQNLObject* object, int keepSource)
{
    // An object already in the list would close the list into a ring.
    if (!object || ListContains(m_Objects, object))
        return;
    // An object given as its own source counts as having none; otherwise the last step would move
    // the object just added straight to undo.
    if (source == object)
        source = nullptr;
    m_Objects.Add(object);
    MarkOrderChanged();
    object->SetVisible(1);
    if (!source) {
        object->SetColorIndex(object->GetId());
        return;
    }
    object->SetName(source->GetName());
    object->SetGroupName(source->GetGroupName());
    object->SetLinkTag(source->GetLinkTag());
    object->SetVisible(1);
    // Colour, display mode and display flags carry over only between objects of the same type,
    // whereas colour index and point size below are copied for any pair.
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
    if (keepSource != 1)
        MoveObjectToUndo(source);
}

// Unlike AddObject, this leaves the object's name, visibility and colours alone and records
// nothing for undo.
void CQNLDoc::InsertObject(CQNLObject* object)
{
    if (!object || ListContains(m_Objects, object))
        return;
    m_Objects.Append(object);
    MarkOrderChanged();
    ApplyMosaicFlags();
}

void CQNLDoc::MarkOrderChanged()
{
    // Without a job id the flag keeps its value, so edits to a document that belongs to no order
    // do not mark one as modified.
    if (!m_Order.m_JobId.empty())
        m_bOrderModified = true;
}

// Each object whose type is in the category table gets its category's setting: type 8 stands in
// category 2 and so takes m_nMosaic[2]. Objects of unlisted types keep their colour mode.
void CQNLDoc::ApplyMosaicFlags()
{
    for (int category = 0; category < 4; ++category)
        for (int type : kCategoryTypes[category])
            for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
                if (o->GetType() == type)
                    o->m_nColorMode = m_nMosaic[category];
}

bool CQNLDoc::MoveObjectToUndo(CQNLObject* object)
{
    // Unlink by id only when the id names this very object (a source that is not in the
    // document must not take another object with it).
    if (!object || m_Objects.FindById(object->GetId()) != object)
        return false;
    // The object is unlinked, not deleted, and goes straight from the list to the undo store.
    m_Undo.StoreObject(m_Objects.UnlinkById(object->GetId()));
    ForgetObjects({object});
    MarkOrderChanged();
    return true;
}

void CQNLDoc::DeleteAllObjects()
{
    m_Selection1.clear();
    m_Selection2.clear();
    m_Selection3.clear();
    m_Objects.DeleteAll();
    m_Order.Clear();
    m_bOrderModified = false;
    // Undo is emptied too, so that no step of the old content can be taken back into the empty
    // document.
    m_Undo.Clear();
}

// Matches are appended in document order, and out is not cleared first. Type -1 matches any object
// whose m_nEditLock is 0. An object is added once per matching entry, so {5, -1} lists an unlocked
// object of type 5 twice.
void CQNLDoc::CollectByTypeList(const std::vector<int>& types, std::vector<CQNLObject*>& out) const
{
    for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
        for (int type : types)
            if (o->GetType() == type || (type == -1 && o->m_nEditLock == 0))
                out.push_back(o);
}

int CQNLDoc::CollectCloudObjects(std::vector<CQNLObject*>& out) const
{
    return CollectCategory(*this, 0, out);
}

int CQNLDoc::CollectMeshObjects(std::vector<CQNLObject*>& out) const
{
    return CollectCategory(*this, 1, out);
}

int CQNLDoc::CollectCurveObjects(std::vector<CQNLObject*>& out) const
{
    return CollectCategory(*this, 2, out);
}

int CQNLDoc::CollectPrimitiveObjects(std::vector<CQNLObject*>& out) const
{
    return CollectCategory(*this, 3, out);
}

void CQNLDoc::SetCastConstDisplayMode(int displayMode)
{
    std::vector<CQNLObject*> objects;
    m_Objects.CollectByGroup("CastConst", objects);
    m_Objects.CollectByName("RetentionOffset", objects);
    for (CQNLObject* o : objects)
        o->SetDisplayMode(displayMode);
}

void CQNLDoc::ShowModelAndConstruction()
{
    std::vector<CQNLObject*> shown, cones;
    m_Objects.CollectByName("FixedModel", shown);
    m_Objects.CollectByGroup("CastConst", shown);
    m_Objects.CollectByName("RetentionOffset", shown);
    m_Objects.CollectByGroup("ConeSegmented", cones);
    for (CQNLObject* o : shown) {
        o->SetVisible(1);
        o->SetDisplayMode(CQNLObject::kGouraud);
    }
    // The cones are hidden last, so an object found in both lists ends up hidden.
    for (CQNLObject* o : cones)
        o->SetVisible(0);
}

void CQNLDoc::SetRetentionOffsetVisible(int visible)
{
    for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetName() == "RetentionOffset")
            o->SetVisible(visible);
}

void CQNLDoc::ChangeObjectColor(const std::vector<CQNLObject*>& objects)
{
    if (objects.empty())
        return;
    // The dialog starts with the common colour, or with white once one differs: 0x0000FF and
    // 0x00FF00 give 0xFFFFFF.
    int color = objects.front()->GetColor();
    for (const CQNLObject* o : objects)
        if (o->GetColor() != color)
            color = 0xFFFFFF;
    CQNLColorDlg dlg;
    dlg.m_Color = color;
    dlg.m_nFlags |= CQNLColorDlg::CC_RGBINIT;
    if (dlg.DoModal() != IDOK)
        return;
    for (CQNLObject* o : objects)
        o->SetColor(dlg.GetColor());
}

void CQNLDoc::ChangeObjectPointSize(const std::vector<CQNLObject*>& objects)
{
    if (objects.empty())
        return;
    // The sizes are kept exactly so that Cancel really leaves every object as it was.
    std::vector<float> saved;
    bool same = true;
    // Sizes are compared as whole numbers: 2.2 and 2.9 both count as 2 and the dialog opens at 2,
    // while 2.9 and 3.1 differ and it opens at 1.
    const int first = static_cast<int>(objects.front()->GetPointSize());
    for (const CQNLObject* o : objects) {
        saved.push_back(o->GetPointSize());
        same = same && static_cast<int>(o->GetPointSize()) == first;
    }
    CQNLPixelSizeDlg dlg;
    dlg.m_nSize = same ? first : 1;
    dlg.m_Objects = objects;
    dlg.m_pDoc = this;
    if (dlg.DoModal() == IDOK)
        return;
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->SetPointSize(saved[i]);
}

void CQNLDoc::RenameObjects(const std::vector<CQNLObject*>& objects)
{
    for (CQNLObject* o : objects) {
        CRenameObjDlg dlg;
        dlg.m_Name = o->GetName();
        dlg.m_GroupName = o->GetGroupName();
        // Cancel ends the whole run, but objects confirmed before it keep their new names.
        if (dlg.DoModal() != IDOK)
            return;
        o->SetName(dlg.m_Name);
        o->SetGroupName(dlg.m_GroupName);
    }
}

// The group must be passed in lower case, because only the candidates' group names are lowered;
// names are compared case-sensitively. On true, out[i] is the match for references[i]; on false
// some reference had none, and the positions no longer correspond. Empty references give true.
bool CQNLDoc::FindObjectsByNameAndGroup(const std::vector<int>& types, const std::vector<CQNLObject*>& references,
                                        std::vector<CQNLObject*>& out, std::string group) const
{
    out.clear();
    std::vector<CQNLObject*> candidates;
    CollectByTypeList(types, candidates);
    for (const CQNLObject* reference : references) {
        const std::string name = reference->GetName();
        for (CQNLObject* c : candidates) {
            std::string lower = c->GetGroupName();
            // The cast to unsigned char is needed because tolower is undefined for negative char
            // values other than EOF.
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (c->GetName() == name && lower == group) {
                out.push_back(c);
                // Stopping at the first match adds at most one object per reference, which is what
                // lets the final size comparison prove that each was found.
                break;
            }
        }
    }
    return out.size() == references.size();
}
