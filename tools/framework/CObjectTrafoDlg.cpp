/*
 * Runs the part of an object transformation that does not depend on its kind: preview copies,
 * dimmed sources, custom point, acceptance and cancelling. m_Objects, m_Copies and m_SavedColors
 * run in parallel, so one index means the same source in each. OnInitDialog makes the copies
 * empty, and the derived tool's UpdatePreview fills them whenever Changed is called. The copies
 * belong to the dialog until OnOK hands them to the document; otherwise OnCancel or the destructor
 * deletes them.
 */
#include "tools/framework/CObjectTrafoDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/ToolExtents.h"

namespace {

// Each of red, green and blue halved, the high byte cleared.
int HalfBrightness(int colour)
{
    // Each byte is halved on its own, so no bit spills into its neighbour: 0xFF8040 becomes
    // 0x7F4020.
    return ((colour & 0xFF) / 2) | ((((colour >> 8) & 0xFF) / 2) << 8) | ((((colour >> 16) & 0xFF) / 2) << 16);
}

bool IsTransformable(const CQNLObject* o)
{
    // The type code and the actual class must agree, so that later casts to the class succeed.
    return o && ((o->GetType() == CQNLObject::kPtCloud && dynamic_cast<const CObjPtCloud*>(o)) ||
                 (o->GetType() == CQNLObject::kTriMesh && dynamic_cast<const CObjTriMesh*>(o)));
}

} // namespace

std::vector<CQNLObject*> QnlTransformableObjects(const std::vector<CQNLObject*>& objects)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o : objects)
        if (IsTransformable(o))
            out.push_back(o);
    return out;
}

CObjectTrafoDlg::CObjectTrafoDlg(int templateId) : CInteractionDlg(templateId)
{
    OnClicked(IDC_TRAFO_PREVIEW, [this] { OnPreview(); });
    OnClicked(IDC_TRAFO_PICK, [this] { OnPickButton(); });
}

CObjectTrafoDlg::~CObjectTrafoDlg()
{
    for (CQNLObject* copy : m_Copies)
        delete copy;
}

bool CObjectTrafoDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    m_bClosing = 0;
    m_bInvalidInput = 0;
    CheckDlgButton(IDC_TRAFO_PREVIEW, 1);
    m_SavedColors.clear();
    for (CQNLObject* source : m_Objects) {
        CQNLObject* copy = nullptr;
        if (source->GetType() == CQNLObject::kTriMesh)
            copy = new CObjTriMesh;
        else if (source->GetType() == CQNLObject::kPtCloud)
            copy = new CObjPtCloud;
        if (copy) {
            copy->SetDisplayMode(source->GetDisplayMode());
            // The scan's own point colours go with the copy.
            copy->m_bVertexColors = source->m_bVertexColors;
            copy->m_nColorMode = source->m_nColorMode;
        }
        // A null is stored for other kinds too, to keep the indexes in step with m_Objects; users
        // of m_Copies must therefore test each entry.
        m_Copies.push_back(copy);
    }
    DimSources();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CObjectTrafoDlg::DimSources()
{
    // The sources must have their full colours when this runs. Called on dimmed sources it would
    // save the half-bright colours as the ones to restore, so RestoreColors has to come between
    // two calls.
    m_SavedColors.clear();
    for (CQNLObject* source : m_Objects) {
        m_SavedColors.push_back(source->GetColor());
        source->SetColor(HalfBrightness(source->GetColor()));
    }
}

void CObjectTrafoDlg::RestoreColors()
{
    for (size_t i = 0; i < m_Objects.size() && i < m_SavedColors.size(); ++i)
        m_Objects[i]->SetColor(m_SavedColors[i]);
}

