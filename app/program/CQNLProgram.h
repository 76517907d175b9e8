#pragma once
// The running program without its window system: the application object (settings read from
// the profile), the document and the main frame, installed as the application context. Start
// creates the frame in a window (any CQNLFrameHost), opens the files named on the command line
// and offers a left-behind autosave; Exit writes the settings back and removes the autosave
// file. main() adds the Qt window and the event loop; tests run it on the headless window.

#include <memory>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "platform/CQNLAppContext.h"

class CQNLApp;
class CQNLDoc;

class CQNLProgram : public CQNLAppContext {
public:
    // Reads "Settings", "CASTCONST", the update settings and the recent files, creates the
    // document and installs the context.
    CQNLProgram();
    // Views, document and application go; the context is taken out.
    ~CQNLProgram() override;
    CQNLProgram(const CQNLProgram&) = delete;
    CQNLProgram& operator=(const CQNLProgram&) = delete;

    // The user-interface language (English with a message when its file is missing), the
    // update offer, then frame, bars and views in the window (without "TestFunc"), shown
    // maximised when "Startmaxwnd" is 1, the bar layout restored from the second start on,
    // each file opened by its extension ("Unable to load %s!" when it cannot be read), the
    // autosave offer when "autosave.tmp" lies in the order folder. False when the frame cannot
    // be made or when the program ends for an update (EndedForUpdate).
    bool Start(CQNLFrameHost* host, const CMainFrame::ViewFactory& factory, const std::vector<std::string>& files);
    // Writes "Settings", "CASTCONST" and the recent files, deletes "autosave.tmp" in the order
    // folder unless the user has not been asked about it yet, and lets go of the window (call
    // before the window is destroyed).
    void Exit();

    // Opens one file by its extension (CQNLImportData::OpenFile): STL, PLY and OBJ become a
    // mesh of the document named after the file (group "Imported"), QNW and QWS workspaces
    // replace the document after asking. False when the file was not read or its kind is not
    // known.
    bool OpenFile(const std::string& path);
    // OpenFile for a file named on the command line: on failure the user is told, else all
    // views are fitted to the objects.
    bool OpenFileByPath(const std::string& path);

    CQNLDoc* GetDocument() const override { return m_pDoc.get(); }
    CQNLView* GetActiveView() const override;
    CQNLApp* GetApp() const override { return m_pApp.get(); }
    CMainFrame* Frame() const { return m_pFrame.get(); }
    // True when Start ended because the update's setup was started.
    bool EndedForUpdate() const { return m_bEndedForUpdate; }

private:
    // The update check and, for a newer version, the offer; true when the setup runs.
    bool OfferUpdate();

    std::unique_ptr<CQNLApp> m_pApp;
    std::unique_ptr<CQNLDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    CQNLFrameHost* m_pHost = nullptr;
    bool m_bAutosavePending = false; // an autosave lies there and the user was not asked yet
    bool m_bEndedForUpdate = false;
};
