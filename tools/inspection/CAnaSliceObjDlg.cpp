/*
 * Cuts the source objects into slices when the window opens and then shows one slice at a time.
 * Slider and edit both lead to MoveTo, which sets the position, and SelectSlice turns the view
 * about the slice's centre. Each drawing refills the pick list m_Objects from the current slice,
 * while m_Sources keeps the real objects. Stored copies wait in m_Stored until the window is
 * destroyed; there the saved visibility is restored first, and after OK the copies go into the
 * document. A polyline's scan id serves throughout as its source's index in m_Sources.
 */
#include "tools/inspection/CAnaSliceObjDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

namespace {

constexpr const char* kStepName = "Slice Objects";

// The three channels (0..1) of a Windows colour value (red in the low byte).
void Channels(int colour, float* rgb)
{
    // The value 0x0080FF gives red 255 / 255 = 1.0, green 128 / 255 = 0.502 and blue 0.
    rgb[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

} // namespace

CAnaSliceObjDlg::CAnaSliceObjDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
}

CAnaSliceObjDlg::~CAnaSliceObjDlg() = default;

bool CAnaSliceObjDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // The sources are set aside here because DrawOverlay later replaces the contents of m_Objects
    // with the slice's polylines.
    m_Sources = m_Objects;
    int planeSlice = 0;
    m_Slicing.CalcCrossSections(m_Sources, m_Point, m_Normal, m_fSliceDistance, m_fNeighbourhood, m_nCount,
                                planeSlice);
    m_nCount = std::max(m_nCount, 0);
    // The slice index counts from 0 and the position from 1, so position 0 is left to mean that
    // there is no slice.
    m_nPosition = m_nCount > 0 ? std::clamp(planeSlice, 0, m_nCount - 1) + 1 : 0;
    SetRange(IDC_SLIDER, 1, std::max(m_nCount, 1));
    EnableDlgItem(IDC_SLIDER, m_nCount > 0);
    SetDlgItemText(IDC_POSITION, StrFormat("%d", m_nPosition));
    // The slider runs against the position: with 10 slices, position 3 stands at 10 - 3 + 1 = 8.
    // OnSliderMoved uses the same formula to get back from 8 to 3.
    SetPos(IDC_SLIDER, m_nCount - m_nPosition + 1);
    // The flags are stored in the order of m_Sources, because PostNcDestroy pairs the two lists by
    // index.
    for (CQNLObject* o : m_Sources) {
        m_SavedVisibility.push_back(o->IsVisible());
        o->SetVisible(0);
    }
    CheckDlgButton(IDC_SHOW_OBJECTS, 0);
    // The rotation point has to be read before SelectSlice below replaces it with the slice's
    // centre.
    if (m_pView) {
        m_pView->m_OpenGLFunc.GetRotationPoint(m_SavedRotationPoint[0], m_SavedRotationPoint[1],
                                               m_SavedRotationPoint[2]);
        m_bRotationSaved = true;
    }
    SelectSlice();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CAnaSliceObjDlg::SelectSlice()
{
    // Picked points belong to the slice that was shown, so a change of slice drops the
    // measurement, even when the new slice has no points.
    m_nPickState = 0;
    if (m_nPosition < 1 || m_nPosition > m_nCount)
        return;
    // The sums are kept in double so that many float coordinates add up without losing small
    // parts.
    double sum[3] = {0, 0, 0};
    size_t n = 0;
    for (const auto& line : m_Slicing.GetSlice(m_nPosition - 1))
        for (const CQNLPt& p : line->m_Points) {
            sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
            ++n;
        }
    // A slice without points leaves the view turning about the point it had.
    if (n == 0 || !m_pView)
        return;
    const float centre[3] = {static_cast<float>(sum[0] / static_cast<double>(n)),
                             static_cast<float>(sum[1] / static_cast<double>(n)),
                             static_cast<float>(sum[2] / static_cast<double>(n))};
    m_pView->m_OpenGLFunc.SetRotationPoint(centre);
}

void CAnaSliceObjDlg::MoveTo(int position)
{
    // Leaving early when nothing changes keeps the current measurement, which SelectSlice would
    // reset.
    if (position == m_nPosition)
        return;
    m_nPosition = position;
    SetDlgItemText(IDC_POSITION, StrFormat("%d", m_nPosition));
    SetPos(IDC_SLIDER, m_nCount - m_nPosition + 1);
    SelectSlice();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CAnaSliceObjDlg::OnSliderMoved(int id, int pos)
{
    if (id != IDC_SLIDER) {
        CInteractionDlg::OnSliderMoved(id, pos);
        return;
    }
    if (m_nCount > 0)
        MoveTo(m_nCount - pos + 1);
}

void CAnaSliceObjDlg::OnEditFocusLost(int id)
{
    if (id != IDC_POSITION || m_nCount < 1)
        return;
    // Outside 1 to the slice count the nearest slice is taken (the field and the status bar show
    // it); text that is no number is refused.
    double taken = m_nPosition;
    if (!TakeFieldInRange(IDC_POSITION, 1, m_nCount, true, "%d", m_nPosition, true, taken))
        return;
    MoveTo(static_cast<int>(taken));
}

void CAnaSliceObjDlg::OnButtonClicked(int id)
{
    if (id == IDC_STORE) {
        if (m_nPosition < 1 || m_nPosition > m_nCount)
            return;
        // The counter rises once per press, so all polylines of one press share a suffix: a group
        // "A" is stored as "A_1" the first time and "A_2" the next.
        ++m_nStoreCounter;
        for (const auto& line : m_Slicing.GetSlice(m_nPosition - 1)) {
            auto copy = std::make_unique<CObjPtCloud>();
            *copy = *line;
            // The scan id must survive in the copy, since StoreSlicesInDocument finds the source
            // object through it.
            copy->m_nScanId = line->m_nScanId;
            copy->SetGroupName(StrFormat("%s_%d", line->GetGroupName().c_str(), m_nStoreCounter));
            m_Stored.push_back(std::move(copy));
        }
        return;
    }
    if (id == IDC_SHOW_OBJECTS) {
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return;
    }
    CInteractionDlg::OnButtonClicked(id);
}

void CAnaSliceObjDlg::OnOK()
{
    m_bOK = true;
    CInteractionDlg::OnOK();
}

int CAnaSliceObjDlg::ColorOf(const CQNLObject* object) const
{
    return object->m_nColorMode == 1 ? CQNLView::ColorFromIndex(object->GetColorIndex()) : object->GetColor();
}

void CAnaSliceObjDlg::DrawSourceObjects()
{
    for (CQNLObject* o : m_Sources) {
        float c[4];
        Channels(ColorOf(o), c);
        // The sources are drawn at a third of their brightness and with alpha 0.3, so that the
        // slice stands out against them.
        for (int k = 0; k < 3; ++k)
            c[k] /= 3.0f;
        c[3] = 0.3f;
        glColor4fv(c);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
        o->Draw(CQNLObject::kDrawFull, 0);
    }
}

void CAnaSliceObjDlg::DrawSlice()
{
    for (const auto& line : m_Slicing.GetSlice(m_nPosition - 1)) {
        const int source = line->m_nScanId;
        // Yellow is the colour for a polyline whose scan id is no valid index into m_Sources.
        float c[4] = {1, 1, 0, 0.3f};
        if (source >= 0 && source < static_cast<int>(m_Sources.size()))
            Channels(ColorOf(m_Sources[static_cast<size_t>(source)]), c);
        glColor4fv(c);
        line->Draw(CQNLObject::kDrawFull, 0);
    }
}

void CAnaSliceObjDlg::DrawOverlay()
{
    // This check also protects the GetSlice calls below, which would otherwise be given index -1
    // at position 0.
    if (m_nPosition < 1 || m_nPosition > m_nCount)
        return;
    if (IsDlgButtonChecked(IDC_SHOW_OBJECTS))
        DrawSourceObjects();
    DrawSlice();
    // The list only borrows the pointers; the polylines stay owned by m_Slicing. Refilling it at
    // each drawing makes the pick list follow the slice.
    m_Objects.clear();
    for (const auto& line : m_Slicing.GetSlice(m_nPosition - 1))
        m_Objects.push_back(line.get());
    if (m_nPickState == 0)
        m_Text.clear();
    if (m_nPickState == 2)
        QnlDrawMeasuringLine(m_First, m_Second);
    if (m_nPickState >= 1)
        QnlDrawToolPoint(m_First);
    if (m_nPickState == 2)
        QnlDrawToolPoint(m_Second);
    DrawHintBanner(m_Text);
}

void CAnaSliceObjDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // The state runs 0, 1, 2, 1, 2: an odd state means that a first point is waiting for its
    // partner. A pick after a finished pair therefore starts a new measurement.
    if (m_nPickState % 2 == 1) {
        std::copy(hit, hit + 3, m_Second);
        m_nPickState = 2;
        // The points (0, 0, 0) and (3, 4, 0) give "Points distance: 5.00000".
        const float d = std::hypot(m_Second[0] - m_First[0], m_Second[1] - m_First[1], m_Second[2] - m_First[2]);
        m_Text = StrFormat("Points distance: %.5f", static_cast<double>(d));
    } else {
        std::copy(hit, hit + 3, m_First);
        m_nPickState = 1;
        std::string name;
        const int source = object ? object->m_nScanId : -1;
        if (source >= 0 && source < static_cast<int>(m_Sources.size()))
            name = m_Sources[static_cast<size_t>(source)]->GetName();
        m_Text = StrFormat("Cloud name: %s,  X: %f  Y: %f  Z: %f", name.c_str(), static_cast<double>(hit[0]),
                           static_cast<double>(hit[1]), static_cast<double>(hit[2]));
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CAnaSliceObjDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (m_nPosition < 1 || m_nPosition > m_nCount)
        return false;
    bool any = false;
    for (const auto& line : m_Slicing.GetSlice(m_nPosition - 1)) {
        float b[6];
        line->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        // The first polyline sets the box, so whatever the caller passed in the six values does
        // not enter the union.
        xmin = any ? std::min(xmin, b[0]) : b[0], xmax = any ? std::max(xmax, b[1]) : b[1];
        ymin = any ? std::min(ymin, b[2]) : b[2], ymax = any ? std::max(ymax, b[3]) : b[3];
        zmin = any ? std::min(zmin, b[4]) : b[4], zmax = any ? std::max(zmax, b[5]) : b[5];
        any = true;
    }
    return any;
}

void CAnaSliceObjDlg::StoreSlicesInDocument()
{
    const bool anyCloud = std::any_of(m_Sources.begin(), m_Sources.end(),
                                      [](const CQNLObject* o) { return o->GetType() == CQNLObject::kPtCloud; });
    // The dialog starts at 1 when no source is a point cloud, and otherwise only when the stored
    // default is 1.
    const int start = !anyCloud || CQNLToolboxCommand::KeepOldDataDefault() == 1 ? 1 : 0;
    const int keep = CQNLToolboxCommand::AskKeepOldData(kStepName, start);
    // A negative answer leaves before the undo step is opened; PostNcDestroy then discards the
    // stored polylines.
    if (keep < 0 || !m_pDoc)
        return;
    m_pDoc->m_Undo.Begin(kStepName);
    for (auto& line : m_Stored) {
        // The name is read before the object is handed over and set again after AddObject, so the
        // numbered group name is the one that stands.
        const std::string group = line->GetGroupName();
        const int source = line->m_nScanId;
        CQNLObject* from = source >= 0 && source < static_cast<int>(m_Sources.size())
                               ? m_Sources[static_cast<size_t>(source)]
                               : nullptr;
        // Ownership leaves m_Stored here, so clearing the list after the loop deletes none of the
        // added objects.
        CObjPtCloud* added = line.release();
        m_pDoc->AddObject(from, added, 1);
        if (!from)
            m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned int>(added->GetId()));
        if (!anyCloud)
            added->SetDisplayMode(CQNLObject::kPolyline);
        added->SetGroupName(group);
    }
    m_Stored.clear();
    // The sources go to the undo step only after the loop, because AddObject is still given them
    // as the origin of the new polylines.
    if (!keep)
        for (CQNLObject* o : m_Sources)
            m_pDoc->MoveObjectToUndo(o);
}

void CAnaSliceObjDlg::PostNcDestroy()
{
    // These entries point at the slice's polylines and not at document objects, so they are
    // dropped before anything else is done.
    m_Objects.clear();
    // The sources get their visibility back first: the ones handed to the undo step keep it
    // there, so that Undo shows them as they were.
    for (size_t i = 0; i < m_Sources.size() && i < m_SavedVisibility.size(); ++i)
        m_Sources[i]->SetVisible(m_SavedVisibility[i]);
    if (m_bOK && !m_Stored.empty())
        StoreSlicesInDocument();
    m_Stored.clear();
    if (m_pView && m_bRotationSaved)
        m_pView->m_OpenGLFunc.SetRotationPoint(m_SavedRotationPoint);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
