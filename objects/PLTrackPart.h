#pragma once
// One line part of the preparation-line and equator trackers, and the entry of the
// application's shared list (CSharedData) through which the trackers hand their parts to the
// debug viewers. A part owns its point list.
//
// Types: 1 plane part or finished joined line, 2 ridge part, 3 lowest ridge part, 4 upward part,
// 5 and 6 u-compounds, 7 consumed, 8 closed line or chosen result. pre and post are indices of
// neighbouring parts in the part list the record belongs to, -1 for none.

#include <memory>

#include "objects/CObjPtCloud.h"

struct PLTrackPart {
    int m_nStart = 0;   // slice of the first point
    int m_nType = 0;    // see above
    float m_fWeight = 0.0f;
    std::unique_ptr<CObjPtCloud> m_pPoints; // the part's points in order; may be null
    int m_nKeep = 0;    // filter mark of the ridge parts: -1 to be deleted, 1 kept
    int m_nPre = -1;
    int m_nPost = -1;
    int m_nPt = -1;     // how a ridge part covers its segment: 0 whole, 1 from its start, 2 to its end
    int m_nSeg = -1;    // segment the part was tracked in

    // Sets pre, post, pt and seg to -1 and leaves the other fields; returns the record.
    PLTrackPart& Init()
    {
        m_nPre = m_nPost = m_nPt = m_nSeg = -1;
        return *this;
    }
};