void CObjectTrafoDlg::Redraw()
{
    if (m_nPreview == 1 && m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CObjectTrafoDlg::OnPreview()
{
    if (IsDlgButtonChecked(IDC_TRAFO_PREVIEW)) {
        m_nPreview = 1;
        DimSources();
    } else {
        m_nPreview = 0;
        RestoreColors();
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CObjectTrafoDlg::EnableCustomPoint(bool enable)
{
    if (const int* edits = CustomPointEdits())
        for (int k = 0; k < 3; ++k)
            EnableDlgItem(edits[k], enable);
    EnableDlgItem(IDC_TRAFO_PICK, enable);
    Changed();
}

void CObjectTrafoDlg::OnPickButton()
{
    m_nInteractionKind = 1;
    if (m_pView)
        m_pView->SetInteractionState(2);
}

void CObjectTrafoDlg::OnPick(CQNLObject*, int, int, float* hit, unsigned)
{
    const int* edits = CustomPointEdits();
    if (!edits || !hit)
        return;
    // The edits are the only store of the custom point. The picked values are therefore rounded to
    // six decimals, 1.23456789 becoming 1.234568, before Changed has them read back.
    for (int k = 0; k < 3; ++k)
        SetDlgItemText(edits[k], StrFormat("%f", hit[k]));
    if (m_pView)
        m_pView->EndInteractionState(true);
    Changed();
}

bool CObjectTrafoDlg::ReadEdits(const int* ids, int count, float* values)
{
    // Stops at the first edit without a number; values read before it have already been written.
    // Success leaves the flag as it was.
    for (int k = 0; k < count; ++k)
        if (!GetDlgItemFloat(ids[k], values[k])) {
            m_bInvalidInput = 1;
            return false;
        }
    return true;
}

void CObjectTrafoDlg::OnOK()
{
    // Recomputed first, so the copies match what the edits hold now and the invalid-input flag is
    // current. Either refusal below leaves the dialog open and the document untouched.
    UpdatePreview();
    if (m_bInvalidInput) {
        AfxMessageBox("Please enter only numeric values!", MB_OK);
        return;
    }
    if (RefuseParameters())
        return;
    m_nKeepOldData = IsDlgButtonChecked(IDC_TRAFO_KEEP_OLD);
    if (m_pDoc) {
        m_pDoc->m_Undo.Begin(UndoName());
        for (size_t i = 0; i < m_Copies.size(); ++i) {
            CQNLObject* copy = m_Copies[i];
            if (!copy)
                continue;
            m_pDoc->AddObject(m_Objects[i], copy, m_nKeepOldData);
            copy->SetGroupName(GroupName());
            // The source may still be dimmed, so both objects get their colour from the saved one.
            copy->SetColor(m_SavedColors[i]);
            m_Objects[i]->SetColor(m_SavedColors[i]);
            // The document has the copy now; left in the list, it would be deleted by the
            // destructor.
            m_Copies[i] = nullptr;
        }
    }
    CInteractionDlg::OnOK();
}

void CObjectTrafoDlg::OnCancel()
{
    // Set first, so that DrawOverlay draws nothing while the copies are being deleted.
    m_bClosing = 1;
    RestoreColors();
    for (CQNLObject*& copy : m_Copies) {
        delete copy;
        copy = nullptr;
    }
    CInteractionDlg::OnCancel();
}

void CObjectTrafoDlg::DrawOverlay()
{
    if (m_bClosing || !IsWindow())
        return;
    m_nPreview = IsDlgButtonChecked(IDC_TRAFO_PREVIEW);
    if (m_nPreview != 1 || IsIdentity())
        return;
    // With colour material on, glColor3f sets the diffuse material of front faces, so lit copies
    // show the saved colour. It is switched off again after the loop.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    for (size_t i = 0; i < m_Copies.size() && i < m_SavedColors.size(); ++i) {
        if (!m_Copies[i])
            continue;
        const int c = m_SavedColors[i];
        glColor3f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f);
        m_Copies[i]->Draw(CQNLObject::kDrawFull, 0);
    }
    glDisable(GL_COLOR_MATERIAL);
}

bool CObjectTrafoDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (m_Objects.empty())
        return false;
    float box[6];
    bool empty = true;
    for (const CQNLObject* o : m_Objects)
        QnlUniteBox(box, empty, o);
    // Copies that are null or still hold no points are left out, since they have no extent to add.
    for (const CQNLObject* copy : m_Copies) {
        const auto* cloud = dynamic_cast<const CObjPtCloud*>(copy);
        const auto* mesh = dynamic_cast<const CObjTriMesh*>(copy);
        if ((cloud && !cloud->m_Points.empty()) || (mesh && !mesh->m_Points.empty()))
            QnlUniteBox(box, empty, copy);
    }
    xmin = box[0], xmax = box[1], ymin = box[2], ymax = box[3], zmin = box[4], zmax = box[5];
    return true;
}
