// Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/ (the folder is
// the first argument): small files made with the program's own writers where it has one (STL,
// object records, order entries and index) and built byte by byte in the test fixtures' way
// where it only reads the format. Run once when a format changes; the files are checked in.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSphere.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/CQNLObjectFactory.h"
#include "platform/CFile.h"
#include "platform/CQNLProfile.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "tests/ct/CtTestFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/objects/io/WorkspaceBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

fs::path g_Root;

void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = g_Root / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void PutText(const std::string& target, const std::string& name, const std::string& text, int selector = -1)
{
    Bytes bytes;
    if (selector >= 0)
        bytes.push_back(static_cast<unsigned char>(selector));
    bytes.insert(bytes.end(), text.begin(), text.end());
    Put(target, name, bytes);
}

Bytes WithSelector(int selector, const Bytes& rest)
{
    Bytes bytes{static_cast<unsigned char>(selector)};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// A small fan of triangles around a centre with coloured corners and states.
std::unique_ptr<CObjTriMesh> Fan(int corners)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    CQNLPt centre;
    centre.colour = 0x204060;
    mesh->AddPoint(centre);
    for (int i = 0; i < corners; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i % 3) - 1.0f;
        p.y = static_cast<float>(i / 3) - 0.5f;
        p.z = 0.25f * static_cast<float>(i);
        p.state = i;
        p.colour = 0x102030 * (i + 1);
        mesh->AddPoint(p);
    }
    for (int i = 1; i < corners; ++i) {
        CQNLMeshTri t;
        t.v[0] = 0, t.v[1] = i, t.v[2] = i + 1;
        mesh->AddTriangle(t);
    }
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return mesh;
}

std::unique_ptr<CObjPtCloud> Cloud(int n)
{
    auto cloud = std::make_unique<CObjPtCloud>();
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i);
        p.y = static_cast<float>(i * i) * 0.5f;
        p.nz = 1.0f;
        p.state = i;
        cloud->AddPoint(p);
    }
    cloud->CalcBoundingBox();
    return cloud;
}

Bytes RecordOf(CQNLObject& object)
{
    CMemFile file;
    object.Write(file);
    return file.GetBytes();
}

void MeshFiles()
{
    // Binary STL from the exporter; ASCII STL, PLY and OBJ as their writers would put them.
    const std::unique_ptr<CObjTriMesh> mesh = Fan(5);
    const fs::path stl = g_Root / "fan.stl";
    CQNLExportData().WriteBinarySTL(stl.string(), mesh.get());
    std::ifstream in(stl, std::ios::binary);
    Put("stl", "binary.stl", Bytes(std::istreambuf_iterator<char>(in), {}));
    fs::remove(stl);
    PutText("stl", "ascii.stl",
            "solid fan\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
            "  endloop\n endfacet\n facet normal 0 0 1\n  outer loop\n   vertex 1 0 0\n   vertex 1 1 0\n"
            "   vertex 0 1 0\n  endloop\n endfacet\nendsolid fan\n");

    const std::string plyHeader = "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                                  "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                                  "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
    PutText("ply", "ascii.ply",
            "ply\nformat ascii 1.0\ncomment seed\n" + plyHeader +
                "0 0 0 255 0 0\n1 0 0 0 255 0\n1 1 0 0 0 255\n0 1 0 9 9 9\n3 0 1 2\n4 0 2 3 1\n");
    for (const bool big : {false, true}) {
        std::string body;
        auto put = [&body, big](const void* p, size_t n) {
            std::string b(static_cast<const char*>(p), n);
            if (big)
                b.assign(b.rbegin(), b.rend());
            body += b;
        };
        const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& v : xy) {
            const float z = 0;
            put(&v[0], 4), put(&v[1], 4), put(&z, 4);
            const unsigned char rgb[3] = {200, 100, 50};
            body.append(reinterpret_cast<const char*>(rgb), 3);
        }
        for (const int32_t f : {0, 1, 2, 0, 2, 3}) {
            if (f == 0)
                body += char(3);
            put(&f, 4);
        }
        PutText("ply", big ? "big.ply" : "little.ply",
                std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") + " 1.0\n" +
                    "element pad 2\nproperty short a\n" + plyHeader + std::string(4, '\0') + body);
    }
    PutText("obj", "plain.obj", "# seed\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nf 1 2 3\nf 1/1 3/1 4/1\n");
    PutText("obj", "colours.obj",
            "# intcolors\nv 0 0 0 255 0 0\nv 1 0 0 0 255 0\nv 0 1 0 0 0 255\nv 1 1 1 1 2 3\nf 1//1 2//1 3//1 4//1\n");
}

