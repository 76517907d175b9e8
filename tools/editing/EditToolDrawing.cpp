#include "tools/editing/EditToolDrawing.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"

namespace {

float DefaultPointSize()
{
    const CQNLApp* app = QnlGetApp();
    return app ? static_cast<float>(app->m_nDefaultPtSize) : 0.0f;
}

} // namespace

void QnlDrawToolPoint(const float* p, int extra, float r, float g, float b)
{
    glPointSize(DefaultPointSize() + static_cast<float>(extra));
    glColor3f(r, g, b);
    glBegin(GL_POINTS);
    glVertex3fv(p);
    glEnd();
    glPointSize(DefaultPointSize() + 1.0f);
}

void QnlDrawMeasuringLine(const float* a, const float* b)
{
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x0F0F);
    glLineWidth(2.0f);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
}

void QnlDrawMarkedTriangle(const float* a, const float* b, const float* c)
{
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glVertex3fv(a), glVertex3fv(b), glVertex3fv(c);
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex3fv(a), glVertex3fv(b), glVertex3fv(c);
    glEnd();
}

void QnlSetDrawColor(float r, float g, float b)
{
    const float color[4] = {r, g, b, 1.0f};
    glColor3f(r, g, b);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, color);
}

void QnlSetDrawColorRef(int color)
{
    QnlSetDrawColor(static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((color >> 16) & 0xFF) / 255.0f);
}
