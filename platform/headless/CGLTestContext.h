#pragma once
// An off-screen OpenGL context for tests that draw: Mesa's surfaceless EGL platform (no X
// server), desktop OpenGL with the legacy (compatibility) API, and a colour and depth buffer
// of the requested size that glReadPixels reads back. A test first checks IsValid() and skips
// with Reason() when no context could be made.

#include <string>

class CGLTestContext {
public:
    // Creates the context and makes it current, with a viewport of width x height pixels.
    CGLTestContext(int width = 64, int height = 64);
    ~CGLTestContext();
    CGLTestContext(const CGLTestContext&) = delete;
    CGLTestContext& operator=(const CGLTestContext&) = delete;

    bool IsValid() const { return m_bValid; }
    // Why no context could be made (empty when valid).
    const std::string& Reason() const { return m_Reason; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // Makes this context current again (tests with several contexts switch between them).
    void MakeCurrent() const;
    // The RGB colour (0..255 each) of the pixel (x, y), y counted from the bottom row.
    void ReadPixel(int x, int y, int rgb[3]) const;

private:
    bool Fail(std::string reason);

    void* m_pDisplay = nullptr;
    void* m_pContext = nullptr;
    void* m_pSurface = nullptr;
    unsigned int m_nFramebuffer = 0;
    unsigned int m_Renderbuffers[2] = {0, 0};
    int m_nWidth;
    int m_nHeight;
    bool m_bValid = false;
    std::string m_Reason;
};

// Skips the current test when no off-screen context is available.
#define QNL_REQUIRE_GL(context)                                                        \
    do {                                                                               \
        if (!(context).IsValid())                                                      \
            GTEST_SKIP() << "no off-screen OpenGL context: " << (context).Reason();   \
    } while (0)
