#pragma once
// What the curve tools ask of the view they draw in: the pick ray under the cursor, a pick of a
// front-facing mesh triangle, and putting the mouse cursor on a world point.

class CObjTriMesh;
class CQNLView;

// The cursor unprojected at window depth 0.1 (C) and the viewing direction into the scene (D);
// false without a view.
bool QnlCursorRay(CQNLView* view, int x, int y, float* C, float* D);
// The first triangle of the mesh hit by the ray under the cursor, refused (false, triangle -1)
// when nothing is hit or the triangle faces away from the viewer. The mesh's grid must exist.
bool QnlPickFrontTriangle(CQNLView* view, const CObjTriMesh& mesh, int x, int y, int& triangle, float* hit);
// Moves the mouse cursor to the window position of the world point.
void QnlMoveCursorTo(CQNLView* view, const float* point);

// Small vector helpers of the curve tools.
inline float QnlDistance2(const float* a, const float* b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

inline void QnlCopy3(float* to, const float* from)
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}
