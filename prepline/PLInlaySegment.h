#pragma once
// Runs of consecutive slices of the inlay detections.

// A run of consecutive main slices of one kind (1 plane, 2 ridge, -1 unclassified), counted
// around the ring of slices. prev and next name the neighbouring classified segments.
struct PLInlaySegment {
    int m_nFirst = 0;
    int m_nLast = 0;
    int m_nCount = 0;
    int m_nKind = -1;
    int m_nPrev = -1;
    int m_nNext = -1;
};

// A part of the curve-aligned inlay detection; a new part has both links -1.
struct PLInlayPart {
    int m_nFirst = 0;
    int m_nLast = 0;
    int m_nCount = 0;
    int m_nType = 0;
    int m_nPrev = -1;
    int m_nNext = -1;
};
