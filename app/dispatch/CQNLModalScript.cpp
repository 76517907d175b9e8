#include "app/dispatch/CQNLModalScript.h"

#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

int QnlModalDialogUnavailable(const std::string& caption)
{
    AfxMessageBox(StrFormat("The dialog \"%s\" is not available in this version.", caption.c_str()),
                  MB_OK | MB_ICONINFORMATION);
    return IDCANCEL;
}
