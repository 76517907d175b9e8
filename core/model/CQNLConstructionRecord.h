#pragma once
// The construction parameters a workspace object carries: empty (element type -1) for an
// ordinary object; for a finished casting element every parameter, curve and intermediate mesh
// its construction tool needs to reopen it. Copies are deep.
//
// The data is a packed little-endian byte layout that only the element's writer and reader
// know: a fixed header of int32, float32 and byte fields, then items one after another:
//   point block   int32 n, n x (position, normal, int32 state), int32 profile word
//   mesh block    int32 np, int32 nt, np x (position, int32 state), nt x (3 int32 vertex
//                 indices, int32 flag), int32 profile word
//   coloured mesh block   as the mesh block with an int32 colour after each point's state and
//                 an int32 vertex-colour flag after the profile word
//   value list    int32 n, n 4-byte values
//   mesh list     int32 n, n mesh blocks
// The profile word is the object's scan id (construction curves keep their profile kind there).
// Writers size the data exactly and fill it; readers first check the whole layout against the
// data (every count and vertex index against the bytes left, nothing trusted) and only then
// fill their outputs, so a short or corrupt record changes nothing. Sources by element kind:
// _Parts (0, 1, 2, 5, 11), _Curves (3, 4, 9), _Areas (6, 7, 8), _TelCrown (10).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class CObjPtCloud;
class CObjTriMesh;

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
    // Reader results.
    enum ReadResult { kRead = 0, kOtherType = -1, kCorrupt = -2 };

    // The header of a telescopic-crown record (151 bytes): 21 float values (spacings, wall and
    // offset thicknesses, reduction depths, area limits and band properties, in record order),
    // 4 ints (history position, band adjust mode, library, tooth), 3 bytes (construction
    // switch, partial reduction, anatomic crown) and four direction vectors.
    struct CTelCrownHeader {
        float values[21] = {};
        int32_t ints[4] = {};
        uint8_t bytes[3] = {};
        float vectors[4][3] = {};
    };
    static constexpr int kTelCrownPointLists = 13;
    static constexpr int kTelCrownMeshes = 18;

    int32_t m_nElementType = kNone;
    int32_t m_nVersion = 1;
    std::vector<uint8_t> m_Data;

    // ---- Element writers: set the type and the version written, then replace the data. ------
    // Point lists, meshes and lists are read through their pointers; a null one is packed as
    // an empty item. Vectors are three floats.

    // Radius of the bar and its two end points; does nothing unless there are exactly two.
    void SetStabilizer(float radius, const CObjPtCloud* endPoints);
    void SetLibraryTooth(int library, int tooth, int solid, float thickness, const float* axis1,
                         const float* axis2, const float* axis3, const CObjTriMesh* toothMesh);
    void SetRetention(int library, int kind, float length, const float* axis1, const float* axis2,
                      const float* axis3, const float* normal, const float* point, const CObjTriMesh* element,
                      const CObjTriMesh* part);
    void SetFinishLine(float width, float height, int angle, float offset, int adjustMode, int smoothing,
                       const CObjPtCloud* drawnLine, const CObjPtCloud* controlCurve,
                       const CObjPtCloud* sweptCurve, const std::vector<float>* sweptValues,
                       const CObjTriMesh* element);
    void SetClasp(float halfWidth, float height, float offset, int mode, int profile, int type, int adjustMode,
                  int smoothing, const CObjPtCloud* drawnLine, const CObjPtCloud* controlCurve,
                  const CObjPtCloud* sweptCurve, const std::vector<float>* sweptValues,
                  const CObjTriMesh* element);
    void SetOcclusalRest(float thickness, float offset, const CObjPtCloud* border);
    void SetLowerJawRetentionArea(float halfDiameterX, float halfDiameterY, float halfHoleDiameter,
                                  float contourScale, const CObjPtCloud* border, const CObjTriMesh* offsetSurface,
                                  const std::vector<CObjTriMesh>* stops);
    void SetUpperBase(float thickness, float enhanceThickness, float enhanceWidth, int texture,
                      const CObjPtCloud* border, const CObjPtCloud* skeletonBorder, const CObjTriMesh* baseSurface,
                      const CObjTriMesh* enhancement, const std::vector<float>* strokeWeights,
                      const std::vector<float>* accumulatedWeights, const std::vector<float>* vertexValues);
    void SetRetentionArea(float diameter, float gap, int pitchMode, float offset, float thickness,
                          float contourScale, const float* axis1, const float* axis2, int pattern,
                          const CObjPtCloud* border, const CObjTriMesh* surface, const CObjTriMesh* holes,
                          const std::vector<CObjTriMesh>* stops);
    // Six point lists: the two end points, the contours on both crowns, the built curve and the
    // two contours as they stood when adjusting began.
    void SetConnector(float radiusX, float radiusY, float margin, const CObjPtCloud* const pointLists[6],
                      const CObjTriMesh* element);
    // Two value lists, 13 point lists, 18 meshes (any may be null) and the outer-crown history.
    void SetTelescopicCrown(const CTelCrownHeader& header, const std::vector<float>* list1,
                            const std::vector<float>* list2, const CObjPtCloud* const pointLists[13],
                            const CObjTriMesh* const meshes[18], const std::vector<CObjTriMesh>* history);
    void SetImportedGeometry(int solid, int scalable, float thickness, const float* axis1, const float* axis2,
                             const float* axis3, const CObjTriMesh* geometry);

    // ---- Element readers: 0 when read, -1 for a record of another element type, -2 for a
    // record whose data does not hold its layout; outputs are only written on 0. A null
    // output skips its item. Older versions are read as their layouts say.
    int GetStabilizer(float* radius, CObjPtCloud* endPoints) const;
    int GetLibraryTooth(int* library, int* tooth, int* solid, float* thickness, float* axis1, float* axis2,
                        float* axis3, CObjTriMesh* toothMesh) const;
    int GetRetention(int* library, int* kind, float* length, float* axis1, float* axis2, float* axis3,
                     float* normal, float* point, CObjTriMesh* element, CObjTriMesh* part) const;
    int GetFinishLine(float* width, float* height, int* angle, float* offset, int* adjustMode, int* smoothing,
                      CObjPtCloud* drawnLine, CObjPtCloud* controlCurve, CObjPtCloud* sweptCurve,
                      std::vector<float>* sweptValues, CObjTriMesh* element) const;
    int GetClasp(float* halfWidth, float* height, float* offset, int* mode, int* profile, int* type,
                 int* adjustMode, int* smoothing, CObjPtCloud* drawnLine, CObjPtCloud* controlCurve,
                 CObjPtCloud* sweptCurve, std::vector<float>* sweptValues, CObjTriMesh* element) const;
    int GetOcclusalRest(float* thickness, float* offset, CObjPtCloud* border) const;
    int GetLowerJawRetentionArea(float* halfDiameterX, float* halfDiameterY, float* halfHoleDiameter,
                                 float* contourScale, CObjPtCloud* border, CObjTriMesh* offsetSurface,
                                 std::vector<CObjTriMesh>* stops) const;
    int GetUpperBase(float* thickness, float* enhanceThickness, float* enhanceWidth, int* texture,
                     CObjPtCloud* border, CObjPtCloud* skeletonBorder, CObjTriMesh* baseSurface,
                     CObjTriMesh* enhancement, std::vector<float>* strokeWeights,
                     std::vector<float>* accumulatedWeights, std::vector<float>* vertexValues) const;
    int GetRetentionArea(float* diameter, float* gap, int* pitchMode, float* offset, float* thickness,
                         float* contourScale, float* axis1, float* axis2, int* pattern, CObjPtCloud* border,
                         CObjTriMesh* surface, CObjTriMesh* holes, std::vector<CObjTriMesh>* stops) const;
    int GetConnector(float* radiusX, float* radiusY, float* margin, CObjPtCloud* const pointLists[6],
                     CObjTriMesh* element) const;
    int GetTelescopicCrown(CTelCrownHeader* header, std::vector<float>* list1, std::vector<float>* list2,
                           CObjPtCloud* const pointLists[13], CObjTriMesh* const meshes[18],
                           std::vector<CObjTriMesh>* history) const;
    int GetImportedGeometry(int* solid, int* scalable, float* thickness, float* axis1, float* axis2,
                            float* axis3, CObjTriMesh* geometry) const;

    // ---- Items at a running byte offset ------------------------------------------------------
    // Packers write into data already sized for them and advance the offset. Unpackers check
    // their item against the bytes left (counts, vertex indices) and return false, with the
    // target untouched and the offset unchanged, when it does not fit; otherwise they fill the
    // target (a null target is skipped) and advance.
    void PackPtCloud(size_t& offset, const CObjPtCloud* cloud);
    void PackTriMesh(size_t& offset, const CObjTriMesh* mesh);
    void PackColoredTriMesh(size_t& offset, const CObjTriMesh* mesh);
    void PackValueList(size_t& offset, const std::vector<float>* values);
    void PackMeshList(size_t& offset, const std::vector<CObjTriMesh>* meshes);
    bool UnpackPtCloud(size_t& offset, CObjPtCloud* cloud) const;
    bool UnpackTriMesh(size_t& offset, CObjTriMesh* mesh) const;
    bool UnpackColoredTriMesh(size_t& offset, CObjTriMesh* mesh) const;
    bool UnpackIntList(size_t& offset, std::vector<float>* values) const;
    bool UnpackMeshList(size_t& offset, std::vector<CObjTriMesh>* meshes) const;

    // Packed sizes of the items.
    static size_t PtCloudSize(const CObjPtCloud* cloud);
    static size_t TriMeshSize(const CObjTriMesh* mesh);
    static size_t ColoredTriMeshSize(const CObjTriMesh* mesh);
    static size_t ValueListSize(const std::vector<float>* values);
    static size_t MeshListSize(const std::vector<CObjTriMesh>* meshes);

