// Interaction element: picking objects under the cursor, by ray and by selection render.
#include "app/view/CQNLInteractionElement.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Half the side of the pick square, in pixels.
constexpr int kPickPixels = 7;
// Entries of the select buffer.
constexpr int kSelectBufferSize = 100000;

// Reads three consecutive floats from each pointer. Callers below pass the address of a point's x,
// so y and z must follow it directly in memory. The squares are summed in double: offsets 3, 4, 0
// give 5.
float Distance(const float* a, const float* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

} // namespace

CQNLObject* CQNLInteractionElement::PickUnderCursor(int x, int y, int& index, int& code, float* hit)
{
    // Runs before the list is copied, because the pick calls Pick through every pointer in
    // m_Objects.
    ForgetRemovedObjects();
    float distance = 0;
    return PickUnderCursorFromList(m_Objects, x, y, index, code, hit, distance);
}

// When nothing is hit, or there is no view, index, code, hit and distance keep the caller's
// values, so callers preset them. The list is taken by value: a change to m_Objects during the
// loop does not disturb it.
CQNLObject* CQNLInteractionElement::PickUnderCursorFromList(std::vector<CQNLObject*> objects, int x, int y,
                                                            int& index, int& code, float* hit, float& distance)
{
    if (!m_pView)
        return nullptr;
    m_pView->MakeCurrent();
    const COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    float dir[3], P[3], Q[3];
    camera.GetViewDirection(dir);
    camera.UnProject(x, y, 0.1, P[0], P[1], P[2]);
    camera.UnProject(x + kPickPixels, y + kPickPixels, 0.1, Q[0], Q[1], Q[2]);
    // Squared world length of the step from the cursor to a pixel 7 right and 7 down, so the
    // tolerance is the diagonal. At 0.1 units per pixel it is 0.49 + 0.49 = 0.98, a reach of about
    // 9.9 pixels.
    float tol2 = 0;
    for (int k = 0; k < 3; ++k)
        tol2 += (P[k] - Q[k]) * (P[k] - Q[k]);

    CQNLObject* best = nullptr;
    float bestDistance = 0;
    for (CQNLObject* object : objects) {
        int element = 0, second = 0;
        float point[3] = {0, 0, 0};
        const float d = object->Pick(P, dir, tol2, element, second, point);
        // A negative distance means a miss; 0 is a valid hit.
        if (d < 0)
            continue;
        // Ties keep the earlier object.
        if (best && !(d < bestDistance))
            continue;
        best = object;
        bestDistance = d;
        index = element;
        code = second;
        std::copy(point, point + 3, hit);
    }
    if (best)
        distance = bestDistance;
    return best;
}

void CQNLInteractionElement::HandlePick(int x, int y, unsigned flags)
{
    // Kind 0 takes the click as a plain screen position: no object is searched and OnBeforePick is
    // not called.
    if (m_nInteractionKind == 0) {
        OnScreenClick(x, y, flags);
        return;
    }
    ForgetRemovedObjects();
    // Called even if the pick then finds nothing, whereas OnPick needs an object. PickUnderCursor
    // calls ForgetRemovedObjects again, which covers changes made in this callback.
    OnBeforePick(x, y, flags);
    int index = 0, code = 0;
    float hit[3] = {0, 0, 0};
    if (CQNLObject* object = PickUnderCursor(x, y, index, code, hit))
        OnPick(object, index, code, hit, flags);
}

void CQNLInteractionElement::HandleMiddlePick(int x, int y, unsigned flags)
{
    // Unlike HandlePick there is no test of the interaction kind, and the flags reach only this
    // call: OnMiddlePick gets 0.
    OnBeforePick(x, y, flags);
    int index = 0, code = 0;
    float hit[3] = {0, 0, 0};
    if (CQNLObject* object = PickUnderCursor(x, y, index, code, hit))
        OnMiddlePick(object, index, code, hit, 0);
}

// ---- Selection-mode pick --------------------------------------------------------------------

