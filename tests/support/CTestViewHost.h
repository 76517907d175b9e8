#pragma once
// A view pane on an off-screen OpenGL context of its own (CGLTestContext) for tests and
// benchmarks that draw views: it paints the client on every redraw and records what the view
// asked of it (redraws, timers, capture, cursor, keys, clipboard, print, sounds).

#include <GL/gl.h>

#include <map>
#include <set>
#include <vector>

#include "platform/CQNLViewHost.h"
#include "platform/headless/CGLTestContext.h"

// A pane host on an off-screen context of its own.
class CTestViewHost : public CQNLViewHost {
public:
    CTestViewHost(CQNLViewClient& client, int width, int height) : m_Context(width, height), m_Client(client)
    {
        m_Client.AttachHost(this);
        if (!m_Context.IsValid())
            return;
        BuildBlockFonts();
        m_Client.OnInitGL();
        m_Client.OnResize(width, height);
    }
    ~CTestViewHost() override
    {
        if (m_Context.IsValid()) {
            m_Context.MakeCurrent();
            m_Client.OnDestroyGL();
        }
        m_Client.AttachHost(nullptr);
    }

    bool IsValid() const { return m_Context.IsValid(); }
    const CGLTestContext& Context() const { return m_Context; }
    // The RGB colour of a pixel, (x, y) from the top-left corner as the view counts.
    std::vector<int> Pixel(int x, int y)
    {
        m_Context.MakeCurrent();
        int rgb[3];
        m_Context.ReadPixel(x, m_Context.Height() - 1 - y, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }
    // Fires a running timer as the event loop would.
    void Fire(int id)
    {
        m_Context.MakeCurrent();
        m_Client.OnTimer(id);
    }

    void MakeCurrent() override { m_Context.MakeCurrent(); }
    unsigned GetDefaultFramebuffer() const override { return 0; }
    void Redraw() override
    {
        ++m_nRedraws;
        if (m_bPaintOnRedraw && m_Context.IsValid()) {
            m_Context.MakeCurrent();
            m_Client.OnPaint();
        }
    }
    void Invalidate() override { ++m_nInvalidates; }
    int GetWidth() const override { return m_Context.Width(); }
    int GetHeight() const override { return m_Context.Height(); }
    bool IsVisible() const override { return true; }
    void GetScreenRect(int& left, int& top, int& right, int& bottom) const override
    {
        left = 100, top = 50, right = 100 + m_Context.Width(), bottom = 50 + m_Context.Height();
    }
    void SetCursorKind(int kind) override { m_nCursorKind = kind; }
    void SetCapture() override { m_bCaptured = true; }
    void ReleaseCapture() override { m_bCaptured = false; }
    void SetFocus() override {}
    bool IsKeyDown(unsigned key) const override { return m_KeysDown.count(key) != 0; }
    void StartTimer(int id, int milliseconds) override
    {
        m_Timers[id] = milliseconds;
        ++m_nTimerStarts;
    }
    void KillTimer(int id) override { m_Timers.erase(id); }
    bool CreateFonts() override { return BuildBlockFonts(); }
    bool PutImageOnClipboard(const CQNLViewImage& image) override
    {
        m_Clipboard.push_back(image);
        return true;
    }
    bool PrintImage(const CQNLViewImage& image, CQNLPrintMode mode) override
    {
        m_Printed.push_back(image);
        m_PrintModes.push_back(mode);
        return true;
    }
    void PlayWaveResource(int resourceId) override { m_Sounds.push_back(resourceId); }

    bool m_bPaintOnRedraw = true;
    int m_nRedraws = 0;
    int m_nInvalidates = 0;
    int m_nCursorKind = 0;
    bool m_bCaptured = false;
    std::set<unsigned> m_KeysDown;
    std::map<int, int> m_Timers;
    int m_nTimerStarts = 0;
    std::vector<CQNLViewImage> m_Clipboard;
    std::vector<CQNLViewImage> m_Printed;
    std::vector<CQNLPrintMode> m_PrintModes;
    std::vector<int> m_Sounds;

private:
    // Three fonts whose every character is an 8 x 8 block advancing 9 pixels.
    bool BuildBlockFonts()
    {
        static const GLubyte block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m_Context.MakeCurrent();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (unsigned base : {1000u, 1256u, 1512u}) {
            for (unsigned c = 0; c < 255; ++c) {
                glNewList(base + c, GL_COMPILE);
                glBitmap(8, 8, 0, 0, 9, 0, block);
                glEndList();
            }
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return true;
    }

    CGLTestContext m_Context;
    CQNLViewClient& m_Client;
};

