#include "app/program/COptionDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

namespace {
// Language entries in the order of the "Language" setting: English, German, French, Spanish,
// Italian.
const int kLanguageStrings[] = {383, 384, 385, 387, 386};

bool HasExtensionNoCase(const std::filesystem::path& path, const std::string& extension)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == extension;
}
} // namespace

COptionDlg::COptionDlg() : CQNLDialog(IDD)
{
    OnClicked(IDC_BROWSE_FOLDER, [this] { OnBrowseFolder(); });
    OnClicked(IDC_RESET_DIMENSIONS, [this] { OnResetDimensions(); });
}

bool COptionDlg::OnInitDialog()
{
    if (m_pView && m_pView->GetHost()) {
        int viewLeft, viewTop, viewRight, viewBottom, left, top, right, bottom;
        m_pView->GetHost()->GetScreenRect(viewLeft, viewTop, viewRight, viewBottom);
        GetWindowRect(left, top, right, bottom);
        MoveWindow(viewRight - (right - left), viewTop - 1);
    }
    for (int id : kLanguageStrings)
        AddString(IDC_LANGUAGE, QnlLoadString(id));
    if (!m_pApp)
        return true;
    SetDlgItemText(IDC_CURRENT_FOLDER, m_pApp->m_ArchivePath);
    CheckDlgButton(IDC_REDUCE, m_pApp->m_nReduce == 1);
    CheckDlgButton(IDC_INVERSE, m_pApp->m_nInverse == 1);
    SetDlgItemText(IDC_POINT_SIZE, StrFormat("%d", m_pApp->m_nDefaultPtSize));
    SetDlgItemText(IDC_REFLECTION, StrFormat("%.1f", m_pApp->m_fReflection));
    SetCurSel(IDC_LANGUAGE, m_pApp->m_nLanguage);
    CheckDlgButton(IDC_STORE_DIMENSIONS, m_pApp->m_nStoreDimensions == 1);
    CheckDlgButton(IDC_PEEK_DEFAULTS, m_pApp->m_nPeekDefaults == 1);
    return true;
}

bool COptionDlg::SetKeptNumber(int id, double value)
{
    if (!m_pApp || (id != IDC_POINT_SIZE && id != IDC_REFLECTION))
        return false;
    if (id == IDC_POINT_SIZE)
        m_pApp->m_nDefaultPtSize = static_cast<int>(value);
    else
        m_pApp->m_fReflection = static_cast<float>(value);
    return true;
}

void COptionDlg::OnBrowseFolder()
{
    std::string folder;
    if (m_pApp && m_pApp->BrowseForFolder(folder, QnlLoadString(170)))
        SetDlgItemText(IDC_NEW_FOLDER, folder);
}

void COptionDlg::OnResetDimensions()
{
    if (m_pApp)
        m_pApp->ResetDimensions();
}

void COptionDlg::OnOK()
{
    if (!m_pApp) {
        EndDialog(IDOK);
        return;
    }
    CQNLApp& app = *m_pApp;
    const std::string folder = GetDlgItemText(IDC_NEW_FOLDER);
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (std::filesystem::is_directory(folder, error)) {
            // With no current folder there are no orders to copy. A copy that failed part way
            // leaves the orders where they are: the new folder lacks some of them.
            bool copied = true;
            if (IsDlgButtonChecked(IDC_COPY_DATABASE) && !app.m_ArchivePath.empty())
                copied = CopyDatabase(app.m_ArchivePath, folder);
            if (copied)
                app.m_ArchivePath = folder;
        } else {
            AfxMessageBox(QnlLoadString(226));
        }
    }
    app.m_nReduce = IsDlgButtonChecked(IDC_REDUCE) ? 1 : 0;
    app.m_nInverse = IsDlgButtonChecked(IDC_INVERSE) ? 1 : 0;
    bool ok = false;
    const int pointSize = GetDlgItemInt(IDC_POINT_SIZE, &ok);
    if (ok)
        app.m_nDefaultPtSize = pointSize;
    float reflection = app.m_fReflection;
    if (GetDlgItemFloat(IDC_REFLECTION, reflection) && reflection != app.m_fReflection) {
        app.m_fReflection = reflection;
        if (m_pView) {
            m_pView->MakeCurrent();
            const float specular[4] = {reflection, reflection, reflection, reflection};
            glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        }
    }
    const int chosen = GetCurSel(IDC_LANGUAGE);
    const int language = chosen >= 1 && chosen <= 4 ? chosen : 0;
    if (language != app.m_nLanguage)
        AfxMessageBox(QnlLoadString(255));
    app.m_nLanguage = language;
    app.m_nStoreDimensions = IsDlgButtonChecked(IDC_STORE_DIMENSIONS) ? 1 : 0;
    app.m_nPeekDefaults = IsDlgButtonChecked(IDC_PEEK_DEFAULTS) ? 1 : 0;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    EndDialog(IDOK);
}

bool COptionDlg::CopyDatabase(const std::string& source, const std::string& destination)
{
    namespace fs = std::filesystem;
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(227), 0);
    QnlUI().BeginWaitCursor();
    std::vector<fs::path> archives;
    std::error_code error;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && HasExtensionNoCase(it->path(), ".zvc"))
            archives.push_back(it->path());
    std::sort(archives.begin(), archives.end());
    archives.push_back(fs::path(source) / "Index.tlb");

    int copied = 0;
    bool ok = true;
    for (const fs::path& file : archives) {
        if (!fs::copy_file(file, fs::path(destination) / file.filename(), fs::copy_options::none, error)) {
            AfxMessageBox(QnlLoadString(228));
            ok = false;
            break;
        }
        ++copied;
    }
    m_pMonitor->LogFormat("%d files copied\n", copied);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(201), 0);
    QnlUI().EndWaitCursor();
    return ok;
}
