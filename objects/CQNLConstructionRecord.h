#pragma once
// The construction parameters a workspace object carries: empty (element type -1) for an
// ordinary object; for a finished casting element every parameter, curve and intermediate mesh
// its construction tool needs to reopen it. Copies are deep.

#include <cstdint>
#include <vector>

class CQNLConstructionRecord {
public:
    // Element types stored in the record (-1 none).
    enum ElementType {
        kNone = -1,
        kStabilizer = 0,
        kLibraryTooth = 1,
        kRetention = 2,
        kFinishLine = 3,
        kClasp = 4,
        kOcclusalRest = 5,
        kLowerJawRetentionArea = 6,
        kUpperBase = 7,
        kRetentionArea = 8,
        kConnector = 9,
        kTelescopicCrown = 10,
        kImportedGeometry = 11,
    };

    int32_t m_nElementType = kNone;
    int32_t m_nVersion = 1;
    std::vector<uint8_t> m_Data;
};
