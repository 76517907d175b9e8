// The entries of an order archive: "Info" and "Info2" (the order record) and one object entry per
// workspace object (head, names, attributes, construction record, flags and geometry), written
// into memory buffers and read back from extracted entries with every count checked against the
// bytes left.
#include "casting/archive/CCastIO.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "casting/archive/CCastIORecord.h"
#include "core/model/CQNLObject.h"
#include "core/model/QnlFinitePosition.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLObjectFactory.h"
#include "platform/CFile.h"

using namespace QnlCastIO;

namespace {
// Joins an object's name and link tag into one text field: name "Crown" with tag "A" is stored as
// "Crown___1893___A". ReadObjectEntry splits at the first occurrence, so the tag may contain this
// text but the name may not. Archives already written depend on the exact spelling.
const std::string kLinkSeparator = "___1893___";

bool GetInt(CMemFile& f, int32_t& v)
{
    return f.ReadValue(v);
}
// A count of items of itemBytes each that must fit into the bytes left.
bool GetCount(CMemFile& f, uint64_t itemBytes, int32_t& count)
{
    // The sign is tested before the cast, and the product is formed in 64 bits so that it cannot
    // wrap. With 100 bytes left and 28 bytes per item, a count of 3 (84 bytes) passes and 4 (112
    // bytes) fails, before a caller sizes a vector by it.
    return GetInt(f, count) && count >= 0 && static_cast<uint64_t>(count) * itemBytes <= f.BytesLeft();
}
// The length comes from the archive, so it is held against the bytes left before the string is
// resized. The text is stored as raw bytes without a terminator.
bool GetText(CMemFile& f, int32_t length, std::string& text)
{
    if (length < 0 || static_cast<uint64_t>(length) > f.BytesLeft())
        return false;
    text.resize(static_cast<size_t>(length));
    return f.Read(text.data(), text.size()) == text.size();
}
// Reads count int32 values into the field of each element.
template <class T> bool GetInts(CMemFile& f, std::vector<T>& items, int T::*field)
{
    // Stored columns hold one field of all elements in a row; the member pointer lets state, flag
    // and colour share this loop. After a failure the earlier elements are already filled, so
    // callers drop the whole vector.
    for (T& item : items)
        if (!GetInt(f, item.*field))
            return false;
    return true;
}
} // namespace

// ---- Writing ----------------------------------------------------------------------------------

void CCastIO::BuildInfoRecord(std::vector<unsigned char>& buffer, const OrderRecord& order, int objects)
{
    buffer.clear();
    // ReadInfoEntry takes the six texts back in exactly this order, with the state as the seventh
    // number of the head.
    PutTextRecord(buffer,
                  {&order.m_JobId, &order.m_Patient, &order.m_CreationDate, &order.m_Technician, &order.m_SaveDate,
                   &order.m_SaveTime},
                  order.m_nState);
    // A negative count leaves the number out, which gives the form of older saves. Zero is
    // written, since an order without objects still states its count.
    if (objects >= 0)
        PutInt(buffer, objects);
}

// Both lengths stand before both texts: "Ab" and "xyz" become 2, 3, "Ab", "xyz", 13 bytes in all.
void CCastIO::BuildInfo2Record(std::vector<unsigned char>& buffer, const std::string& dentist,
                               const std::string& comment)
{
    buffer.clear();
    PutInt(buffer, static_cast<int32_t>(dentist.size()));
    PutInt(buffer, static_cast<int32_t>(comment.size()));
    PutBytes(buffer, dentist.data(), dentist.size());
    PutBytes(buffer, comment.data(), comment.size());
}

