// The "Create Order" dialog: start values, the three scan imports, OK and Cancel.
#include "casting/orders/CCastNewOrderDlg.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastIO.h"
#include "casting/orders/QnlOrderTexts.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

namespace {
// The wax-up's colour (red 240, green 235, blue 129).
constexpr int kWaxUpColour = 0x81EBF0;
using QnlOrderTexts::Trimmed;
} // namespace

CCastNewOrderDlg::CCastNewOrderDlg(CQNLDialog* parent) : CInteractionDlg(492, parent)
{
    OnClicked(IDC_IMPORT_WORKMODEL, [this] { OnImportWorkingModel(); });
    OnClicked(IDC_IMPORT_ANTAGONIST, [this] { OnImportAntagonist(); });
    OnClicked(IDC_IMPORT_WAXUP, [this] { OnImportWaxUp(); });
}

std::string CCastNewOrderDlg::FormatCreationDate(const std::tm& date)
{
    // tm counts months from 0 and years from 1900, so tm_mon 2 prints as 03 and tm_year 100 as
    // 2000.
    return StrFormat("%02d.%02d.%04d", date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
}

bool CCastNewOrderDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // Padded with zeros to five digits: 42 shows as 00042. The counter is only read here; OnOK
    // advances it, so a cancelled dialog does not use up the number.
    SetDlgItemText(IDC_JOBID, StrFormat("%.5d", m_pApp ? m_pApp->m_nJobCounter : 0));
    EnableDlgItem(IDC_JOBID, false);
    SetDlgItemText(IDC_TECHNICIAN, m_pApp ? m_pApp->m_UserName : std::string());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    SetDlgItemText(IDC_DATE, FormatCreationDate(today));
    EnableDlgItem(IDC_DATE, false);
    // Stays disabled until ImportScanAs has read a working model.
    EnableDlgItem(IDOK, false);
    return true;
}

// Shared path of the three import buttons. The name decides which object a new scan replaces, and
// a negative colour leaves the mesh's colour alone.
void CCastNewOrderDlg::ImportScanAs(int titleId, const char* name, int fillHoles, int colour)
{
    // The title id doubles as the mark of the working model, the one scan that governs the OK
    // button.
    const bool workModel = titleId == 4710;
    CCastIO io;
    std::string path, fileTitle;
    if (!io.SelectScanFile(QnlLoadString(titleId), path, fileTitle))
        return;
    if (!m_pDoc)
        return;
    // OK is off while the import runs; the failure branch or the end of the method settles it
    // again. The early returns above leave it as it was.
    if (workModel)
        EnableDlgItem(IDOK, false);
    // Owned here until AddObject hands it to the document, so the failure branch has to delete it.
    auto* mesh = new CObjTriMesh();
    if (io.ImportScan(path, mesh, fillHoles) < 0) {
        delete mesh;
        // The scan imported before stays, and with it the view and OK; the message names the
        // file and why it could not be read, as the log does.
        if (workModel)
            EnableDlgItem(IDOK, m_pDoc->m_Objects.FindByName(name) != nullptr);
        std::string told = QnlLoadString(223) + "\n" + path;
        if (!io.m_ImportFailure.empty())
            told += "\nCause: " + io.m_ImportFailure;
        CQNLMonitor::GetInstance()->Log(told + "\n");
        AfxMessageBox(told, MB_OK);
        return;
    }
    // Only a scan that was read replaces the one of its name.
    if (CQNLObject* old = m_pDoc->m_Objects.FindByName(name))
        m_pDoc->m_Objects.DeleteById(old->GetId());
    // The old object is looked up and deleted before the new mesh gets the name, so the lookup
    // cannot hit the new one.
    m_pDoc->AddObject(nullptr, mesh, 0);
    mesh->SetName(name);
    mesh->SetGroupName("Imported");
    if (colour >= 0)
        mesh->SetColor(colour);
    m_pDoc->UpdateAllViews(0);
    if (workModel)
        EnableDlgItem(IDOK, true);
}

void CCastNewOrderDlg::OnImportWorkingModel()
{
    ImportScanAs(4710, "WorkModel", 0, -1);
}

void CCastNewOrderDlg::OnImportAntagonist()
{
    ImportScanAs(4711, "Antagonist", 1, -1);
}

void CCastNewOrderDlg::OnImportWaxUp()
{
    ImportScanAs(4712, "Wax-Up", 0, kWaxUpColour);
}

void CCastNewOrderDlg::OnOK()
{
    // OK stands for a working model imported in this dialog.
    if (!IsDlgItemEnabled(IDOK) || !m_pDoc) {
        // Leaves the dialog open, with the order and the job counter unchanged.
        return;
    }
    OrderRecord& order = m_pDoc->m_Order;
    order.m_JobId = Trimmed(GetDlgItemText(IDC_JOBID));
    order.m_Patient = Trimmed(GetDlgItemText(IDC_PATIENT));
    order.m_Technician = Trimmed(GetDlgItemText(IDC_TECHNICIAN));
    order.m_CreationDate = Trimmed(GetDlgItemText(IDC_DATE));
    order.m_Dentist = Trimmed(GetDlgItemText(IDC_DENTIST));
    order.m_Comment = Trimmed(GetDlgItemText(IDC_COMMENT));
    order.m_nState = 1;
    // Advanced only once the order is accepted, so the next dialog proposes the following number.
    if (m_pApp)
        ++m_pApp->m_nJobCounter;
    for (const char* hidden : {"Antagonist", "Wax-Up"})
        if (CQNLObject* object = m_pDoc->m_Objects.FindByName(hidden))
            object->SetVisible(0);
    m_pDoc->UpdateAllViews(0);
    // Record, visibility and this flag are all set before AutoSave, so that it runs on the
    // finished order.
    m_pDoc->m_bOrderModified = true;
    m_pDoc->AutoSave();
    CInteractionDlg::OnOK();
}

void CCastNewOrderDlg::OnCancel()
{
    if (m_pDoc) {
        // Cancelling empties the whole document, not just the scans imported here, and clears the
        // order record with it. The flag is lowered because no order is left to save, and the
        // views are refreshed last so that they show the empty document.
        m_pDoc->DeleteAllObjects();
        m_pDoc->m_Order.Clear();
        m_pDoc->m_bOrderModified = false;
        if (m_pView)
            m_pView->OnResetView();
        m_pDoc->UpdateAllViews(0);
    }
    CInteractionDlg::OnCancel();
}