private:
    // Item kinds of a layout string: 'P' point block, 'M' mesh block, 'C' coloured mesh block,
    // 'V' value list, 'L' mesh list. True when the items from offset fill the data exactly.
    bool CheckLayout(size_t header, std::string_view items) const;
    // Checks one item at offset and advances past it; false when it does not fit.
    bool SkipItem(size_t& offset, char kind) const;
    bool SkipMeshBlock(size_t& offset, bool coloured) const;
    // The plain or coloured mesh block at offset (packing advances the offset; unpacking
    // expects a checked block).
    void PackMesh(size_t& offset, const CObjTriMesh* mesh, bool coloured);
    void UnpackMesh(size_t offset, CObjTriMesh* mesh, bool coloured) const;
    bool UnpackMeshItem(size_t& offset, CObjTriMesh* mesh, bool coloured) const;
    // The items of the elements swept along a curve (finish line, clasp): drawn line, control
    // curve, swept curve, swept values, element mesh.
    static size_t SweptItemsSize(const CObjPtCloud* drawnLine, const CObjPtCloud* controlCurve,
                                 const CObjPtCloud* sweptCurve, const std::vector<float>* sweptValues,
                                 const CObjTriMesh* element);
    void PackSweptItems(size_t offset, const CObjPtCloud* drawnLine, const CObjPtCloud* controlCurve,
                        const CObjPtCloud* sweptCurve, const std::vector<float>* sweptValues,
                        const CObjTriMesh* element);
    void UnpackSweptItems(size_t offset, CObjPtCloud* drawnLine, CObjPtCloud* controlCurve,
                          CObjPtCloud* sweptCurve, std::vector<float>* sweptValues, CObjTriMesh* element) const;
    // The reader's first step: kOtherType for another element type, kCorrupt when the items
    // after the header do not fill the data exactly, else kRead.
    int Open(int type, size_t header, std::string_view items) const;

    // Starts a record of the type and version with size bytes, all zero.
    void Begin(int type, int version, size_t size);
    template <class T> void Put(size_t offset, T value);
    template <class T> T At(size_t offset) const;
    // Writes a reader's int or float output when it is wanted (not null).
    template <class T> static void Out(T* target, T value)
    {
        if (target)
            *target = value;
    }
    void PutVector(size_t offset, const float* v);
    void GetVector(size_t offset, float* v) const;
    bool Fits(size_t offset, uint64_t bytes) const { return offset <= m_Data.size() && bytes <= m_Data.size() - offset; }
};

template <class T> void CQNLConstructionRecord::Put(size_t offset, T value)
{
    std::memcpy(m_Data.data() + offset, &value, sizeof(T));
}

template <class T> T CQNLConstructionRecord::At(size_t offset) const
{
    T value;
    std::memcpy(&value, m_Data.data() + offset, sizeof(T));
    return value;
}