// Stores the count, then position and normal of every point, then all states as a separate column.
// ReadPointCloudGeometry relies on this order.
void CCastIO::WritePointCloudGeometry(std::vector<unsigned char>& buffer, const CObjPtCloud* cloud)
{
    const std::vector<CQNLPt>& points = cloud->m_Points;
    // Each point takes 24 bytes of floats and 4 of state, so 10 points need 4 + 280 bytes. This
    // only spares reallocations; the sizes in the readers' checks must change along with it.
    buffer.reserve(buffer.size() + 4 + 28 * points.size());
    PutInt(buffer, static_cast<int32_t>(points.size()));
    for (const CQNLPt& p : points) {
        const float v[6] = {p.x, p.y, p.z, p.nx, p.ny, p.nz};
        PutBytes(buffer, v, sizeof(v));
    }
    for (const CQNLPt& p : points)
        PutInt(buffer, p.state);
}

// Both counts come first, so that the reader can check the whole size at once. Normals and edges
// are not stored, because ReadMeshGeometry derives them again.
void CCastIO::WriteMeshGeometry(std::vector<unsigned char>& buffer, const CObjTriMesh* mesh, bool colours)
{
    const std::vector<CQNLPt>& points = mesh->m_Points;
    const std::vector<CQNLMeshTri>& triangles = mesh->m_Triangles;
    // A vertex takes 12 bytes of position, 4 of state and, with colours, 4 more; a triangle takes
    // 12 of corners and 4 of flag. Four vertices and two triangles with colours need 8 + 80 + 32 =
    // 120 bytes.
    buffer.reserve(buffer.size() + 8 + (colours ? 20 : 16) * points.size() + 16 * triangles.size());
    PutInt(buffer, static_cast<int32_t>(points.size()));
    PutInt(buffer, static_cast<int32_t>(triangles.size()));
    for (const CQNLPt& p : points) {
        const float v[3] = {p.x, p.y, p.z};
        PutBytes(buffer, v, sizeof(v));
    }
    for (const CQNLMeshTri& t : triangles)
        PutBytes(buffer, t.v, sizeof(t.v));
    for (const CQNLPt& p : points)
        PutInt(buffer, p.state);
    for (const CQNLMeshTri& t : triangles)
        PutInt(buffer, t.flag);
    if (colours)
        for (const CQNLPt& p : points)
            PutInt(buffer, p.colour);
}

// Writes layout 37, field by field in the order ReadObjectEntry expects. The fields carry no tags,
// so a field added, dropped or moved here shifts everything after it for the reader. The buffer is
// cleared first, which lets WriteArchive use one buffer for all entries.
void CCastIO::BuildObjectEntry(std::vector<unsigned char>& buffer, CQNLObject* object)
{
    buffer.clear();
    const std::string nameField = object->GetName() + kLinkSeparator + object->GetLinkTag();
    const std::string group = object->GetGroupName();
    const int type = object->GetType();
    PutInt(buffer, object->GetId());
    PutInt(buffer, type);
    PutInt(buffer, object->IsVisible());
    PutInt(buffer, object->GetDisplayMode());
    PutInt(buffer, object->GetColorIndex());
    PutInt(buffer, object->GetColor());
    PutFloat(buffer, object->GetPointSize());
    PutInt(buffer, object->m_nColorMode);
    PutInt(buffer, object->m_nScanId);
    // This field is a single byte, unlike the four-byte numbers around it, and is read back as
    // one.
    buffer.push_back(object->m_DisplayFlags);
    PutInt(buffer, static_cast<int32_t>(nameField.size()));
    PutInt(buffer, static_cast<int32_t>(group.size()));
    PutBytes(buffer, nameField.data(), nameField.size());
    PutBytes(buffer, group.data(), group.size());

    PutInt(buffer, object->m_nEditLock);
    PutInt(buffer, static_cast<int32_t>(object->m_Attributes.size()));
    for (int value : object->m_Attributes)
        PutInt(buffer, value);
    const CQNLConstructionRecord& record = object->m_ConstructionRecord;
    PutInt(buffer, record.m_nElementType);
    PutInt(buffer, record.m_nVersion);
    PutInt(buffer, static_cast<int32_t>(record.m_Data.size()));
    PutBytes(buffer, record.m_Data.data(), record.m_Data.size());

    // Type code and actual class must both fit. If they disagree the pointer stays null, and the
    // branches below write empty geometry for that code.
    const auto* mesh = type == CQNLObject::kTriMesh ? dynamic_cast<const CObjTriMesh*>(object) : nullptr;
    const auto* cloud = type == CQNLObject::kPtCloud ? dynamic_cast<const CObjPtCloud*>(object) : nullptr;
    const CObjTriMesh* reduced = mesh ? mesh->GetReducedMesh() : nullptr;
    // The flag precedes the geometry because the reader learns from it whether a second mesh
    // follows the first.
    PutInt(buffer, reduced ? 1 : 0);
    PutInt(buffer, object->m_bVertexColors ? 1 : 0);
    if (cloud) {
        WritePointCloudGeometry(buffer, cloud);
    } else if (mesh) {
        WriteMeshGeometry(buffer, mesh, true);
        if (reduced)
            WriteMeshGeometry(buffer, reduced, true);
    } else if (type == CQNLObject::kPtCloud) {
        // The reader chooses the geometry by the type code alone, so without this count it would
        // refuse the entry.
        PutInt(buffer, 0); // the code of a cloud on another kind of object: no points
    } else if (type == CQNLObject::kTriMesh) {
        PutInt(buffer, 0); // the code of a mesh on another kind of object: no vertices, no triangles
        PutInt(buffer, 0);
    } else {
        // Any other kind keeps its geometry as its own object record after the flags; readers
        // that know only clouds and meshes stop before it.
        CMemFile own;
        // The object writes into a file of its own, so when Write fails, nothing it has written so
        // far reaches the entry. The reader then finds no bytes after the flags and does not call
        // Read.
        if (object->Write(own))
            PutBytes(buffer, own.GetBytes().data(), own.GetBytes().size());
    }
}

