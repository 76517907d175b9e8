#pragma once
// Section curvatures of one mesh vertex: the mean of its valid section curvatures and the
// extremes of the positive and of the non-positive ones.

struct CSliceCurvature {
    float mean = 0.0f;
    float highestPositive = -1.0f;     // largest value above 0 (-1 when none)
    float lowestNonPositive = 1.0f;    // most negative value at or below 0 (1 when none)
    float lowestPositive = -1.0f;      // smallest value above 0 (-1 when none)
    float highestNonPositive = 1.0f;   // value at or below 0 closest to 0 (1 when none)
    bool valid = false;                // every section of the vertex gave a curvature
};
