#pragma once
// Setting up the Qt back end of the platform layer.

// Before the QApplication is constructed: every view context is a compatibility-profile 2.1
// context with depth buffer, and all contexts share their objects (display lists, textures).
void QnlQtPrepareApplication();
// After the QApplication exists: the user-interface service and the dialogs use Qt.
void QnlQtInstallBackEnd();
// Back to the headless defaults (before the QApplication goes).
void QnlQtRemoveBackEnd();