void CQNLInteractionElement::PickTriangleSelect(int x, int y, std::vector<SelectHit>& hits)
{
    hits.clear();
    if (!m_pView)
        return;
    m_pView->MakeCurrent();
    COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    // A record with two names takes 3 + 2 = 5 entries, so the buffer holds 20000 hits before it
    // overflows.
    std::vector<GLuint> buffer(kSelectBufferSize);
    // OpenGL wants the buffer set before selection mode is entered, and it writes there until the
    // mode is left, so the vector must outlive the drawing.
    glSelectBuffer(kSelectBufferSize, buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick matrix goes in before the ortho matrix, so that it narrows the finished projection
    // to 14 x 14 pixels round the cursor. OpenGL counts rows from the bottom: in a viewport 600
    // high, y = 100 becomes 500.
    gluPickMatrix(x, camera.GetViewportHeight() - y, 2 * kPickPixels, 2 * kPickPixels, viewport);
    camera.MultOrtho();
    glMatrixMode(GL_MODELVIEW);
    DrawForSelection(x, y);
    // A buffer overflow answers -1: no hits.
    const GLint records = glRenderMode(GL_RENDER);
    // The projection still holds the pick matrix here, so this runs whatever the record count, or
    // later drawing would stay zoomed in on the cursor.
    camera.ApplyProjection();
    if (records > 0)
        CollectSelectHits(buffer.data(), records, hits);
}

void CQNLInteractionElement::DrawForSelection(int x, int y)
{
    const COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    // A point covers the world size of 7 pixels to each side.
    float P[3], PX[3], PY[3], right[3], up[3];
    camera.UnProject(x, y, 0.1, P[0], P[1], P[2]);
    camera.UnProject(x + kPickPixels, y, 0.1, PX[0], PX[1], PX[2]);
    camera.UnProject(x, y + kPickPixels, 0.1, PY[0], PY[1], PY[2]);
    camera.GetRightAxis(right);
    camera.GetUpAxis(up);
    // World lengths of 7 pixels across and down the screen. The point squares are built from them,
    // so they keep their pixel size at any zoom.
    const float sx = Distance(P, PX), sy = Distance(P, PY);

    for (size_t i = 0; i < m_Objects.size(); ++i) {
        CQNLObject* object = m_Objects[i];
        // The lower name is the object's position in m_Objects, which PickInSelectMode uses as an
        // index; the list must not change in between.
        glPushName(static_cast<GLuint>(i));
        // A placeholder that glLoadName replaces with the triangle or point number. Objects of
        // other types draw nothing and so leave no record.
        glPushName(0);
        if (const auto* mesh = dynamic_cast<const CObjTriMesh*>(object); mesh && object->GetType() == CQNLObject::kTriMesh) {
            for (int j = 0; j < mesh->GetNumTriangles(); ++j) {
                // glLoadName is not allowed between glBegin and glEnd, so each triangle gets its
                // own pair.
                glLoadName(static_cast<GLuint>(j));
                glBegin(GL_TRIANGLES);
                DrawTriangle(mesh, j);
                glEnd();
            }
        } else if (const auto* cloud = dynamic_cast<const CObjPtCloud*>(object);
                   cloud && object->GetType() == CQNLObject::kPtCloud) {
            for (int j = 0; j < cloud->GetNumPoints(); ++j) {
                const CQNLPt& p = cloud->m_Points[j];
                glLoadName(static_cast<GLuint>(j));
                glBegin(GL_QUADS);
                // Corners run round the square: (-sx, -sy), (sx, -sy), (sx, sy), (-sx, sy).
                // Another order could make the quad cross itself.
                for (const int corner : {0, 1, 2, 3}) {
                    const float a = (corner == 0 || corner == 3) ? -sx : sx;
                    const float b = corner < 2 ? -sy : sy;
                    glVertex3f(p.x + a * right[0] + b * up[0], p.y + a * right[1] + b * up[1],
                               p.z + a * right[2] + b * up[2]);
                }
                glEnd();
            }
        }
        // Both names come off, so the next object again starts with an empty stack.
        glPopName();
        glPopName();
    }
}

void CQNLInteractionElement::CollectSelectHits(const unsigned* buffer, int records, std::vector<SelectHit>& hits)
{
    hits.clear();
    const unsigned* record = buffer;
    for (int r = 0; r < records; ++r) {
        // A record holds the name count, the nearest and farthest depth, then the names from the
        // bottom of the stack up. With two names, entry 3 is the object and entry 4 the element.
        const unsigned names = record[0];
        if (names >= 2) {
            SelectHit hit;
            hit.depth = static_cast<float>(record[1]);
            hit.object = static_cast<int>(record[3]);
            hit.element = static_cast<int>(record[4]);
            hits.push_back(hit);
        }
        // The step depends on the name count, so skipped records must be stepped over too.
        record += 3 + names;
    }
    // Selection ignores the depth test and reports covered elements as well, in drawing order;
    // sorting puts the nearest first. Equal depths keep drawing order.
    std::stable_sort(hits.begin(), hits.end(), [](const SelectHit& a, const SelectHit& b) { return a.depth < b.depth; });
}

// Works on m_pPickObject, which must be set first; anything but a mesh, or a triangle out of
// range, gives -1. Ties go to the later vertex: distances 1, 1, 2 return the second, and 1, 2, 1
// the third.
int CQNLInteractionElement::NearestVertexOfTriangle(int triangle, const float* point) const
{
    const auto* mesh = dynamic_cast<const CObjTriMesh*>(m_pPickObject);
    if (!mesh || triangle < 0 || triangle >= mesh->GetNumTriangles())
        return -1;
    const int* v = mesh->m_Triangles[triangle].v;
    const float d0 = Distance(point, &mesh->m_Points[v[0]].x);
    const float d1 = Distance(point, &mesh->m_Points[v[1]].x);
    const float d2 = Distance(point, &mesh->m_Points[v[2]].x);
    if (d0 < d1 && d0 < d2)
        return v[0];
    if (d1 < d2 && !(d0 < d1))
        return v[1];
    return v[2];
}

// Meshes and point clouds are picked by the selection render, all other objects by ray, and the
// two results are then compared by distance. With no hit at all the outputs stay untouched.
CQNLObject* CQNLInteractionElement::PickInSelectMode(int x, int y, int& index, int& code, float* hit)
{
    if (!m_pView)
        return nullptr;
    ForgetRemovedObjects();
    // The objects the selection render does not name go through the ray pick.
    std::vector<CQNLObject*> others;
    for (CQNLObject* object : m_Objects)
        if (object->GetType() != CQNLObject::kTriMesh && object->GetType() != CQNLObject::kPtCloud)
            others.push_back(object);
    int rayIndex = 0, rayCode = 0;
    float rayHit[3] = {0, 0, 0}, rayDistance = 0;
    CQNLObject* rayObject = PickUnderCursorFromList(others, x, y, rayIndex, rayCode, rayHit, rayDistance);

    std::vector<SelectHit> hits;
    PickTriangleSelect(x, y, hits);
    const COpenGLFunc& camera = m_pView->m_OpenGLFunc;
    float P[3], dir[3];
    camera.UnProject(x, y, 0.1, P[0], P[1], P[2]);
    camera.GetViewDirection(dir);

    CQNLObject* selObject = nullptr;
    int selIndex = 0, selCode = 0;
    float selHit[3] = {0, 0, 0};
    // Hits come nearest first, and the first one that passes the checks ends the loop.
    for (const SelectHit& h : hits) {
        if (h.object < 0 || h.object >= static_cast<int>(m_Objects.size()))
            continue;
        CQNLObject* object = m_Objects[h.object];
        // Set before NearestVertexOfTriangle, which reads the mesh from this member.
        m_pPickObject = object;
        if (object->GetType() == CQNLObject::kPtCloud) {
            const auto* cloud = dynamic_cast<const CObjPtCloud*>(object);
            if (!cloud || h.element >= cloud->GetNumPoints())
                continue;
            const CQNLPt& p = cloud->m_Points[h.element];
            selObject = object;
            selIndex = h.element;
            // For a point, index is the point and code is -1; for a triangle, index is its vertex
            // nearest the hit and code is the triangle.
            selCode = -1;
            selHit[0] = p.x, selHit[1] = p.y, selHit[2] = p.z;
            break;
        }
        const auto* mesh = dynamic_cast<const CObjTriMesh*>(object);
        if (!mesh || h.element >= mesh->GetNumTriangles())
            continue;
        const int* v = mesh->m_Triangles[h.element].v;
        const float* A = &mesh->m_Points[v[0]].x;
        const float* B = &mesh->m_Points[v[1]].x;
        const float* C = &mesh->m_Points[v[2]].x;
        float n[3];
        mesh->CalcTriangleNormal(h.element, n);
        float X[3], tau = 0;
        int position = 0;
        // The pick square reaches 7 pixels round the cursor, but the ray passes through the cursor
        // itself. A triangle that is only close by is named and then missed here, and the next hit
        // gets its turn.
        if (!m_pMath->IntersectRayTriangle(P, dir, A, B, C, n, X, &tau, &position))
            continue;
        selObject = object;
        selIndex = NearestVertexOfTriangle(h.element, X);
        selCode = h.element;
        std::copy(X, X + 3, selHit);
        break;
    }

    // With both, the ray hit wins only when the selection hit lies farther from P.
    if (selObject && !(rayObject && Distance(selHit, P) > rayDistance)) {
        // Equal distances also end here: 12 against 12 keeps the selection hit.
        index = selIndex;
        code = selCode;
        std::copy(selHit, selHit + 3, hit);
        return selObject;
    }
    if (rayObject) {
        index = rayIndex;
        code = rayCode;
        std::copy(rayHit, rayHit + 3, hit);
    }
    return rayObject;
}
