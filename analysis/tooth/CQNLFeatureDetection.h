#pragma once
// The feature commands of the command dispatcher on selected objects: the sharp-edge tool and
// the preparation line of a scanned stump, both on indexed point clouds.

#include "core/model/CQNLBase.h"

class CObjPointCloud;

class CQNLFeatureDetection : public CQNLBase {
public:
    CQNLFeatureDetection() = default;
    ~CQNLFeatureDetection() override = default;

    // Framework command 32971 "Sharp edges": opens the modeless sharp-edge tool for the cloud.
    void SharpEdgesCommand(CObjPointCloud* cloud);
    // Framework command 32906 "Prepline" on one cloud: the detection parameters are asked, then
    // the cut used for the detection ("Cut", red) and the line ("Prepline", yellow polyline) are
    // added in an undo step of their own; "No closed PL could be found!!!" when there is none.
    void DetectPreplineCommand(CObjPointCloud* cloud);
};
