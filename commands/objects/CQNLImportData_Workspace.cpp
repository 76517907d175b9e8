// Workspace files entering the document: read whole by CQNLWorkspaceReader, then added.
#include <set>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CQNLWorkspaceReader.h"
#include "objects/io/ImportSupport.h"
#include "platform/CQNLUserInterface.h"

int CQNLImportData::ReadWorkspace(std::string path, int addMode)
{
    return LoadWorkspace(path, false, addMode, false);
}

int CQNLImportData::ReadLegacyWorkspace(std::string path)
{
    return LoadWorkspace(path, true, 0, false);
}

int CQNLImportData::LoadWorkspace(const std::string& path, bool legacy, int addMode, bool replace)
{
    m_LastError.clear();
    CQNLWorkspaceContents contents;
    CQNLWorkspaceReader reader;
    bool ok;
    {
        QnlImport::CWaitCursor wait;
        ok = reader.ReadFile(path, legacy, contents);
    }
    QnlUI().SetStatusText("Ready", 0);
    QnlProgress().SetProgress(0);
    if (!ok) {
        m_LastError = reader.GetError();
        m_pMonitor->LogFormat("Workspace import: %s: %s\n", path.c_str(), m_LastError.c_str());
        return -1;
    }
    if (!m_pDoc)
        return 0;
    if (replace)
        EmptyDocument();
    const int version = contents.version;
    const CStorableVP camera = contents.camera;
    InsertWorkspaceObjects(contents);
    if (addMode == 0) {
        // Versions 6 and 7 leave the views to their callers.
        if (version != 6 && version != 7)
            m_pDoc->UpdateAllViews(0);
        if (m_pView) {
            m_pView->MakeCurrent();
            m_pView->m_OpenGLFunc.SetViewport(camera);
        }
    }
    if (m_pView) {
        m_pView->Redraw();
        // The working model is drawn from a display list made for its display mode.
        CQNLObject* fixed = m_pDoc->m_Objects.FindByName("FixedModel");
        if (fixed && fixed->GetType() == CQNLObject::kTriMesh) {
            m_pView->MakeCurrent();
            static_cast<CObjTriMesh*>(fixed)->CompileDisplayList(fixed->GetDisplayMode());
        }
    }
    return 0;
}

void CQNLImportData::InsertWorkspaceObjects(CQNLWorkspaceContents& contents)
{
    CQNLDataStructure& list = m_pDoc->m_Objects;
    // Objects brought back by Undo keep their ids: with ids from a file the step is emptied so
    // that none of them can meet an id handed out here.
    if (contents.idsStored)
        m_pDoc->m_Undo.Clear();
    std::vector<CQNLObject*> renumber;
    std::set<int> taken;
    for (const CQNLObject* o = list.GetFirst(); o; o = o->GetNext())
        taken.insert(o->GetId());
    for (std::unique_ptr<CQNLObject>& owned : contents.objects) {
        CQNLObject* object = owned.release();
        if (contents.idsStored && CQNLDataStructure::IsStorableId(object->GetId()) &&
            taken.insert(object->GetId()).second)
            list.Append(object);
        else
            renumber.push_back(object);
    }
    if (contents.idsStored)
        list.RecalcNextId();
    // New ids for the rest; the header's palette index and visibility stay as stored.
    for (CQNLObject* object : renumber) {
        const int colourIndex = object->GetColorIndex();
        const int visible = object->IsVisible();
        list.Add(object);
        object->SetColorIndex(colourIndex);
        object->SetVisible(visible);
    }
}