void PointFiles()
{
    PutText("points", "points.txt", "0 0 0\n1.5 -2 3e1\n\n4 5 6 7 8\n", 0);
    PutText("points", "grid.txt", "3 2\n0 1\n2 0\n1.5 2.5\n", 1);
    PutText("points", "grid-transform.txt", "1 2 3 0.1 0.2 0.3\n2 2\n1 0 0 1\n", 1);
    PutText("points", "grid-trailing.txt", "2 2\n1 2 3 4\n1 0 0 0 1 0 0 0 1 5 6 7\n", 1);
}

void ObjectRecords()
{
    // The first byte picks the kind as the target does: 0 point list, 1 its oldest layout,
    // 2 mesh, 3 and 4 the older mesh layouts, then one byte per other type.
    const std::unique_ptr<CObjTriMesh> mesh = Fan(4);
    const std::unique_ptr<CObjPtCloud> cloud = Cloud(3);
    Put("object_record", "ptcloud", WithSelector(0, RecordOf(*cloud)));
    const std::string cloudOld = wsbytes::PointListOld(2).s;
    Put("object_record", "ptcloud-old", WithSelector(1, Bytes(cloudOld.begin(), cloudOld.end())));
    Put("object_record", "mesh", WithSelector(2, RecordOf(*mesh)));
    const std::string v17 = wsbytes::MeshRecord("v17").s, old = wsbytes::MeshRecord("old").s;
    Put("object_record", "mesh-v17", WithSelector(3, Bytes(v17.begin(), v17.end())));
    Put("object_record", "mesh-old", WithSelector(4, Bytes(old.begin(), old.end())));
    const int others[] = {CQNLObject::kCylinder,    CQNLObject::kPlane,   CQNLObject::kLine,
                          CQNLObject::kSplineCurve, CQNLObject::kSphere,  CQNLObject::kCircle,
                          CQNLObject::kEllipse,     CQNLObject::kBSplineSurface, CQNLObject::kCone,
                          CQNLObject::kBox,         CQNLObject::kQuadric, CQNLObject::kTriangCloud,
                          CQNLObject::kPointCloud};
    for (size_t k = 0; k < sizeof(others) / sizeof(others[0]); ++k) {
        const std::unique_ptr<CQNLObject> object(CreateObjectOfType(others[k]));
        Put("object_record", "type-" + std::to_string(others[k]), WithSelector(static_cast<int>(5 + k), RecordOf(*object)));
    }
}

void Workspaces()
{
    using namespace wsbytes;
    const std::unique_ptr<CObjTriMesh> mesh = Fan(3);
    const std::string meshRecord = [&] {
        const Bytes r = RecordOf(*mesh);
        return std::string(r.begin(), r.end());
    }();
    CObjSphere sphere(0);
    sphere.SetRadius(2.5f);
    sphere.SetCenterPoint(1, 2, 3);
    const Bytes sphereBytes = RecordOf(sphere);
    Common c;
    // Version 18: a mesh and a sphere with stored ids.
    wsbytes::Bytes v18 = FileStart(18, false, 2);
    v18.i32(CQNLObject::kTriMesh);
    v18 += HeaderUpTo(3, c);
    v18 += HeaderV17Tail(4, {1, 2}, "ab", true, nullptr, true, 1);
    v18.s += meshRecord;
    v18.i32(CQNLObject::kSphere);
    v18 += HeaderUpTo(3, c);
    v18 += HeaderV17Tail(9, {}, "", false, nullptr, true, 0);
    v18.raw(sphereBytes.data(), sphereBytes.size());
    // Version 9: a point list with its has-normals byte; an older file with the oldest mesh.
    wsbytes::Bytes v9 = FileStart(9, false, 1);
    v9.i32(CQNLObject::kPtCloud);
    v9 += HeaderUpTo(9, c);
    v9 += PointList(2);
    v9.u8(1);
    wsbytes::Bytes qws = FileStart(0, true, 1);
    qws.i32(CQNLObject::kTriMesh);
    qws += HeaderUpTo(0, c);
    qws += MeshRecord("old");
    for (const auto& [name, bytes, legacy] :
         {std::tuple{"v18.qnw", v18.s, false}, std::tuple{"v9.qnw", v9.s, false}, std::tuple{"old.qws", qws.s, true}})
        PutText("workspace", name, bytes, legacy ? 1 : 0);
}

