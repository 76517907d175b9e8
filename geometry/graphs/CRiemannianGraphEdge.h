#pragma once
// One edge of the normal-orientation graph: the positions of its two ends in the graph's node
// list and its weight 1 - |n1 . n2| (0 for parallel or opposite unit normals, 1 for
// perpendicular ones). A plain record: millions of them are held by value.

struct CRiemannianGraphEdge {
    int first = 0;
    int second = 0;
    float weight = 0.0f;
};
