#include "tools/ct/CBuild3DMeshNewDlg.h"

#include <climits>

#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
constexpr int kReductionEdits[] = {CBuild3DMeshNewDlg::IDC_TOLERANCE, CBuild3DMeshNewDlg::IDC_MAX_SIDE,
                                   CBuild3DMeshNewDlg::IDC_QUALITY, CBuild3DMeshNewDlg::IDC_BLOCK_SIZE};
constexpr int kSequentialControls[] = {CBuild3DMeshNewDlg::IDC_FILE_NAME, CBuild3DMeshNewDlg::IDC_BROWSE,
                                       CBuild3DMeshNewDlg::IDC_BUFFER_SIZE};
} // namespace

CBuild3DMeshNewDlg::CBuild3DMeshNewDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindFloat(IDC_THRESHOLD, &m_fThreshold);
    BindCheck(IDC_CLOSED_XY, &m_nClosedXY);
    BindCheck(IDC_CLOSED_Z, &m_nClosedZ);
    BindInt(IDC_SKIP_XY, &m_nSkipXY);
    BindInt(IDC_SKIP_Z, &m_nSkipZ);
    BindInt(IDC_BLOCK_SIZE, &m_nBlockSize);
    BindInt(IDC_BUFFER_SIZE, &m_nBufferSize);
    BindCheck(IDC_REDUCTION, &m_nReduction);
    BindCheck(IDC_SEQUENTIAL, &m_nSequential);
    BindFloat(IDC_TOLERANCE, &m_fTolerance);
    BindFloat(IDC_MAX_SIDE, &m_fMaxSideLength);
    BindFloat(IDC_QUALITY, &m_fQuality);
    OnClicked(IDC_REDUCTION, [this] { OnGroupChecked(IDC_REDUCTION, IDC_SEQUENTIAL); });
    OnClicked(IDC_SEQUENTIAL, [this] { OnGroupChecked(IDC_SEQUENTIAL, IDC_REDUCTION); });
    OnClicked(IDC_BROWSE, [this] { OnBrowse(); });
}

bool CBuild3DMeshNewDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    SetDlgItemText(IDC_FILE_NAME, m_FileName);
    for (int id : {IDC_FROM, IDC_TO}) {
        ResetContent(id);
        for (int i = 1; i <= m_nSliceCount; ++i)
            AddString(id, StrFormat("Image %d of %d", i, m_nSliceCount));
    }
    SetCurSel(IDC_FROM, 0);
    SetCurSel(IDC_TO, m_nSliceCount - 1);
    if (IsDlgButtonChecked(IDC_REDUCTION) && IsDlgButtonChecked(IDC_SEQUENTIAL))
        CheckDlgButton(IDC_SEQUENTIAL, 0);
    EnableGroups();
    return true;
}

void CBuild3DMeshNewDlg::EnableGroups()
{
    const bool reduction = IsDlgButtonChecked(IDC_REDUCTION) != 0;
    const bool sequential = IsDlgButtonChecked(IDC_SEQUENTIAL) != 0;
    for (int id : kReductionEdits)
        EnableDlgItem(id, reduction);
    for (int id : kSequentialControls)
        EnableDlgItem(id, sequential);
}

void CBuild3DMeshNewDlg::OnGroupChecked(int checked, int other)
{
    if (IsDlgButtonChecked(checked))
        CheckDlgButton(other, 0);
    EnableGroups();
}

void CBuild3DMeshNewDlg::OnBrowse()
{
    CQNLFileDialogRequest request;
    request.open = false;
    request.title = "Output File";
    request.filter = "STL-Files (*.stl)|*.stl|";
    request.defaultExtension = "stl";
    request.fileName = GetDlgItemText(IDC_FILE_NAME).substr(0, 512);
    request.folder = m_DataFolder;
    std::vector<std::string> paths;
    if (QnlUI().FileDialog(request, paths) && !paths.empty())
        SetDlgItemText(IDC_FILE_NAME, paths.front());
}

void CBuild3DMeshNewDlg::OnOK()
{
    const int from = GetCurSel(IDC_FROM);
    const int to = GetCurSel(IDC_TO);
    if (to - from <= 0) {
        AfxMessageBox("Invalid Selection!");
        SetCurSel(IDC_FROM, 0);
        SetCurSel(IDC_TO, m_nSliceCount - 1);
        return;
    }
    m_nFrom = from;
    m_nTo = to;
    m_FileName = GetDlgItemText(IDC_FILE_NAME);
    CQNLValueDlg::OnOK();
}
