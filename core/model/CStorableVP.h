#pragma once
// A stored camera: the right, up and view axes, zoom, scene size, look-at centre and rotation
// point of a view, and whether the user stored it. The view keeps one for Store/Restore Viewport;
// workspace files keep the same seventeen floats and the int32 flag, in this order, as their
// 72-byte viewport block.

#include <cstdint>

class CFile;

class CStorableVP {
public:
    // Size of the stored block: seventeen floats and the int32 flag.
    static constexpr int kStoredSize = 17 * 4 + 4;

    CStorableVP() = default;
    CStorableVP(const CStorableVP&) = default;
    CStorableVP& operator=(const CStorableVP&) = default;
    virtual ~CStorableVP() = default;

    // Reads the 72-byte block at the file's position. A short block leaves the record as it was
    // and returns false.
    bool Read(CFile& file);
    // Writes the 72-byte block; false when the file took less.
    bool Write(CFile& file) const;

    float m_Right[3] = {0, 0, 0};
    float m_Up[3] = {0, 0, 0};
    float m_View[3] = {0, 0, 0};
    float m_fZoom = 0;
    float m_fSceneSize = 0;
    float m_Center[3] = {0, 0, 0};
    float m_RotPoint[3] = {0, 0, 0};
    int32_t m_nStored = 0;
};
