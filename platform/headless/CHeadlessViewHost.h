#pragma once
// Headless view pane: a pane without window or OpenGL context. It keeps the size, cursor kind,
// capture, timers and the keys a test holds down, and counts redraws (the client is not asked
// to paint: there is no context to paint into).

#include <map>
#include <set>

#include "platform/CQNLViewHost.h"

class CHeadlessViewHost : public CQNLViewHost {
public:
    explicit CHeadlessViewHost(CQNLViewClient* client = nullptr) : m_pClient(client) {}

    void MakeCurrent() override { ++m_nMakeCurrent; }
    unsigned GetDefaultFramebuffer() const override { return 0; }
    void Redraw() override { ++m_nRedraws; }
    void Invalidate() override { ++m_nInvalidates; }
    int GetWidth() const override { return m_nWidth; }
    int GetHeight() const override { return m_nHeight; }
    bool IsVisible() const override { return m_bVisible; }
    void GetScreenRect(int& left, int& top, int& right, int& bottom) const override;
    void SetCursorKind(int kind) override { m_nCursorKind = kind; }
    void SetCapture() override { m_bCaptured = true; }
    void ReleaseCapture() override { m_bCaptured = false; }
    void SetFocus() override { m_bFocus = true; }
    bool IsKeyDown(unsigned key) const override { return m_KeysDown.count(key) != 0; }
    void StartTimer(int id, int milliseconds) override { m_Timers[id] = milliseconds; }
    void KillTimer(int id) override { m_Timers.erase(id); }
    bool CreateFonts() override { return false; }
    bool PutImageOnClipboard(const CQNLViewImage& image) override;
    bool PrintImage(const CQNLViewImage& image, CQNLPrintMode mode) override;
    void PlayWaveResource(int) override {}

    // Test side: a new size (the client hears of it), holding keys.
    void Resize(int width, int height);
    CQNLViewClient* Client() const { return m_pClient; }

    CQNLViewClient* m_pClient;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLeft = 0;
    int m_nTop = 0;
    bool m_bVisible = true;
    int m_nCursorKind = 0;
    bool m_bCaptured = false;
    bool m_bFocus = false;
    int m_nRedraws = 0;
    int m_nInvalidates = 0;
    int m_nMakeCurrent = 0;
    std::set<unsigned> m_KeysDown;
    std::map<int, int> m_Timers;
    // The last image put on the clipboard and printed (a print answers true).
    CQNLViewImage m_Clipboard;
    CQNLViewImage m_Printed;
    CQNLPrintMode m_PrintMode = CQNLPrintMode::kDialog;
};