// Two pictures of a CT series in one input: the kind byte, the first picture's length (two
// bytes), both pictures.
void SeriesOf(const std::string& name, int kind, const Bytes& first, const Bytes& second)
{
    Bytes bytes{static_cast<unsigned char>(kind), static_cast<unsigned char>(first.size() & 0xFF),
                static_cast<unsigned char>(first.size() >> 8)};
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.end());
    Put("ctseries", name, bytes);
}

void Pictures()
{
    const auto grey = [](int x, int r) { return static_cast<unsigned char>(16 * x + r); };
    Put("tiff", "grey.tif", ct_test::MakeGreyTiff(6, 4, grey));
    const auto colour = [](int x, int y) { return static_cast<uint32_t>(0x102030 * (x + 1) + y); };
    Put("bmp", "rgb24.bmp", ct_test::MakeBmp(5, 3, 24, colour));
    Put("bmp", "grey8-topdown.bmp", ct_test::MakeBmp(4, 2, 8, colour, true));
    SeriesOf("bitmaps", 0, ct_test::MakeBmp(3, 2, 24, colour), ct_test::MakeBmp(3, 2, 8, colour));
    SeriesOf("tiffs", 1, ct_test::MakeGreyTiff(3, 2, grey), ct_test::MakeGreyTiff(3, 2, grey));
}

void OrderFiles()
{
    OrderRecord order;
    order.m_JobId = "00042";
    order.m_Patient = "Seed";
    order.m_ArchiveFileName = "1700000000.zvc";
    order.m_Dentist = "Dr. Who";
    order.m_nState = 2;
    Bytes entry;
    CCastIO::BuildInfoRecord(entry, order, 3); // the order seed of fuzz_archive holds three objects
    Put("order_entry", "info", WithSelector(0, entry));
    CCastIO::BuildInfo2Record(entry, order.m_Dentist, "a comment");
    Put("order_entry", "info2", WithSelector(1, entry));
    // Object entries of the newest layout (selector 4): a mesh with a reduced copy, a point
    // list, a sphere.
    std::unique_ptr<CObjTriMesh> mesh = Fan(4);
    mesh->SetReducedMesh(Fan(2).release());
    mesh->m_bVertexColors = true;
    const std::unique_ptr<CObjPtCloud> cloud = Cloud(2);
    CObjSphere sphere(0);
    sphere.SetRadius(1.5f);
    int k = 0;
    for (CQNLObject* object : {static_cast<CQNLObject*>(mesh.get()), static_cast<CQNLObject*>(cloud.get()),
                               static_cast<CQNLObject*>(&sphere)}) {
        object->SetName("Obj" + std::to_string(k));
        object->SetGroupName("Grp");
        CCastIO::BuildObjectEntry(entry, object);
        Put("order_entry", "object37-" + std::to_string(k++), WithSelector(4, entry));
    }

    Bytes index{0x65, 0x07, 0, 0}; // the current format's marker 1893
    CCastIO::BuildIndexRecord(entry, order);
    index.insert(index.end(), entry.begin(), entry.end());
    order.m_Patient = "Second";
    CCastIO::BuildIndexRecord(entry, order);
    index.insert(index.end(), entry.begin(), entry.end());
    Put("order_index", "index.tlb", WithSelector(0, index));
}

template <class T> void Append(Bytes& bytes, T value)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

void VeltFiles()
{
    // ".3d": the identity pose moved by (1, 2, 3), a 2 x 2 grid of 4 floats a pixel, one pixel
    // empty; ".3dv": the 4 x 3 grid of the target's options, with and without confidence.
    Bytes scan;
    for (int k = 0; k < 9; ++k)
        Append(scan, k % 4 == 0 ? 1.0 : 0.0);
    for (const double v : {1.0, 2.0, 3.0, 0.0, 0.0, 0.0})
        Append(scan, v);
    for (const int32_t v : {2, 2, 4})
        Append(scan, v);
    for (int pixel = 0; pixel < 4; ++pixel)
        for (const float v : {0.5f * pixel, 1.0f, pixel == 2 ? 0.0f : 10.0f + pixel, 0.9f})
            Append(scan, v);
    Put("velt_scan", "grid.3d", WithSelector(0, scan));
    std::string text;
    for (int pixel = 0; pixel < 12; ++pixel)
        text += pixel % 5 == 0 ? "0 0 0 1,\n" : pixel % 2 ? "1.5 -2 7.25 0.8,\n" : "3 4 5\n";
    PutText("velt_scan", "grid.3dv", text, 1);
}

