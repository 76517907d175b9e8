#pragma once
// The drawing the free-form modelling tools share: the working mesh with its region in weight
// colours, at the current positions or moved to the displaced points (one normal per moved
// triangle from its drawn corners). World coordinates, current OpenGL context.

#include <functional>

class CQNLFreeFormModelling;

// weight(point, rgba) gives a selected point's weight colour.
void QnlDrawModellingMesh(const CQNLFreeFormModelling& engine, bool moved,
                          const std::function<void(int point, float* rgba)>& weight);
