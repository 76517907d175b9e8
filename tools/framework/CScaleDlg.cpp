#include "tools/framework/CScaleDlg.h"

#include <algorithm>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/ObjectTransforms.h"

namespace {
const int kFactorEdits[3] = {IDC_SCALE_X, IDC_SCALE_Y, IDC_SCALE_Z};
const int kPointEdits[3] = {IDC_SCALE_POINT_X, IDC_SCALE_POINT_Y, IDC_SCALE_POINT_Z};

const std::vector<CQNLPt>* PointsOf(CQNLObject* o)
{
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
        return &mesh->m_Points;
    if (auto* cloud = dynamic_cast<CObjPtCloud*>(o))
        return &cloud->m_Points;
    return nullptr;
}
} // namespace

CScaleDlg::CScaleDlg() : CObjectTrafoDlg(IDD_SCALE)
{
    for (int k = 0; k < 3; ++k)
        OnEditChange(kFactorEdits[k], [this, k] { OnFactorChanged(k); });
    OnClicked(IDC_SCALE_UNIFORM, [this] { OnUniform(); });
    for (int id : {IDC_SCALE_ORIGIN, IDC_SCALE_CENTER, IDC_SCALE_MERGE})
        OnClicked(id, [this] { EnableCustomPoint(false); });
    OnClicked(IDC_SCALE_CUSTOM, [this] { EnableCustomPoint(true); });
}

const int* CScaleDlg::CustomPointEdits() const
{
    return kPointEdits;
}

bool CScaleDlg::OnInitDialog()
{
    CObjectTrafoDlg::OnInitDialog();
    CheckDlgButton(IDC_SCALE_UNIFORM, 1);
    CheckRadioButton(IDC_SCALE_ORIGIN, IDC_SCALE_MERGE, IDC_SCALE_ORIGIN);
    CheckDlgButton(IDC_SCALE_CUSTOM, 0);
    m_bNegative = 0;
    CalcMergeCenter();
    return true;
}

void CScaleDlg::CalcMergeCenter()
{
    float sum[3] = {0, 0, 0};
    size_t count = 0;
    for (CQNLObject* o : m_Objects)
        if (const std::vector<CQNLPt>* points = PointsOf(o)) {
            for (const CQNLPt& p : *points) {
                sum[0] += p.x;
                sum[1] += p.y;
                sum[2] += p.z;
            }
            count += points->size();
        }
    for (int k = 0; k < 3; ++k)
        m_MergeCenter[k] = count ? sum[k] / static_cast<float>(count) : 0.0f;
}

void CScaleDlg::OnFactorChanged(int k)
{
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    if (IsDlgButtonChecked(IDC_SCALE_UNIFORM) && m_nMirror[a] == 0 && m_nMirror[b] == 0) {
        m_nMirror[k] = 2;
        const std::string text = GetDlgItemText(kFactorEdits[k]);
        SetDlgItemText(kFactorEdits[a], text);
        SetDlgItemText(kFactorEdits[b], text);
    }
    for (int other : {a, b})
        if (m_nMirror[other] > 0)
            --m_nMirror[other];
}

void CScaleDlg::OnUniform()
{
    if (IsDlgButtonChecked(IDC_SCALE_UNIFORM)) {
        m_nMirror[0] = 2;
        const std::string text = GetDlgItemText(IDC_SCALE_X);
        SetDlgItemText(IDC_SCALE_Y, text);
        SetDlgItemText(IDC_SCALE_Z, text);
    }
    Changed();
}

void CScaleDlg::OnEditFocusLost(int id)
{
    const bool factor = std::find(std::begin(kFactorEdits), std::end(kFactorEdits), id) != std::end(kFactorEdits);
    const bool point = std::find(std::begin(kPointEdits), std::end(kPointEdits), id) != std::end(kPointEdits);
    if (factor || point)
        Changed();
}

bool CScaleDlg::IsIdentity() const
{
    float s[3];
    for (int k = 0; k < 3; ++k)
        if (!GetDlgItemFloat(kFactorEdits[k], s[k]))
            return false;
    return s[0] == 1.0f && s[1] == 1.0f && s[2] == 1.0f;
}

bool CScaleDlg::RefuseParameters()
{
    if (!m_bNegative)
        return false;
    AfxMessageBox("Please do not enter negative values!", MB_OK);
    return true;
}

void CScaleDlg::UpdatePreview()
{
    if (m_bClosing)
        return;
    float s[3], point[3];
    m_bInvalidInput = 0;
    if (!ReadEdits(kFactorEdits, 3, s) || !ReadEdits(kPointEdits, 3, point))
        return;
    m_bNegative = s[0] < 0 || s[1] < 0 || s[2] < 0;
    if (m_bNegative)
        return;
    for (size_t i = 0; i < m_Objects.size() && i < m_Copies.size(); ++i) {
        if (!m_Copies[i])
            continue;
        float pivot[3] = {0, 0, 0};
        if (IsDlgButtonChecked(IDC_SCALE_CENTER))
            m_Objects[i]->GetCenter(pivot);
        else if (IsDlgButtonChecked(IDC_SCALE_MERGE))
            std::copy(m_MergeCenter, m_MergeCenter + 3, pivot);
        else if (IsDlgButtonChecked(IDC_SCALE_CUSTOM))
            std::copy(point, point + 3, pivot);
        QnlScaleInto(m_Objects[i], m_Copies[i], pivot, s);
    }
}