void TransformFiles()
{
    // "*.bin": a turn about z, column by column, and a translation.
    Bytes bin;
    for (const float v : {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 4.0f, 5.0f, 6.0f})
        Append(bin, v);
    Put("transform", "turn.bin", WithSelector(0, bin));
    // ".RxT": the offset, a line the reader skips, then the matrix column by column.
    PutText("transform", "turn.RxT", "1 2 3\nskipped\n0 1 0\n-1 0 0\n0 0 1\n", 1);
    // ".dat": grids of two layouts with a transform line, and one without.
    PutText("transform", "grid.dat", "2  3\n1 2 3\n4 5 6\n1 0 0 0 0 1 0 -1 0 7 8 9\n", 2);
    PutText("transform", "column.dat", "2  2\r\n1\r\n2\r\n3\r\n4\r\n0 1 0 -1 0 0 0 0 1 1 2 3\r\n", 2);
    PutText("transform", "bare.dat", "1  2\n5 6\n", 2);
}

void PointAndPatchFiles()
{
    const std::unique_ptr<CObjPtCloud> cloud = Cloud(3);
    const fs::path psc = g_Root / "cloud.psc";
    CPlenk_MainOOC::WritePsc(psc, cloud.get());
    std::ifstream in(psc, std::ios::binary);
    Put("psc", "cloud.psc", Bytes(std::istreambuf_iterator<char>(in), {}));
    in.close();
    fs::remove(psc);
    // A patch of stage 3 for the target's host: one triangle on the host's first border edge
    // (edge 0 of triangle 0, from point 0 to point 1) and a point below it.
    CObjTriMesh patch;
    const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -0.5f, 0}};
    for (int k = 0; k < 3; ++k) {
        CQNLPt p;
        p.x = corners[k][0], p.y = corners[k][1], p.z = corners[k][2];
        p.nz = 1.0f;
        p.state = k == 0 ? 0 : -1;
        patch.AddPoint(p);
    }
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 2, t.v[2] = 1;
    patch.AddTriangle(t);
    Bytes bytes;
    Append(bytes, int32_t(3));
    const Bytes record = RecordOf(patch);
    bytes.insert(bytes.end(), record.begin(), record.end());
    Put("patch", "triangle.pat", bytes);
}

} // namespace

// The settings file as a first start writes it at exit, and one edited by hand: colours in
// hexadecimal, numbers cut short, out of range or in other notations, blanks, an escape, a
// section that comes twice.
void SettingsFiles()
{
    const fs::path file = fs::temp_directory_path() / "make-fuzz-seeds-Casting.ini";
    fs::remove(file);
    SetQnlProfilePath(file);
    CQNLApp* app = QnlGetApp();
    app->ReadSettings();
    app->LoadConstructionDefaults();
    app->WriteSettings();
    app->SaveConstructionDefaults();
    std::ifstream in(file, std::ios::binary);
    PutText("settings", "written.ini", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    PutText("settings", "edited.ini",
            "[CASTCONST]\nDefColRA=0xDFCDD6\nDefColClasp = 0X4b53fe \nCompareRA=5.9\nDefClaspDiameter=0x1p3\n"
            "DefClaspHeight=1e2\nStoreDimensions=99999999999\nDefColFL=\nDefFinRad=2,5\n[Settings]\n"
            "DefaultPtSize=50abc\nReflection=nan\nAlignFactor=-0.5\nDataPath=C:\\\\scans\\n\n[castconst]\n"
            "CompareFL=-25\nDefColOR=-0x32\n");
    fs::remove(file);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    QnlFuzz::Setup();
    g_Root = argv[1];
    fs::create_directories(g_Root);
    MeshFiles();
    PointFiles();
    ObjectRecords();
    Workspaces();
    Pictures();
    OrderFiles();
    VeltFiles();
    TransformFiles();
    PointAndPatchFiles();
    SettingsFiles();
    return 0;
}