// ---- Reading ----------------------------------------------------------------------------------

bool CCastIO::ReadInfoEntry(CMemFile& entry, OrderRecord& order, int* objects)
{
    // Six text lengths, followed by the order's state.
    int32_t head[7];
    for (int32_t& v : head)
        if (!GetInt(entry, v))
            return false;
    std::string* texts[6] = {&order.m_JobId,      &order.m_Patient,  &order.m_CreationDate,
                             &order.m_Technician, &order.m_SaveDate, &order.m_SaveTime};
    // The texts are collected here first, so an entry refused halfway leaves the order as it was.
    std::string values[6];
    for (int i = 0; i < 6; ++i)
        if (!GetText(entry, head[i], values[i]))
            return false;
    // The number of object entries follows the texts; the entries of older saves end with them.
    int32_t count = kObjectsNotStated;
    // A count must be the last thing in the entry. No bytes left means it is not stated, four
    // bytes are the count, and eight are refused because four remain after it.
    if (entry.BytesLeft() > 0 && (!GetInt(entry, count) || count < 0 || entry.BytesLeft() > 0))
        return false;
    if (objects)
        *objects = count;
    for (int i = 0; i < 6; ++i)
        *texts[i] = std::move(values[i]);
    order.m_nState = head[6];
    return true;
}

// Both texts are read before either is assigned, so a failure changes nothing in the order. Bytes
// after the comment are not looked at.
bool CCastIO::ReadInfo2Entry(CMemFile& entry, OrderRecord& order)
{
    int32_t dentist = 0, comment = 0;
    std::string values[2];
    if (!GetInt(entry, dentist) || !GetInt(entry, comment) || !GetText(entry, dentist, values[0]) ||
        !GetText(entry, comment, values[1]))
        return false;
    order.m_Dentist = std::move(values[0]);
    order.m_Comment = std::move(values[1]);
    return true;
}

bool CCastIO::ReadPointCloudGeometry(CMemFile& entry, CObjPtCloud* cloud)
{
    int32_t n = 0;
    // The 28 bytes cover the floats and the state column, so this one check bounds both loops
    // below.
    if (!GetCount(entry, 28, n))
        return false;
    std::vector<CQNLPt> points(static_cast<size_t>(n));
    for (CQNLPt& p : points) {
        float v[6];
        if (entry.Read(v, sizeof(v)) != sizeof(v))
            return false;
        p.x = v[0], p.y = v[1], p.z = v[2], p.nx = v[3], p.ny = v[4], p.nz = v[5];
        // One point without a finite position refuses the whole entry.
        if (!HasFinitePosition(p))
            return false;
    }
    if (!GetInts(entry, points, &CQNLPt::state))
        return false;
    // Points are appended, not replaced; ReadObjectEntry passes a new cloud. The bounding box has
    // to follow the insertion.
    cloud->m_Points.insert(cloud->m_Points.end(), points.begin(), points.end());
    cloud->CalcBoundingBox();
    return true;
}

