// PLY import: the header names the elements and their properties; the body is read element by
// element (ASCII lines or binary records of either byte order). Vertices and faces fill the
// mesh; every other element is read past.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CQNLTextLineReader.h"
#include "objects/io/ImportSupport.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"

namespace {

// The order is tied to the table in SizeOf, which is indexed by these values: a new type needs its
// size at the same place there.
enum class PlyType { kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kFloat32, kFloat64 };

int SizeOf(PlyType t)
{
    static const int kSizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
    return kSizes[static_cast<int>(t)];
}

// Both families of PLY names, "uchar" and "uint8", lead to the same type. The comparison is exact,
// which works because ReadHeader lowers its lines first. An unknown name leaves t unchanged.
bool ParseType(const std::string& name, PlyType& t)
{
    static const std::pair<const char*, PlyType> kNames[] = {
        {"char", PlyType::kInt8},       {"int8", PlyType::kInt8},       {"uchar", PlyType::kUInt8},
        {"uint8", PlyType::kUInt8},     {"short", PlyType::kInt16},     {"int16", PlyType::kInt16},
        {"ushort", PlyType::kUInt16},   {"uint16", PlyType::kUInt16},   {"int", PlyType::kInt32},
        {"int32", PlyType::kInt32},     {"uint", PlyType::kUInt32},     {"uint32", PlyType::kUInt32},
        {"float", PlyType::kFloat32},   {"float32", PlyType::kFloat32}, {"double", PlyType::kFloat64},
        {"float64", PlyType::kFloat64},
    };
    for (const auto& [n, type] : kNames)
        if (name == n) {
            t = type;
            return true;
        }
    return false;
}

// For a list, type is that of the entries and countType that of the number in front of them; for a
// scalar, countType has no meaning.
struct PlyProperty {
    std::string name;
    PlyType type = PlyType::kFloat32;
    bool isList = false;
    PlyType countType = PlyType::kUInt8;
};

// The properties stand in the order of the header, which is also their order within a record. The
// offsets and the reading loops depend on it.
struct PlyElement {
    std::string name;
    long long count = 0;
    std::vector<PlyProperty> properties;
    // Bytes of one binary record when no property is a list, else 0.
    int FixedSize() const
    {
        // Three floats and three uchars make 15 bytes. An element without properties gives 0 as
        // well, so 0 alone does not prove that there is a list.
        int size = 0;
        for (const PlyProperty& p : properties) {
            if (p.isList)
                return 0;
            size += SizeOf(p.type);
        }
        return size;
    }
    // The fewest bytes one binary record can take: every scalar, and every list's count.
    uint64_t MinimumSize() const
    {
        // A face with "list uchar int" counts as 1 byte, since its list may be empty.
        uint64_t size = 0;
        for (const PlyProperty& p : properties)
            size += SizeOf(p.isList ? p.countType : p.type);
        return size;
    }
    // Gives the first property in header order that has either name, so a is not preferred to b.
    // The result is -1 if there is none.
    int Find(const char* a, const char* b = nullptr) const
    {
        for (size_t i = 0; i < properties.size(); ++i)
            if (properties[i].name == a || (b && properties[i].name == b))
                return static_cast<int>(i);
        return -1;
    }
};

enum class PlyFormat { kAscii, kLittleEndian, kBigEndian };

struct PlyHeader {
    // This value stands if the header has no format line.
    PlyFormat format = PlyFormat::kLittleEndian;
    std::vector<PlyElement> elements;
};

// A colour property's value as a byte: integer types give their low byte, floating types are
// fractions of 255. A text file may give any number: NaN counts as 0, and values beyond what the
// conversion can hold are clamped first.
int ColourByte(double value, PlyType type)
{
    // std::clamp would hand NaN on, and converting that to an integer is undefined.
    if (std::isnan(value))
        return 0;
    if (type == PlyType::kFloat32 || type == PlyType::kFloat64) {
        // Fractions are clamped, not wrapped as in the OBJ reader: 0.5 gives 127 and 2 gives 255.
        const double c = std::clamp(value, 0.0, 1.0) * 255.0;
        return static_cast<int>(c);
    }
    // The doubles just inside the range of long long.
    constexpr double kLow = -9223372036854775808.0, kHigh = 9223372036854774784.0;
    // Integer values wrap: in a text file 300 gives 44 and -1 gives 255. The upper limit is the
    // largest double below 2^63, as 2^63 itself would not fit.
    return static_cast<int>(static_cast<long long>(std::clamp(value, kLow, kHigh)) & 0xFF);
}

// Where the wanted properties of an element sit: x, y, z or the index list, and the colour.
struct PlyLayout {
    // The numbers are indices into PlyElement::properties and equally into a Record; -1 means
    // absent.
    int position[3] = {-1, -1, -1};
    int list = -1;
    int colour[3] = {-1, -1, -1};
    bool HasColour() const { return colour[0] >= 0 && colour[1] >= 0 && colour[2] >= 0; }
};

// Names are looked up once per element, so the loops over records work with indices only.
// CheckElements and the body readers both use this function and so agree on which properties
// count.
PlyLayout LayoutOf(const PlyElement& e)
{
    PlyLayout l;
    l.position[0] = e.Find("x");
    l.position[1] = e.Find("y");
    l.position[2] = e.Find("z");
    static const char* const kColourNames[3][3] = {
        {"red", "diffuse_red", "r"}, {"green", "diffuse_green", "g"}, {"blue", "diffuse_blue", "b"}};
    for (int c = 0; c < 3; ++c) {
        // The short name gets a call of its own because Find takes whichever name comes first; "r"
        // is to count only if neither long name is there.
        l.colour[c] = e.Find(kColourNames[c][0], kColourNames[c][1]);
        if (l.colour[c] < 0)
            l.colour[c] = e.Find(kColourNames[c][2]);
        // A list may be empty, and the readers of colours take the first value without looking.
        if (l.colour[c] >= 0 && e.properties[l.colour[c]].isList)
            l.colour[c] = -1;
    }
    // Vertices whose colour channels have no known names take the first three byte
    // properties as red, green and blue, as files of the scanners that write them expect.
    if (e.name == "vertex" && !l.HasColour()) {
        // Channels found by name are overwritten here. With uchar properties at 3, 4 and 5 the
        // colour becomes those three; with only two of them, all channels go back to -1, so no
        // partial colour is left.
        int found = 0;
        for (size_t k = 0; k < e.properties.size() && found < 3; ++k)
            if (!e.properties[k].isList && e.properties[k].type == PlyType::kUInt8)
                l.colour[found++] = static_cast<int>(k);
        if (found < 3)
            l.colour[0] = l.colour[1] = l.colour[2] = -1;
    }
    l.list = e.Find("vertex_indices", "vertex_index");
    // A coordinate has to be a scalar: its first value is read unconditionally, and the fixed
    // offsets of ReadBinaryVertices exist only without lists.
    for (int& c : l.position)
        if (c >= 0 && e.properties[c].isList)
            c = -1;
    if (l.list >= 0 && !e.properties[l.list].isList)
        l.list = -1;
    return l;
}

// What the body gives: positions, per-vertex colours (-1 none) and the triangles with the
// colour of the face they come from (-1 none).
struct PlyData {
    // points and vertexColour grow together and have one entry per vertex, so one index serves
    // both.
    std::vector<CQNLPt> points;
    std::vector<int> vertexColour;
    std::vector<CQNLMeshTri> triangles;
    // The colour of the face each triangle comes from (-1 none); empty while no face has one.
    std::vector<int> faceColour;
    std::string error;
};

// One element record's values, each property a list of doubles (scalars have one).
using Record = std::vector<std::vector<double>>;

// Appends the triangles of one face (a fan over its index list) after checking every index.
bool AddFace(PlyData& data, const std::vector<double>& indices, int colour, long long vertices)
{
    // Written as a negation so that NaN is refused too. The whole-number test matters for text
    // files and float lists, where 1.5 could turn up. CheckElements limits the vertex count, so
    // the casts below fit an int.
    for (double v : indices)
        if (!(v >= 0 && v < static_cast<double>(vertices)) || v != std::floor(v)) {
            data.error = "a face refers to a vertex that does not exist";
            return false;
        }
    // Face colours are kept from the first coloured face on (earlier triangles get -1).
    const bool track = colour >= 0 || !data.faceColour.empty();
    // Keeps faceColour either empty or as long as triangles. After two plain triangles, a quad of
    // colour c makes it -1, -1, c, c.
    if (track)
        data.faceColour.resize(data.triangles.size(), -1);
    // Fans around the first index, as in ReadOBJ. A face with fewer than three indices adds
    // nothing and is no error; ReadPLY refuses the file only if no face gives a triangle.
    for (size_t k = 2; k < indices.size(); ++k) {
        CQNLMeshTri t;
        t.v[0] = static_cast<int>(indices[0]);
        t.v[1] = static_cast<int>(indices[k - 1]);
        t.v[2] = static_cast<int>(indices[k]);
        data.triangles.push_back(t);
        if (track)
            data.faceColour.push_back(colour);
    }
    return true;
}

// The result is red, green and blue from high to low byte, at most 0xFFFFFF, so -1 cannot be
// mistaken for a colour. Taking the first value is valid because LayoutOf accepts only scalars as
// channels.
int RecordColour(const Record& r, const PlyElement& e, const PlyLayout& l)
{
    if (!l.HasColour())
        return -1;
    return ColourByte(r[l.colour[0]][0], e.properties[l.colour[0]].type) << 16 |
           ColourByte(r[l.colour[1]][0], e.properties[l.colour[1]].type) << 8 |
           ColourByte(r[l.colour[2]][0], e.properties[l.colour[2]].type);
}

// Takes one element record into the data.
bool TakeRecord(PlyData& data, const Record& r, const PlyElement& e, const PlyLayout& l, bool isVertex,
                long long vertices)
{
    // The position indices are used unchecked: CheckElements has already refused a vertex element
    // without x, y and z.
    if (isVertex) {
        CQNLPt p;
        p.x = static_cast<float>(r[l.position[0]][0]);
        p.y = static_cast<float>(r[l.position[1]][0]);
        p.z = static_cast<float>(r[l.position[2]][0]);
        data.points.push_back(p);
        data.vertexColour.push_back(RecordColour(r, e, l));
        return true;
    }
    return AddFace(data, r[l.list], RecordColour(r, e, l), vertices);
}

// ---- ASCII body -----------------------------------------------------------------------------

bool ReadAsciiBody(CQNLTextLineReader& lines, const PlyHeader& header, PlyData& data, long long vertices)
{
    // One record serves all lines of an element: its lists are cleared and refilled, which spares
    // an allocation per value.
    Record record;
    for (const PlyElement& e : header.elements) {
        const PlyLayout layout = LayoutOf(e);
        const bool isVertex = e.name == "vertex", isFace = e.name == "face";
        record.assign(e.properties.size(), {});
        for (long long i = 0; i < e.count; ++i) {
            std::string_view line;
            // Blank lines are skipped and do not count as records.
            do {
                if (!lines.ReadLine(line)) {
                    data.error = lines.TooLong() ? "a line is too long" : "the file ends before its last " + e.name;
                    return false;
                }
                line = CQNLTextLineReader::Trim(line);
            } while (line.empty());
            // For other elements one line per record is consumed unparsed, which is enough to
            // reach the next element.
            if (!isVertex && !isFace)
                continue;
            for (size_t k = 0; k < e.properties.size(); ++k) {
                const PlyProperty& p = e.properties[k];
                std::vector<double>& values = record[k];
                values.clear();
                long long n = 1;
                // A scalar keeps n at 1 and reads no count. For a list the count comes first on
                // the line and is limited before the loop below relies on it.
                if (p.isList && (!CQNLTextLineReader::ScanInt(line, n) || n < 0 || n > 65536)) {
                    data.error = "a list in " + e.name + " line " + std::to_string(i) + " has no valid count";
                    return false;
                }
                for (long long j = 0; j < n; ++j) {
                    // Values are not held to the declared type here, so a uchar property may give
                    // 300. Numbers left over at the end of the line are ignored.
                    double v;
                    if (!CQNLTextLineReader::ScanDouble(line, v)) {
                        data.error = e.name + " line " + std::to_string(i) + " holds too few numbers";
                        return false;
                    }
                    values.push_back(v);
                }
            }
            if (!TakeRecord(data, record, e, layout, isVertex, vertices))
                return false;
        }
    }
    return true;
}

// ---- Binary body ------------------------------------------------------------------------------

// Buffered reading of the binary body with byte-order conversion.
class CBinaryBody {
public:
    CBinaryBody(CFile& file, bool swap) : m_File(file), m_bSwap(swap) {}
    // The file is read ahead of what has been taken, so the bytes still waiting in the buffer have
    // to be added.
    uint64_t BytesLeft() const { return (m_nEnd - m_nPos) + m_File.BytesLeft(); }
    // The next n bytes (n at most the buffer size), or null when the file ends first.
    const unsigned char* Take(size_t n)
    {
        // The pointer returned is good only until the next call, since refilling moves the
        // buffer's contents and may reallocate it. Callers decode what they took before asking for
        // more.
        if (m_nEnd - m_nPos < n) {
            // The unread rest moves to the front so that the n bytes lie in one piece: with 10
            // bytes left and 15 wanted, the 10 are kept and the file's bytes follow them.
            if (m_nEnd > m_nPos)
                std::memmove(m_Buffer.data(), m_Buffer.data() + m_nPos, m_nEnd - m_nPos);
            m_nEnd -= m_nPos;
            m_nPos = 0;
            if (m_Buffer.size() < std::max(n, kChunk))
                m_Buffer.resize(std::max(n, kChunk));
            // Fills the whole buffer, not just n bytes, so small requests rarely reach the file.
            m_nEnd += m_File.Read(m_Buffer.data() + m_nEnd, m_Buffer.size() - m_nEnd);
            if (m_nEnd < n)
                return nullptr;
        }
        const unsigned char* p = m_Buffer.data() + m_nPos;
        m_nPos += n;
        return p;
    }
    // Needs SizeOf(t) bytes at p, with no alignment. Swapping turns the big-endian 00 00 00 05
    // into 05 00 00 00, which reads as 5. The swap depends on the file's order alone, so the
    // machine is taken to be little-endian.
    double Value(const unsigned char* p, PlyType t) const
    {
        unsigned char b[8];
        const int size = SizeOf(t);
        for (int i = 0; i < size; ++i)
            b[i] = m_bSwap ? p[size - 1 - i] : p[i];
        switch (t) {
        case PlyType::kInt8: return static_cast<int8_t>(b[0]);
        case PlyType::kUInt8: return b[0];
        case PlyType::kInt16: return Read<int16_t>(b);
        case PlyType::kUInt16: return Read<uint16_t>(b);
        case PlyType::kInt32: return Read<int32_t>(b);
        case PlyType::kUInt32: return Read<uint32_t>(b);
        case PlyType::kFloat32: return Read<float>(b);
        case PlyType::kFloat64: return Read<double>(b);
        }
        return 0;
    }

private:
    template <class T> static double Read(const unsigned char* b)
    {
        T v;
        // memcpy avoids a misaligned or wrongly typed access. Every type read this way fits a
        // double exactly.
        std::memcpy(&v, b, sizeof v);
        return static_cast<double>(v);
    }
    static constexpr size_t kChunk = size_t(4) << 20;
    CFile& m_File;
    bool m_bSwap;
    std::vector<unsigned char> m_Buffer;
    // The unread bytes are those from m_nPos up to m_nEnd; m_nPos never passes m_nEnd.
    size_t m_nPos = 0, m_nEnd = 0;
};

// Fixed-size vertex records in blocks (the decoding is memory-bound: one thread does it).
bool ReadBinaryVertices(CBinaryBody& body, const PlyElement& e, const PlyLayout& layout, PlyData& data)
{
    // Must not be 0 here; ReadBinaryBody sends vertices with a list to ReadBinaryRecords. For x,
    // y, z as floats and three uchars the offsets become 0, 4, 8, 12, 13, 14 and the size 15.
    const int size = e.FixedSize();
    std::vector<int> offset(e.properties.size(), 0);
    for (size_t k = 1; k < e.properties.size(); ++k)
        offset[k] = offset[k - 1] + SizeOf(e.properties[k - 1].type);
    // Limits how much one Take has to hold: at 15 bytes per vertex a full block is 983040 bytes.
    // 150000 vertices come as 65536, 65536 and 18928.
    const long long block = 65536;
    for (long long first = 0; first < e.count; first += block) {
        const long long n = std::min(block, e.count - first);
        const unsigned char* bytes = body.Take(static_cast<size_t>(n) * size);
        if (!bytes) {
            data.error = "the file ends inside the vertices";
            return false;
        }
        const size_t base = data.points.size();
        data.points.resize(base + n);
        data.vertexColour.resize(base + n);
        for (long long i = 0; i < n; ++i) {
            const unsigned char* r = bytes + i * size;
            CQNLPt& p = data.points[base + i];
            p.x = static_cast<float>(body.Value(r + offset[layout.position[0]], e.properties[layout.position[0]].type));
            p.y = static_cast<float>(body.Value(r + offset[layout.position[1]], e.properties[layout.position[1]].type));
            p.z = static_cast<float>(body.Value(r + offset[layout.position[2]], e.properties[layout.position[2]].type));
            int colour = -1;
            if (layout.HasColour()) {
                colour = 0;
                for (int c = 0; c < 3; ++c) {
                    const PlyType t = e.properties[layout.colour[c]].type;
                    // Packs in the same order as RecordColour, so both paths give equal colours
                    // for equal data.
                    colour = colour << 8 | ColourByte(body.Value(r + offset[layout.colour[c]], t), t);
                }
            }
            data.vertexColour[base + i] = colour;
        }
    }
    return true;
}

// Any element record by record (lists have variable length).
bool ReadBinaryRecords(CBinaryBody& body, const PlyElement& e, const PlyLayout& layout, PlyData& data,
                       long long vertices)
{
    const bool isVertex = e.name == "vertex", isFace = e.name == "face";
    Record record(e.properties.size());
    for (long long i = 0; i < e.count; ++i) {
        for (size_t k = 0; k < e.properties.size(); ++k) {
            const PlyProperty& p = e.properties[k];
            record[k].clear();
            long long n = 1;
            if (p.isList) {
                const unsigned char* c = body.Take(SizeOf(p.countType));
                if (!c) {
                    data.error = "the file ends inside the " + e.name + " records";
                    return false;
                }
                // The count type may be signed, so a negative count is possible and refused. The
                // upper limit keeps the next Take to at most 65536 * 8 bytes.
                const double count = body.Value(c, p.countType);
                if (!(count >= 0 && count <= 65536)) {
                    data.error = "a list in the " + e.name + " records has an invalid count";
                    return false;
                }
                n = static_cast<long long>(count);
            }
            // An empty list takes nothing and leaves v null, so null means the end of the file
            // only if n is not 0. A "list uchar int" with three entries takes 1 byte, then 12.
            const unsigned char* v = n ? body.Take(static_cast<size_t>(n) * SizeOf(p.type)) : nullptr;
            if (n && !v) {
                data.error = "the file ends inside the " + e.name + " records";
                return false;
            }
            for (long long j = 0; j < n; ++j)
                record[k].push_back(body.Value(v + j * SizeOf(p.type), p.type));
        }
        // Records of other elements are walked through as well, as only their counts tell where
        // the next element begins.
        if ((isVertex || isFace) && !TakeRecord(data, record, e, layout, isVertex, vertices))
            return false;
    }
    return true;
}

// The file has to stand at the first byte after the header; ReadPLY seeks there.
bool ReadBinaryBody(CFile& file, const PlyHeader& header, PlyData& data, long long vertices)
{
    CBinaryBody body(file, header.format == PlyFormat::kBigEndian);
    for (const PlyElement& e : header.elements) {
        const PlyLayout layout = LayoutOf(e);
        const int size = e.FixedSize();
        // An element without properties takes no bytes, however many records it declares.
        if (e.properties.empty())
            continue;
        // A count the rest of the file cannot hold is refused before anything is sized or
        // looped over by it.
        if (static_cast<double>(e.count) * static_cast<double>(e.MinimumSize()) > static_cast<double>(body.BytesLeft())) {
            data.error = "the " + e.name + " count is larger than the file";
            return false;
        }
        if (e.name == "vertex" && size > 0) {
            if (!ReadBinaryVertices(body, e, layout, data))
                return false;
        } else if (!ReadBinaryRecords(body, e, layout, data, vertices)) {
            return false;
        }
    }
    return true;
}

// ---- Header ---------------------------------------------------------------------------------

bool ReadHeader(CQNLTextLineReader& lines, PlyHeader& header, std::string& error)
{
    std::string_view line;
    if (!lines.ReadLine(line) || CQNLTextLineReader::Lower(CQNLTextLineReader::Trim(line)) != "ply") {
        error = "the file does not start with \"ply\"";
        return false;
    }
    // The limit ends the search in a file that starts like a PLY file but never closes its header.
    for (int count = 0; count < 100000; ++count) {
        if (!lines.ReadLine(line)) {
            error = "the header has no \"end_header\"";
            return false;
        }
        // Lowering the line also lowers element and property names, which is why the lookups use
        // lower case only. Lines with other keywords, such as comments, match no branch and are
        // passed over.
        const std::string text = CQNLTextLineReader::Lower(CQNLTextLineReader::Trim(line));
        std::string_view rest = text;
        const std::string_view keyword = CQNLTextLineReader::NextWord(rest);
        if (text == "end_header")
            return true;
        if (keyword == "format") {
            const std::string_view kind = CQNLTextLineReader::NextWord(rest);
            if (kind == "ascii")
                header.format = PlyFormat::kAscii;
            else if (kind == "binary_little_endian")
                header.format = PlyFormat::kLittleEndian;
            else if (kind == "binary_big_endian")
                header.format = PlyFormat::kBigEndian;
            else {
                error = "unknown format \"" + std::string(kind) + "\"";
                return false;
            }
        } else if (keyword == "element") {
            PlyElement e;
            e.name = std::string(CQNLTextLineReader::NextWord(rest));
            if (!CQNLTextLineReader::ScanInt(rest, e.count) || e.count < 0) {
                error = "element \"" + e.name + "\" has no valid count";
                return false;
            }
            // Property lines belong to the element declared last, so they go to the back of this
            // list.
            header.elements.push_back(e);
        } else if (keyword == "property") {
            if (header.elements.empty()) {
                error = "a property comes before any element";
                return false;
            }
            PlyProperty p;
            std::string type(CQNLTextLineReader::NextWord(rest));
            if (type == "list") {
                p.isList = true;
                // "property list uchar int vertex_indices" gives countType kUInt8, then type
                // kInt32, then the name. A floating count type is refused.
                if (!ParseType(std::string(CQNLTextLineReader::NextWord(rest)), p.countType) ||
                    p.countType == PlyType::kFloat32 || p.countType == PlyType::kFloat64) {
                    error = "a list property has no valid count type";
                    return false;
                }
                type = std::string(CQNLTextLineReader::NextWord(rest));
            }
            if (!ParseType(type, p.type)) {
                error = "unknown property type \"" + type + "\"";
                return false;
            }
            p.name = std::string(CQNLTextLineReader::NextWord(rest));
            header.elements.back().properties.push_back(p);
        }
    }
    error = "the header does not end";
    return false;
}

// Checks what the mesh needs: vertices with x, y, z and faces with an index list, at least one
// of each.
const PlyElement* CheckElements(const PlyHeader& header, std::string& error)
{
    // The result points into header.elements, so the header must stay alive and unchanged while it
    // is used.
    const PlyElement* vertex = nullptr;
    const PlyElement* face = nullptr;
    for (const PlyElement& e : header.elements) {
        // A second "vertex" or "face" fails the first two tests, as its pointer is set, and falls
        // through to the error.
        if (e.name == "vertex" && !vertex)
            vertex = &e;
        else if (e.name == "face" && !face)
            face = &e;
        else if (e.name == "vertex" || e.name == "face") {
            error = "the element \"" + e.name + "\" is declared twice";
            return nullptr;
        }
    }
    if (!vertex || vertex->count < 1 || !face || face->count < 1) {
        error = "the file declares no vertices or no faces";
        return nullptr;
    }
    const PlyLayout v = LayoutOf(*vertex), f = LayoutOf(*face);
    if (v.position[0] < 0 || v.position[1] < 0 || v.position[2] < 0) {
        error = "the vertices have no x, y and z";
        return nullptr;
    }
    if (f.list < 0) {
        error = "the faces have no vertex index list";
        return nullptr;
    }
    // Keeps every index that AddFace accepts within an int.
    if (vertex->count > INT32_MAX / 2) {
        error = "the file declares more vertices than a mesh can hold";
        return nullptr;
    }
    return vertex;
}

} // namespace

