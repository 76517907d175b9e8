#pragma once
// "Options" (dialog 131): the display settings, the order folder (with an optional copy of the
// orders into a new folder), the user-interface language and the construction-default switches
// of the application. Everything is stored into the application on OK (the profile is written
// at exit); Cancel keeps the old values, except a "Reset Dimensions", which acts at once.

#include <string>

#include "core/model/CQNLBase.h"
#include "platform/CQNLDialog.h"

class COptionDlg : public CQNLDialog, public CQNLBase {
public:
    enum {
        IDD = 131,
        IDC_STORE_DIMENSIONS = 1005,
        IDC_PEEK_DEFAULTS = 1006,
        IDC_REDUCE = 1096,
        IDC_INVERSE = 1099,
        IDC_POINT_SIZE = 1213,
        IDC_REFLECTION = 1216,
        IDC_LANGUAGE = 1373,
        IDC_RESET_DIMENSIONS = 1626,
        IDC_CURRENT_FOLDER = 1637,
        IDC_NEW_FOLDER = 1638,
        IDC_BROWSE_FOLDER = 1639,
        IDC_COPY_DATABASE = 1640,
    };

    COptionDlg();
    ~COptionDlg() override = default;

    // Shows the application's values (placed at the active view's top right corner).
    bool OnInitDialog() override;
    // The application's point size or reflection, which the dialog shows.
    bool SetKeptNumber(int id, double value) override;
    // A new folder (created when missing; the orders copied there when asked) becomes the
    // order folder, then every other value is stored; the views redraw.
    void OnOK() override;
    // The folder browser; a chosen folder goes into the new-folder field.
    void OnBrowseFolder();
    // Every construction dimension back to its built-in value, at once.
    void OnResetDimensions();
    // Copies the order archives "*.zvc" (by name order) and then "Index.tlb" from source to
    // destination, never over an existing file; the first failure shows "Error copying
    // database!" and stops. Logs the number of files copied. True when everything was copied.
    bool CopyDatabase(const std::string& source, const std::string& destination);
};