// Everything is read into local vectors and checked first, so the mesh is untouched when this
// returns false. A mesh with a reduced mesh takes two calls, one after the other on the same
// entry.
bool CCastIO::ReadMeshGeometry(CMemFile& entry, CObjTriMesh* mesh, bool colours)
{
    int32_t nv = 0, nt = 0;
    // Both signs are tested before the casts, and the 64-bit sum cannot overflow for 32-bit
    // counts. Four vertices and two triangles need 112 bytes with colours, 96 without.
    if (!GetInt(entry, nv) || !GetInt(entry, nt) || nv < 0 || nt < 0 ||
        static_cast<uint64_t>(nv) * (colours ? 20 : 16) + static_cast<uint64_t>(nt) * 16 > entry.BytesLeft())
        return false;
    std::vector<CQNLPt> points(static_cast<size_t>(nv));
    std::vector<CQNLMeshTri> triangles(static_cast<size_t>(nt));
    for (CQNLPt& p : points) {
        float v[3];
        if (entry.Read(v, sizeof(v)) != sizeof(v))
            return false;
        p.x = v[0], p.y = v[1], p.z = v[2];
        if (!HasFinitePosition(p))
            return false;
    }
    for (CQNLMeshTri& t : triangles) {
        if (entry.Read(t.v, sizeof(t.v)) != sizeof(t.v))
            return false;
        // Corners are indices into the vertices just read: with four vertices, 0 to 3 are valid.
        // With none, any triangle is refused.
        for (int corner : t.v)
            if (corner < 0 || corner >= nv)
                return false;
    }
    if (!GetInts(entry, points, &CQNLPt::state) || !GetInts(entry, triangles, &CQNLMeshTri::flag))
        return false;
    if (colours && !GetInts(entry, points, &CQNLPt::colour))
        return false;
    mesh->m_Points = std::move(points);
    mesh->m_Triangles = std::move(triangles);
    // Edges, normals and box are derived from the points and triangles, so both must be in place
    // before these calls.
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return true;
}

