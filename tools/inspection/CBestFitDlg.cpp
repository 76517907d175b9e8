/*
 * Collects the settings for a registration of measured onto nominal objects and runs it while the
 * window is being torn down. SetObjects has to come before the window opens, since OnInitDialog
 * decides from its lists whether the object list can be used. OnOK only reads the fields, sets the
 * OK flag and destroys the window; PostNcDestroy acts on that flag.
 */
#include "tools/inspection/CBestFitDlg.h"

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "registration/CQNLRegiMatching.h"

void CBestFitDlg::SetObjects(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured)
{
    m_Nominal = nominal;
    m_Measured = measured;
    m_ListObjects.clear();
    // Without a document the list stays empty, and OnInitDialog then disables it.
    if (!m_pDoc)
        return;
    auto in = [](const std::vector<CQNLObject*>& list, CQNLObject* o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        if (!in(nominal, o) && !in(measured, o))
            m_ListObjects.push_back(o);
}

bool CBestFitDlg::OnInitDialog()
{
    // Objects move along only one measured object, and only when there are others.
    m_bListEnabled = m_Measured.size() <= 1 && !m_ListObjects.empty();
    if (!m_bListEnabled)
        m_nInteractionKind = -1;
    CInteractionDlg::OnInitDialog();
    SetUpFrame(m_bListEnabled ? 0 : IDC_LIST_GROUP);
    SetDlgItemText(IDC_SEARCH_RADIUS, "5");
    SetDlgItemText(IDC_SAMPLE_POINTS, "500");
    SetDlgItemText(IDC_THIRD, "200");
    CheckDlgButton(IDC_FIXED_RADIUS, 0);
    m_nFixedRadius = 0;
    // Called directly so that the overlap field is filled from the 500 set above.
    OnEditChanged(IDC_SAMPLE_POINTS);
    return true;
}

void CBestFitDlg::OnEditChanged(int id)
{
    if (id != IDC_SAMPLE_POINTS)
        return;
    const int n = ReadCount(GetDlgItemText(IDC_SAMPLE_POINTS));
    // The overlap is 3 percent of the samples but at least 3: 500 samples give 15, while 50 would
    // give 1.5 and so become 3.
    SetDlgItemInt(IDC_OVERLAP, static_cast<int>(std::max(3.0f, 0.03f * static_cast<float>(n))));
}

void CBestFitDlg::OnButtonClicked(int id)
{
    if (id == IDC_FIXED_RADIUS)
        m_nFixedRadius = IsDlgButtonChecked(IDC_FIXED_RADIUS);
    else
        CRegistrationListDlg::OnButtonClicked(id);
}

void CBestFitDlg::OnOK()
{
    // A radius that cannot be read keeps the window open, with the OK flag still unset.
    if (!ReadFloat(IDC_SEARCH_RADIUS, m_fSearchRadiusFactor))
        return;
    m_MoveAlong.clear();
    // The ids are looked up again at this moment, so one that the document no longer holds is left
    // out.
    if (m_bListEnabled)
        for (int id : SelectedIds())
            if (CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr)
                m_MoveAlong.push_back(o);
    m_nSamplePoints = ReadCount(GetDlgItemText(IDC_SAMPLE_POINTS));
    m_nMaxIterations = ReadCount(GetDlgItemText(IDC_THIRD));
    m_nOverlapMinimum = ReadCount(GetDlgItemText(IDC_OVERLAP));
    m_bOK = true;
    DestroyWindow();
}

void CBestFitDlg::PostNcDestroy()
{
    // Highlight and interaction end before the registration starts, because it draws its own
    // progress in the views.
    ClearHighlight();
    EndInteraction();
    if (m_bOK) {
        // The registration shows its iterations and the samples as it goes; ESC stops it.
        CQNLRegiMatching registration;
        registration.m_bShowProgress = true;
        registration.Register(m_Nominal, m_Measured, m_MoveAlong, m_fSearchRadiusFactor, m_nSamplePoints,
                              m_nMaxIterations, m_nOverlapMinimum, m_nFixedRadius ? 1 : 2);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