int CQNLImportData::ReadPLY(std::string path, CObjTriMesh* mesh)
{
    m_LastError.clear();
    CFile file;
    if (!QnlImport::OpenForReading(m_pMonitor, file, path, "PLY", true)) {
        m_LastError = QnlImport::kCannotOpen;
        return -1;
    }
    QnlImport::CWaitCursor wait;
    QnlUI().SetStatusText("Loading data...", 0);
    PlyHeader header;
    PlyData data;
    CQNLTextLineReader lines(file, 65536);
    const PlyElement* vertex = nullptr;
    // CheckElements runs only after a complete header, and vertex is non-null whenever ok is true.
    bool ok = ReadHeader(lines, header, data.error) && (vertex = CheckElements(header, data.error)) != nullptr;
    if (ok) {
        // Room for what the file can hold at most (a vertex takes at least 4 bytes, a triangle of
        // a face at least 8), never more than the header promises.
        data.points.reserve(static_cast<size_t>(std::min<long long>(vertex->count, file.GetLength() / 4)));
        for (const PlyElement& e : header.elements)
            if (e.name == "face")
                data.triangles.reserve(static_cast<size_t>(std::min<long long>(e.count, file.GetLength() / 8)));
        if (header.format == PlyFormat::kAscii) {
            // The text body goes on with the same reader, which may already hold lines from beyond
            // the header.
            ok = ReadAsciiBody(lines, header, data, vertex->count);
        } else {
            // The text reader may have read past the header, so the file is set back to the byte
            // after the last line it handed out.
            ok = file.Seek(static_cast<int64_t>(lines.Consumed()), CFile::begin) &&
                 ReadBinaryBody(file, header, data, vertex->count);
        }
    }
    if (ok && data.triangles.empty()) {
        data.error = "the faces give no triangle";
        ok = false;
    }
    if (ok && !QnlImport::AllFinite(data.points)) {
        data.error = QnlImport::kNotNumbers;
        ok = false;
    }
    if (!ok) {
        m_LastError = data.error;
        return QnlImport::Failed(m_pMonitor, "PLY", path, data.error);
    }
    file.Close();

    // Colours: the vertex's own, else that of the first face using it, else the default.
    std::vector<int>& colour = data.vertexColour;
    // Runs after the whole body, so the order of vertices and faces in the file does not matter.
    // Once a vertex has a colour it is no longer negative, so the first face wins: a vertex shared
    // by a red and then a blue face becomes red.
    for (size_t t = 0; t < data.faceColour.size(); ++t)
        if (data.faceColour[t] >= 0)
            for (int v : data.triangles[t].v)
                if (colour[v] < 0)
                    colour[v] = data.faceColour[t];
    bool coloured = false;
    // Points still at -1 are left alone, and one coloured point is enough to set the flag.
    for (size_t i = 0; i < data.points.size(); ++i)
        if (colour[i] >= 0) {
            data.points[i].colour = colour[i];
            coloured = true;
        }
    QnlImport::FinishMesh(mesh, data.points, data.triangles, coloured, false, false);
    return 0;
}