// Layout 1 holds the head and geometry; 35 adds edit lock, attributes, construction record and the
// reduced-mesh flag; 37 adds the vertex-colour flag, mesh colours and own records of other kinds.
// True does not mean that an object was appended, as an unknown kind adds none. The caller owns
// the appended objects and must delete them if it gives up.
bool CCastIO::ReadObjectEntry(CMemFile& entry, int layout, std::vector<CReadObject>& objects)
{
    int32_t id, type, visible, displayMode, colorIndex, color, colorMode, scanId, nameLength, groupLength;
    float pointSize = 0;
    unsigned char displayFlags = 0;
    std::string nameField, group;
    // The order of these calls is the order of the bytes, and the chain stops at the first
    // failure. Both lengths are read before either text.
    if (!GetInt(entry, id) || !GetInt(entry, type) || !GetInt(entry, visible) || !GetInt(entry, displayMode) ||
        !GetInt(entry, colorIndex) || !GetInt(entry, color) || !entry.ReadValue(pointSize) ||
        !GetInt(entry, colorMode) || !GetInt(entry, scanId) || !entry.ReadValue(displayFlags) ||
        !GetInt(entry, nameLength) || !GetInt(entry, groupLength) || !GetText(entry, nameLength, nameField) ||
        !GetText(entry, groupLength, group))
        return false;

    // These values stand for layout 1, which stores none of them: no reduced mesh is then looked
    // for.
    int32_t editLock = 0, hasReduced = 0, vertexColours = 0;
    std::vector<int> attributes;
    CQNLConstructionRecord record;
    if (layout != 1) {
        int32_t count = 0, dataLength = 0;
        if (!GetInt(entry, editLock) || !GetCount(entry, 4, count))
            return false;
        attributes.resize(static_cast<size_t>(count));
        for (int& v : attributes)
            if (!GetInt(entry, v))
                return false;
        if (!GetInt(entry, record.m_nElementType) || !GetInt(entry, record.m_nVersion) ||
            !GetCount(entry, 1, dataLength))
            return false;
        record.m_Data.resize(static_cast<size_t>(dataLength));
        if (entry.Read(record.m_Data.data(), record.m_Data.size()) != record.m_Data.size())
            return false;
        // Layout 35 has no vertex-colour flag, so reading one there would swallow the first
        // geometry count.
        if (!GetInt(entry, hasReduced) || (layout == 37 && !GetInt(entry, vertexColours)))
            return false;
        // Only a mesh has a reduced mesh; the writer never sets the flag for anything else.
        if (hasReduced == 1 && type != CQNLObject::kTriMesh)
            return false;
    }

    const bool colours = layout == 37;
    std::unique_ptr<CQNLObject> object;
    if (type == CQNLObject::kPtCloud) {
        auto cloud = std::make_unique<CObjPtCloud>();
        if (!ReadPointCloudGeometry(entry, cloud.get()))
            return false;
        object = std::move(cloud);
    } else if (type == CQNLObject::kTriMesh) {
        auto mesh = std::make_unique<CObjTriMesh>();
        if (!ReadMeshGeometry(entry, mesh.get(), colours))
            return false;
        if (hasReduced == 1) {
            auto reduced = std::make_unique<CObjTriMesh>();
            if (!ReadMeshGeometry(entry, reduced.get(), colours))
                return false;
            // The local pointer gives up the reduced mesh here and no longer frees it.
            mesh->SetReducedMesh(reduced.release());
        }
        object = std::move(mesh);
    } else {
        object.reset(CreateObjectOfType(type));
        // A kind this program does not know is skipped.
        if (!object)
            return true;
        // Its own record, when one follows the flags, holds its geometry.
        if (layout == 37 && entry.BytesLeft() > 0) {
            // The rest is copied into a separate file so that the object reads its record from
            // position zero, just as it wrote it.
            std::vector<unsigned char> rest(static_cast<size_t>(entry.BytesLeft()));
            entry.Read(rest.data(), rest.size());
            CMemFile own(std::move(rest));
            if (!object->Read(own))
                return false;
        }
    }

    object->SetType(type);
    object->SetDisplayMode(displayMode);
    object->SetColor(color);
    object->SetPointSize(pointSize);
    object->m_DisplayFlags = displayFlags;
    object->m_nColorMode = colorMode;
    object->m_nScanId = scanId;
    object->SetGroupName(group);
    // For "Crown___1893___A" the separator is found at 5; the name is the first 5 characters and
    // the tag starts at 5 + 10 = 15. A field without it is all name, with an empty tag.
    const size_t separator = nameField.find(kLinkSeparator);
    if (separator == std::string::npos) {
        object->SetName(nameField);
        object->SetLinkTag("");
    } else {
        object->SetName(nameField.substr(0, separator));
        object->SetLinkTag(nameField.substr(separator + kLinkSeparator.size()));
    }
    // An object from layout 1 keeps the values it was constructed with.
    if (layout != 1) {
        object->m_nEditLock = editLock;
        object->m_Attributes = std::move(attributes);
        object->m_ConstructionRecord = std::move(record);
        object->m_bVertexColors = vertexColours == 1;
    }

    // Id, visibility and colour index are handed over beside the object, because OpenOrderArchive
    // applies them only after the document has taken it. An id from layout 1 is never applied.
    CReadObject read;
    read.keepStoredId = layout != 1;
    read.storedId = id;
    read.storedVisible = visible;
    read.storedColorIndex = colorIndex;
    read.object = object.release();
    objects.push_back(read);
    return true;
}
