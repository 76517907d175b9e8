#include "tools/inspection/InspectionDrawing.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/services/COpenGLTextDraw.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

void QnlDrawColoredPoints(CQNLObject* object, float pointSize, int count, const QnlPointColor& color)
{
    auto emit = [&](int i, float x, float y, float z) {
        const QnlRgb c = color(i);
        glColor3f(c[0], c[1], c[2]);
        glVertex3f(x, y, z);
    };
    glPointSize(pointSize);
    glBegin(GL_POINTS);
    if (object->GetType() == CQNLObject::kPtCloud) {
        const auto& points = static_cast<CObjPtCloud*>(object)->m_Points;
        const int n = std::min<int>(count, static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i)
            emit(i, points[i].x, points[i].y, points[i].z);
    } else if (object->GetType() == CQNLObject::kPointCloud) {
        const auto& points = static_cast<CObjPointCloud*>(object)->m_Points;
        const int n = std::min<int>(count, static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i)
            emit(i, points[i]->x, points[i]->y, points[i]->z);
    }
    glEnd();
}

void QnlDrawColoredMesh(CObjTriMesh* mesh, bool shaded, const QnlPointColor& color)
{
    if (shaded) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    }
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& p = mesh->m_Points[t.v[k]];
            const QnlRgb c = color(t.v[k]);
            if (shaded)
                glNormal3f(p.nx, p.ny, p.nz);
            glColor3f(c[0], c[1], c[2]);
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
    if (shaded) {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        const float back[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    }
}

void QnlDrawPickMarker(const float* position, float pointSize)
{
    glDisable(GL_DEPTH_TEST);
    glPointSize(pointSize);
    glColor3f(1.0f, 0.1f, 0.7f);
    glBegin(GL_POINTS);
    glVertex3fv(position);
    glEnd();
}

bool QnlObjectsExtents(const std::vector<CQNLObject*>& objects, float box[6])
{
    bool any = false;
    for (const CQNLObject* o : objects) {
        float b[6];
        o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 6; k += 2) {
            box[k] = any ? std::min(box[k], b[k]) : b[k];
            box[k + 1] = any ? std::max(box[k + 1], b[k + 1]) : b[k + 1];
        }
        any = true;
    }
    return any;
}

std::string QnlLegendText(float value)
{
    return StrFormat("%.4f", value);
}

CQNLLegendFrame::CQNLLegendFrame(int clientWidth, bool inverse) : m_nClientWidth(clientWidth), m_bInverse(inverse)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 10, 0, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
}

CQNLLegendFrame::~CQNLLegendFrame()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void CQNLLegendFrame::Box(float top, const QnlRgb& topColor, float bottom, const QnlRgb& bottomColor) const
{
    glBegin(GL_QUADS);
    glColor3f(bottomColor[0], bottomColor[1], bottomColor[2]);
    glVertex2f(9.5f, bottom);
    glVertex2f(9.75f, bottom);
    glColor3f(topColor[0], topColor[1], topColor[2]);
    glVertex2f(9.75f, top);
    glVertex2f(9.5f, top);
    glEnd();
}

float CQNLLegendFrame::LabelX(int characters, int clientWidth)
{
    return 9.5f - (8.0f * static_cast<float>(characters) + 8.0f) * 10.0f / static_cast<float>(std::max(1, clientWidth));
}

void CQNLLegendFrame::Label(float value, float y) const
{
    const std::string text = QnlLegendText(value);
    const float c = m_bInverse ? 0.0f : 1.0f;
    glColor3f(c, c, c);
    glRasterPos2f(LabelX(static_cast<int>(text.size()), m_nClientWidth), y);
    COpenGLTextDraw::DrawString(text, 0);
}
