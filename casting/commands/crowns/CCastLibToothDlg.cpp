/*
 * Offers 28 teeth in a list and loads the chosen one from the library archive for the base class
 * to place. The position in the list is the key to everything: it is kept in m_nTooth, indexes
 * LibraryToothFiles and is what the record stores. A new choice runs from OnListChanged through
 * StoreSelection and PlacePart to LoadSource.
 */
#include "casting/commands/crowns/CCastLibToothDlg.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "core/model/CQNLConstructionRecord.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/StrFormat.h"

CCastLibToothDlg::CCastLibToothDlg() : CCastLibraryPartDlg(500, "Library Tooth", "Library Tooth", 3.0f)
{
    m_nInteractionKind = 1;
    m_bWheelToView = true; // the wheel over the window acts as over the view
    OnSelChange(IDC_PART_LIBRARY, [this] { OnListChanged(IDC_PART_LIBRARY); });
    OnSelChange(IDC_PART_ITEM, [this] { OnListChanged(IDC_PART_ITEM); });
}

CCastLibToothDlg::~CCastLibToothDlg() = default;

void CCastLibToothDlg::FillLists()
{
    AddString(IDC_PART_LIBRARY, "VITA PHYSIODENS\xC2\xAE");
    // The entries run 11 to 17, 21 to 27, 31 to 37 and 41 to 47, and their order must match
    // LibraryToothFiles. Tooth 23, for example, is entry 7 + 2 = 9, counted from 0.
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int tooth = 1; tooth <= 7; ++tooth)
            AddString(IDC_PART_ITEM, std::to_string(10 * quadrant + tooth));
}

void CCastLibToothDlg::InitNew()
{
    m_nLibrary = 0, m_nTooth = 0;
    const CQNLApp* app = m_pApp;
    ShowThickness(app && app->m_nStoreDimensions == 1 ? app->m_fDefLibToothThickness : 0.5f, false);
    SetCurSel(IDC_PART_LIBRARY, 0);
    SetCurSel(IDC_PART_ITEM, 0);
    TakeModel();
    EnableDlgItem(IDOK, false);
    SaveAntagonist();
    SetHint(CastLibraryPartTexts::kPickHint);
}

int CCastLibToothDlg::InitEdit()
{
    int solid = 0;
    float thickness = 0.5f;
    CObjTriMesh stored;
    // The tooth index is checked here because LoadSource uses it on the file table without a check
    // of its own.
    if (m_pEditedObject->m_ConstructionRecord.GetLibraryTooth(&m_nLibrary, &m_nTooth, &solid, &thickness, m_Frame.m_X,
                                                              m_Frame.m_Y, m_Frame.m_Z, &stored) != 0 ||
        m_nTooth < 0 || m_nTooth >= static_cast<int>(LibraryToothFiles.size()))
        return -1;
    ShowThickness(thickness, solid == 1);
    SetCurSel(IDC_PART_LIBRARY, m_nLibrary);
    SetCurSel(IDC_PART_ITEM, m_nTooth);
    TakeModel();
    SaveAntagonist();
    // As in OnPick, the current interaction state is ended before StartPlacedPart sets the next
    // one.
    if (m_pView)
        m_pView->EndInteractionState(false);
    StartPlacedPart(m_pEditedObject);
    TakeStoredPart(stored);
    EnableDlgItem(IDOK, true);
    return 0;
}

bool CCastLibToothDlg::LoadSource(CObjTriMesh& mesh)
{
    const char* file = LibraryToothFiles[static_cast<size_t>(m_nTooth)];
    CCastIO io;
    // A file that loads without triangles counts as missing too. The element then stays empty, and
    // OnOK does nothing with an empty element.
    if (io.LoadLibraryPart(file, &mesh) == 0 && !mesh.m_Triangles.empty())
        return true;
    mesh.Clear();
    CastShowFailure(CastLibraryPartTexts::PartMissing(file, io.m_LibraryFault), "");
    return false;
}

void CCastLibToothDlg::OnListChanged(int id)
{
    if (!StoreSelection(id, m_nLibrary, m_nTooth))
        return;
    // Before the first pick PlacePart returns at once, so the choice is only stored and takes
    // effect when the tooth is placed.
    PlacePart(false);
    FocusView();
}

void CCastLibToothDlg::StoreDefaults()
{
    if (m_pApp)
        m_pApp->m_fDefLibToothThickness = m_fThickness;
}

void CCastLibToothDlg::WriteRecord(const CObjTriMesh& placed, int solid)
{
    m_pElement->m_ConstructionRecord.SetLibraryTooth(m_nLibrary, m_nTooth, solid, m_fThickness, m_Frame.m_X,
                                                     m_Frame.m_Y, m_Frame.m_Z, &placed);
}
