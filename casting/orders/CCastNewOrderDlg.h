#pragma once
// The "Create Order" tool dialog that New Order opens on the emptied document: the technician
// enters the order data and imports the scans of the working model, the antagonist and the
// wax-up (they go into the document at once). OK, possible only after a working model was
// imported, starts the order in state 1 ("Preparing"), raises the job counter and autosaves;
// Cancel discards everything imported. The dialog owns itself (CInteractionDlg).

#include <ctime>
#include <string>

#include "app/view/CInteractionDlg.h"

class CCastNewOrderDlg : public CInteractionDlg {
public:
    // Control ids of template 492.
    enum : int {
        IDC_JOBID = 1017,
        IDC_PATIENT = 1018,
        IDC_TECHNICIAN = 1019,
        IDC_DATE = 1020,
        IDC_DENTIST = 1021,
        IDC_COMMENT = 1022,
        IDC_IMPORT_WORKMODEL = 1626,
        IDC_IMPORT_ANTAGONIST = 1627,
        IDC_IMPORT_WAXUP = 1628,
    };

    explicit CCastNewOrderDlg(CQNLDialog* parent = nullptr);

    // Job-ID (the job counter as "%.5d") and today's date, both read-only; the technician is
    // the application's user name; OK disabled until a working model is imported.
    bool OnInitDialog() override;
    // The edits (trimmed) become the order record, state 1; the job counter goes up by one,
    // "Antagonist" and "Wax-Up" are hidden, the order is marked modified and autosaved, and
    // the dialog closes. Nothing while OK is disabled.
    void OnOK() override;
    // Deletes every object of the document, clears the order and its modified flag, resets
    // the view and closes.
    void OnCancel() override;
    // Each asks for a scan file, replaces an unlocked object of its name ("WorkModel",
    // "Antagonist", "Wax-Up") by the imported mesh in group "Imported"; a scan that cannot be
    // read leaves the former object deleted and adds nothing.
    void OnImportWorkingModel();
    void OnImportAntagonist();
    void OnImportWaxUp();

    // A date as the creation date of an order: two-digit day, two-digit month, four-digit
    // year, separated by points ("05.03.2024").
    static std::string FormatCreationDate(const std::tm& date);

private:
    // The import of one scan: file title (string id), object name, hole filling (1: all holes
    // but the largest), colour (-1: the mesh's default).
    void ImportScanAs(int titleId, const char* name, int fillHoles, int colour);
};
