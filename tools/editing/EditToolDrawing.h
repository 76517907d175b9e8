#pragma once
// The drawing conventions of the measuring and editing tools, in the tool's overlay (world
// coordinates, current OpenGL context): marker points in red at the program's default point
// size plus a few pixels, and measuring lines dashed in cyan.

// A GL point at p in (r, g, b), size default point size + extra; the point size is then set
// back to the default + 1.
void QnlDrawToolPoint(const float* p, int extra = 3, float r = 1.0f, float g = 0.0f, float b = 0.0f);
// The line a-b, stippled 0x0F0F, width 2, cyan; stipple off and width 1 afterwards.
void QnlDrawMeasuringLine(const float* a, const float* b);
// The triangle filled red with a white outline (a picked or chosen triangle).
void QnlDrawMarkedTriangle(const float* a, const float* b, const float* c);
// The GL colour and the front diffuse material in (r, g, b), for lit meshes drawn in a colour.
void QnlSetDrawColor(float r, float g, float b);
// The same from a colour reference (red in the low byte).
void QnlSetDrawColorRef(int color);
