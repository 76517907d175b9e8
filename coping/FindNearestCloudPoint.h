#pragma once
// The nearest-point search of the glue tool: the point of a list nearest to a position.

class CObjPtCloud;

// Brute force over the list by squared distance (the first of equal distances wins): writes
// the point's index and returns its Euclidean distance; -1 with index -1 for an empty list.
float FindNearestCloudPoint(const float* position, const CObjPtCloud* points, int& index);
