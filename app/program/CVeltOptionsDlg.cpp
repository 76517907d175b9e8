/*
 * Moves an option block between m_Options and the dialog's controls. Two tables pair control ids
 * with members, and OnInitDialog and OnOK loop over the same pairs; the check boxes, the reference
 * file and the mesh resolution are handled one by one. OnDefaults changes the controls and
 * m_nMeshResolution, while m_Options is written only in OnOK.
 */
#include "app/program/CVeltOptionsDlg.h"

// The pointer to member lets one loop reach every float: for the IDC_CYL_RADIUS row,
// m_Options.*f.member is m_Options.CylRad. A new float option needs a row here to be both shown
// and stored, and a text in OnDefaults if Defaults is to reset it.
const CVeltOptionsDlg::FloatField CVeltOptionsDlg::kFloatFields[] = {
    {IDC_FILL_HOLE_LIMIT, &VeltOptions::FillHoleLimit}, {IDC_MERGE_RADIUS, &VeltOptions::MergeRadius},
    {IDC_CYL_BOTTOM, &VeltOptions::CylBottom},           {IDC_CYL_RADIUS, &VeltOptions::CylRad},
    {IDC_ENLARGE_HOLES, &VeltOptions::EnlHoles},         {IDC_EXPORT_RESOLUTION, &VeltOptions::ExpRes},
    {IDC_HOLE_SIZE, &VeltOptions::HoleSize},             {IDC_HOLE_HEIGHT, &VeltOptions::HoleHeight},
    {IDC_Z_SEGMENTATION, &VeltOptions::ZSegmentation},   {IDC_TOLERANCE, &VeltOptions::Tolerance},
    {IDC_SEARCH_DISTANCE, &VeltOptions::SearchDistance},
};

// Whole numbers need their own table because a pointer to member carries the member's type.
const CVeltOptionsDlg::IntField CVeltOptionsDlg::kIntFields[] = {
    {IDC_SMOOTHING, &VeltOptions::Smoothing}, {IDC_BORDERFILTER, &VeltOptions::Borderfilter},
    {IDC_HEIGHT, &VeltOptions::ScanHeight},   {IDC_WIDTH, &VeltOptions::ScanWidth},
    {IDC_MIN_TILT, &VeltOptions::MinTilt},    {IDC_MAX_TILT, &VeltOptions::MaxTilt},
    {IDC_DELTA_TILT, &VeltOptions::DeltaTilt}, {IDC_DELTA_ROT, &VeltOptions::DeltaRot},
    {IDC_HIT_ANGLE, &VeltOptions::HitAngle},
};

CVeltOptionsDlg::CVeltOptionsDlg(CQNLDialog* parent) : CQNLDialog(IDD, parent)
{
    // "%g" drops trailing zeros, so 0.24 shows as "0.24" and 10 as "10", the same form as the
    // texts in OnDefaults.
    m_FloatFormat = "%g";
    OnClicked(IDC_DEFAULTS, [this] { OnDefaults(); });
    OnSelChange(IDC_MESH_RESOLUTION, [this] { OnMeshResolutionChange(); });
}

bool CVeltOptionsDlg::OnInitDialog()
{
    for (const FloatField& f : kFloatFields)
        SetDlgItemFloat(f.id, m_Options.*f.member);
    for (const IntField& f : kIntFields)
        SetDlgItemInt(f.id, m_Options.*f.member);
    CheckDlgButton(IDC_FAST_MATCHING, m_Options.FastMatching ? 1 : 0);
    CheckDlgButton(IDC_INTERPOLATION, m_Options.Interpolation ? 1 : 0);
    SetDlgItemText(IDC_REFERENCE_FILE, m_Options.ReferenceFile);
    // Emptied first so that the three entries cannot be added to ones already there.
    ResetContent(IDC_MESH_RESOLUTION);
    for (const char* item : {"High", "Medium", "Low"})
        AddString(IDC_MESH_RESOLUTION, item);
    // The selection comes from m_nMeshResolution; m_Options.MeshResolution is not read here, only
    // written in OnOK.
    SetCurSel(IDC_MESH_RESOLUTION, m_nMeshResolution);
    return true;
}

void CVeltOptionsDlg::OnDefaults()
{
    struct Text {
        int id;
        const char* text;
    };
    static const Text kDefaults[] = {
        {IDC_FILL_HOLE_LIMIT, "10"}, {IDC_MERGE_RADIUS, "0.24"},    {IDC_BORDERFILTER, "5"},
        {IDC_CYL_BOTTOM, "11"},      {IDC_CYL_RADIUS, "35"},        {IDC_HEIGHT, "600"},
        {IDC_WIDTH, "800"},          {IDC_ENLARGE_HOLES, "0.3"},    {IDC_EXPORT_RESOLUTION, "0.24"},
        {IDC_SMOOTHING, "2"},        {IDC_DELTA_ROT, "5"},          {IDC_DELTA_TILT, "5"},
        {IDC_HIT_ANGLE, "45"},       {IDC_HOLE_SIZE, "10"},         {IDC_MAX_TILT, "65"},
        {IDC_MIN_TILT, "10"},        {IDC_HOLE_HEIGHT, "15"},       {IDC_SEARCH_DISTANCE, "1"},
        {IDC_TOLERANCE, "0.1"},      {IDC_Z_SEGMENTATION, "13"},
    };
    SetCurSel(IDC_MESH_RESOLUTION, 0);
    // Set directly so that OnOK stores 0 ("High") whether or not SetCurSel triggers
    // OnMeshResolutionChange.
    m_nMeshResolution = 0;
    for (const Text& t : kDefaults)
        SetDlgItemText(t.id, t.text);
    CheckDlgButton(IDC_FAST_MATCHING, 0);
    CheckDlgButton(IDC_INTERPOLATION, 1);
}

void CVeltOptionsDlg::OnMeshResolutionChange()
{
    m_nMeshResolution = GetCurSel(IDC_MESH_RESOLUTION);
}

void CVeltOptionsDlg::OnOK()
{
    // The dialog base has refused every field without a number in its range already.
    for (const FloatField& f : kFloatFields) {
        float value = 0.0f;
        // A field that yields no number leaves its option as it was.
        if (GetDlgItemFloat(f.id, value))
            m_Options.*f.member = value;
    }
    for (const IntField& f : kIntFields)
        m_Options.*f.member = GetDlgItemInt(f.id);
    m_Options.FastMatching = IsDlgButtonChecked(IDC_FAST_MATCHING);
    m_Options.Interpolation = IsDlgButtonChecked(IDC_INTERPOLATION);
    m_Options.ReferenceFile = GetDlgItemText(IDC_REFERENCE_FILE);
    m_Options.MeshResolution = m_nMeshResolution;
    CQNLDialog::OnOK();
}
