#pragma once
// The feature commands of the command dispatcher on selected objects: the preparation line of a
// scanned stump given as an indexed point cloud.

#include "core/model/CQNLBase.h"

class CObjPointCloud;

class CQNLFeatureDetection : public CQNLBase {
public:
    CQNLFeatureDetection() = default;
    ~CQNLFeatureDetection() override = default;

    // Framework command 32906 "Prepline" on one cloud: the detection parameters are asked, then
    // the cut used for the detection ("Cut", red) and the line ("Prepline", yellow polyline) are
    // added in an undo step of their own; "No closed PL could be found!!!" when there is none.
    void DetectPreplineCommand(CObjPointCloud* cloud);
};
