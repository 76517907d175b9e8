#include "platform/headless/CGLTestContext.h"

#include <cstdlib>

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

CGLTestContext::CGLTestContext(int width, int height) : m_nWidth(width), m_nHeight(height)
{
    // The software rasteriser draws on the calling thread: the tests' small images gain nothing
    // from its worker threads, and the sanitizer build's leak check at exit cannot always stop
    // them. A value set from outside is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        Fail("no surfaceless EGL display");
        return;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        Fail("eglInitialize failed");
        return;
    }
    m_pDisplay = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("desktop OpenGL is not available through EGL");
        return;
    }
    // A pbuffer when the platform offers one, else a surfaceless context drawing into a
    // framebuffer object of its own.
    const EGLint pbufferAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                     EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_NONE};
    const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    bool pbuffer = eglChooseConfig(display, pbufferAttribs, &config, 1, &count) && count > 0;
    if (!pbuffer && !(eglChooseConfig(display, anyAttribs, &config, 1, &count) && count > 0)) {
        Fail("no EGL configuration for desktop OpenGL");
        return;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        Fail("eglCreateContext failed");
        return;
    }
    m_pContext = context;
    EGLSurface surface = EGL_NO_SURFACE;
    if (pbuffer) {
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        pbuffer = surface != EGL_NO_SURFACE;
    }
    m_pSurface = surface;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        Fail("eglMakeCurrent failed");
        return;
    }
    if (!pbuffer) {
        glGenFramebuffers(1, &m_nFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
        glGenRenderbuffers(2, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Fail("the off-screen framebuffer is incomplete");
            return;
        }
    }
    glViewport(0, 0, width, height);
    m_bValid = true;
}

CGLTestContext::~CGLTestContext()
{
    if (!m_pDisplay)
        return;
    if (m_nFramebuffer && m_bValid) {
        glDeleteRenderbuffers(2, m_Renderbuffers);
        glDeleteFramebuffers(1, &m_nFramebuffer);
    }
    eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_pSurface)
        eglDestroySurface(m_pDisplay, m_pSurface);
    if (m_pContext)
        eglDestroyContext(m_pDisplay, m_pContext);
    // The display stays initialised for the rest of the process: terminating it unloads the
    // driver, whose own small allocations would then show up as leaks under the sanitizer.
}

bool CGLTestContext::Fail(std::string reason)
{
    m_Reason = std::move(reason);
    m_bValid = false;
    return false;
}

void CGLTestContext::MakeCurrent() const
{
    if (!m_bValid)
        return;
    eglMakeCurrent(m_pDisplay, m_pSurface, m_pSurface, m_pContext);
    if (m_nFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
}

void CGLTestContext::ReadPixel(int x, int y, int rgb[3]) const
{
    unsigned char px[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    for (int k = 0; k < 3; ++k)
        rgb[k] = px[k];
}

// Leaks the sanitizer build's leak checker reports in the software OpenGL driver, not in our
// code: the driver's selection-mode state (about 512 KB, once per context, whatever the number
// of selection renders) is not freed when the context is destroyed. Only the driver's own
// allocations are suppressed; every program that makes a test context links this.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n";
}
