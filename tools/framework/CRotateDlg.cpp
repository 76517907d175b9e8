/*
 * Rotates the selected objects' copies about a coordinate axis through the origin, each object's
 * own centre or a typed point. The angle edit holds the value that counts: the slider writes into
 * it, and a typed angle moves the slider. Both ways end in Changed, while UpdatePreview reads the
 * controls afresh and builds the transforms. An angle refused on leaving the edit sets
 * m_bRangeError, which holds back the preview and makes RefuseParameters show its message until a
 * valid angle or a slider move clears it.
 */
#include "tools/framework/CRotateDlg.h"

#include <algorithm>

#include "core/model/CQNLObject.h"
#include "core/math/CQNLQTrafo.h"
#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/ObjectTransforms.h"

namespace {
const int kPointEdits[3] = {IDC_ROT_POINT_X, IDC_ROT_POINT_Y, IDC_ROT_POINT_Z};
} // namespace

CRotateDlg::CRotateDlg() : CObjectTrafoDlg(IDD_ROTATE)
{
    OnSlider(IDC_ROT_SLIDER, [this](int pos) { OnAngleSlider(pos); });
    for (int id : {IDC_ROT_X_AXIS, IDC_ROT_Y_AXIS, IDC_ROT_Z_AXIS})
        OnClicked(id, [this] { Changed(); });
    OnClicked(IDC_ROT_ORIGIN, [this] { EnableCustomPoint(false); });
    OnClicked(IDC_ROT_CENTER, [this] { EnableCustomPoint(false); });
    OnClicked(IDC_ROT_CUSTOM, [this] { EnableCustomPoint(true); });
}

const int* CRotateDlg::CustomPointEdits() const
{
    return kPointEdits;
}

bool CRotateDlg::OnInitDialog()
{
    CObjectTrafoDlg::OnInitDialog();
    SetRange(IDC_ROT_SLIDER, 0, 100);
    SetPos(IDC_ROT_SLIDER, 0);
    // CheckRadioButton clears every button in the id range and checks the last argument, so the
    // ids of each group must be consecutive.
    CheckRadioButton(IDC_ROT_X_AXIS, IDC_ROT_Z_AXIS, IDC_ROT_X_AXIS);
    CheckRadioButton(IDC_ROT_ORIGIN, IDC_ROT_CUSTOM, IDC_ROT_ORIGIN);
    m_bRangeError = 0;
    return true;
}

void CRotateDlg::OnEditFocusLost(int id)
{
    if (id == IDC_ROT_ANGLE) {
        float angle = 0;
        if (!GetDlgItemFloat(IDC_ROT_ANGLE, angle) || angle < 0.0f || angle > 360.0f) {
            m_bRangeError = 1;
            return;
        }
        // The slider has steps of 3.6 degrees and the position is cut to a whole one: 90 gives 25,
        // 100 gives 27 (from 27.8). The preview takes its angle from the edit, not from this
        // position.
        SetPos(IDC_ROT_SLIDER, std::clamp(static_cast<int>(angle * 100.0f / 360.0f), 0, 100));
        m_bRangeError = 0;
        Changed();
    } else if (std::find(std::begin(kPointEdits), std::end(kPointEdits), id) != std::end(kPointEdits)) {
        Changed();
    }
}

void CRotateDlg::OnAngleSlider(int pos)
{
    const float angle = std::clamp(pos * 360.0f / 100.0f, 0.0f, 360.0f);
    SetDlgItemText(IDC_ROT_ANGLE, StrFormat("%.1f", angle));
    m_bRangeError = 0;
    Changed();
}

// A full turn counts as no rotation, like 0. An unreadable angle is not an identity.
bool CRotateDlg::IsIdentity() const
{
    float angle = 0;
    if (!GetDlgItemFloat(IDC_ROT_ANGLE, angle))
        return false;
    return angle == 0.0f || angle == 360.0f;
}

bool CRotateDlg::RefuseParameters()
{
    if (!m_bRangeError)
        return false;
    AfxMessageBox("Please enter a value between 0 and 360!", MB_OK);
    return true;
}

void CRotateDlg::UpdatePreview()
{
    if (m_bClosing)
        return;
    float degrees = 0, point[3];
    m_bInvalidInput = 0;
    if (!GetDlgItemFloat(IDC_ROT_ANGLE, degrees)) {
        m_bInvalidInput = 1;
        return;
    }
    if (!ReadEdits(kPointEdits, 3, point) || m_bRangeError)
        return;
    // The edit holds degrees, the transform takes radians: 90 becomes about 1.571.
    const auto angle = static_cast<float>(degrees * 3.14159265 / 180.0);
    float axis[3] = {1, 0, 0};
    if (IsDlgButtonChecked(IDC_ROT_Z_AXIS))
        axis[0] = 0, axis[2] = 1;
    else if (IsDlgButtonChecked(IDC_ROT_Y_AXIS))
        axis[0] = 0, axis[1] = 1;
    for (size_t i = 0; i < m_Objects.size() && i < m_Copies.size(); ++i) {
        if (!m_Copies[i])
            continue;
        // The pivot is chosen anew for each object, so with the centre option several objects turn
        // in place instead of around a common point.
        float pivot[3] = {0, 0, 0};
        if (IsDlgButtonChecked(IDC_ROT_CENTER))
            m_Objects[i]->GetCenter(pivot);
        else if (IsDlgButtonChecked(IDC_ROT_CUSTOM))
            std::copy(point, point + 3, pivot);
        CQNLQTrafo trafo;
        trafo.SetRotationAboutAxis(pivot[0], pivot[1], pivot[2], axis[0], axis[1], axis[2], angle);
        float R[9], t[3] = {static_cast<float>(trafo.tx), static_cast<float>(trafo.ty), static_cast<float>(trafo.tz)};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                R[3 * r + c] = static_cast<float>(trafo.R(r, c));
        // The source is the object itself and not the copy's last state, so repeated previews do
        // not add up their angles. R is passed row by row, and t carries the shift that comes from
        // a pivot away from the origin.
        QnlRigidTransformInto(m_Objects[i], m_Copies[i], R, t);
    }
}
