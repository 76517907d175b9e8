/*
 * Reads a mesh from an STL file into m_Source and leaves placing, moving, hollowing and cutting it
 * to the base class. A new element starts with nothing to place, so picks are dropped until
 * ImportFile has filled m_Source; the base OnPick then copies m_Source into the element. Editing
 * goes the other way round: the recorded mesh is put straight into the element, and m_Source stays
 * empty until another file is read.
 */
#include "casting/commands/crowns/CCastImportGeometryDlg.h"

#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastIO.h"
#include "core/model/CQNLConstructionRecord.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
const char kTitle[] = "Import Geometry";
} // namespace

CCastImportGeometryDlg::CCastImportGeometryDlg() : CCastLibraryPartDlg(643, kTitle, "Imported Geometry", 1.5f)
{
    m_bWheelToView = true; // the wheel over the window acts as over the view
    OnClicked(IDC_PART_IMPORT, [this] { OnImportFile(); });
}

CCastImportGeometryDlg::~CCastImportGeometryDlg() = default;


void CCastImportGeometryDlg::InitNew()
{
    const CQNLApp* app = m_pApp;
    // Solid starts checked, so the part is not hollowed unless the user unchecks it. The stored
    // thickness is used only while m_nStoreDimensions is 1.
    ShowThickness(app && app->m_nStoreDimensions == 1 ? app->m_fDefAddGeomThickness : 0.5f, true);
    CheckDlgButton(IDC_PART_SCALABLE, 0);
    TakeModel();
    EnableDlgItem(IDOK, false);
    SaveAntagonist();
}

int CCastImportGeometryDlg::InitEdit()
{
    int solid = 0, scalable = 0;
    float thickness = 0.5f;
    CObjTriMesh stored;
    // The axes are read straight into m_Frame. The record gives no origin; TakeStoredPart sets it
    // from the centre of the stored mesh.
    if (m_pEditedObject->m_ConstructionRecord.GetImportedGeometry(&solid, &scalable, &thickness, m_Frame.m_X,
                                                                  m_Frame.m_Y, m_Frame.m_Z, &stored) != 0)
        return -1;
    ShowThickness(thickness, solid == 1);
    CheckDlgButton(IDC_PART_SCALABLE, scalable == 1 ? 1 : 0);
    TakeModel();
    SaveAntagonist();
    // This creates m_pElement, without which TakeStoredPart returns at once and the stored mesh
    // would not appear.
    StartPlacedPart(m_pEditedObject);
    m_nInteractionKind = 1;
    TakeStoredPart(stored);
    EnableDlgItem(IDOK, true);
    return 0;
}

void CCastImportGeometryDlg::OnImportFile()
{
    CQNLFileDialogRequest request;
    request.open = true;
    request.title = kTitle;
    request.filter = "Geometry (*.stl)|*.stl|";
    request.defaultExtension = "stl";
    request.folder = m_pApp ? m_pApp->m_DataPath : std::string();
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty() || paths.front().empty())
        return;
    ImportFile(paths.front());
}

bool CCastImportGeometryDlg::ImportFile(const std::string& path)
{
    // The file is read into a temporary mesh, so both error returns happen before m_Source is
    // touched.
    auto mesh = std::make_unique<CObjTriMesh>();
    const int imported = CCastIO().ImportGeometry(path, mesh.get());
    if (imported == CCastIO::kRefinementTooLarge) {
        AfxMessageBox(StrFormat(CastLibraryPartTexts::kImportTooLarge, path.c_str(), CCastIO::kMaxRefinedTriangles),
                      MB_OK);
        return false;
    }
    if (imported != 0 || mesh->m_Triangles.empty()) {
        AfxMessageBox(CastLibraryPartTexts::kImportFailed, MB_OK);
        return false;
    }
    m_Source.Clear();
    m_Source.m_Points = mesh->m_Points;
    m_Source.m_Triangles = mesh->m_Triangles;
    m_Source.CalcBoundingBox();
    if (m_bPlaced) {
        PlacePart(false);
        return true;
    }
    m_nInteractionKind = 1;
    if (m_pView)
        m_pView->SetInteractionState(2);
    SetHint(CastLibraryPartTexts::kPickHint);
    return true;
}

void CCastImportGeometryDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // The base OnPick marks the part as placed before it loads the source. With an empty source
    // that would leave an empty element and block every later pick.
    if (!m_Source.m_Triangles.empty())
        CCastLibraryPartDlg::OnPick(object, index, code, hit, flags);
}

bool CCastImportGeometryDlg::WheelScales() const
{
    return IsDlgButtonChecked(IDC_PART_SCALABLE) == 1;
}

void CCastImportGeometryDlg::StoreDefaults()
{
    if (m_pApp)
        m_pApp->m_fDefAddGeomThickness = m_fThickness;
}

void CCastImportGeometryDlg::WriteRecord(const CObjTriMesh& placed, int solid)
{
    // OnOK has already taken the thickness from its field into m_fThickness when this runs.
    m_pElement->m_ConstructionRecord.SetImportedGeometry(solid, IsDlgButtonChecked(IDC_PART_SCALABLE) == 1 ? 1 : 0,
                                                         m_fThickness, m_Frame.m_X, m_Frame.m_Y, m_Frame.m_Z, &placed);
}
