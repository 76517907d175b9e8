// The min/max fits of a scan's vertices whatever order they are stored in: Minmax Cone on every
// shared scan in its own vertex order, in three shuffles and reversed, and on the scan's twin in
// another format, gives one cone within rounding, and fits (the cone failed with
// "evCalculationFailed" on some orders of a scan and fitted others: its start took 30 points by
// their index, and a start half angle clamped to its limit as a float lay below the limit every
// step is checked against, so that no step was taken). The other min/max shapes take the same
// engine and are held to the same on one scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fitting/minmax/CCalcMinMaxCircle.h"
#include "fitting/minmax/CCalcMinMaxCone.h"
#include "fitting/minmax/CCalcMinMaxCylinder.h"
#include "fitting/minmax/CCalcMinMaxLine3D.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "fitting/minmax/CCalcMinMaxSphere.h"
#include "objects/io/CQNLImportData.h"
#include "tests/fitting/MinMaxFixtures.h"
#include "tests/support/SharedScans.h"

namespace {

// The vertices of a shared mesh file (path in the shared folder) as a point list with their
// normals; false when it cannot be read.
bool ReadVertices(const std::string& file, CObjPtCloud& cloud)
{
    CObjTriMesh mesh;
    CQNLImportData reader(1);
    const std::string path = SharedDataPath(file);
    const int rc = file.ends_with(".ply")   ? reader.ReadPLY(path, &mesh)
                   : file.ends_with(".obj") ? reader.ReadOBJ(path, &mesh)
                                            : reader.ReadSTL(path, &mesh);
    if (rc != 0 || mesh.GetNumPoints() == 0)
        return false;
    cloud.m_Points = mesh.m_Points;
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    return true;
}

// The points' positions, sorted.
std::vector<std::array<float, 3>> Positions(const CObjPtCloud& cloud)
{
    std::vector<std::array<float, 3>> positions;
    for (const CQNLPt& p : cloud.m_Points)
        positions.push_back({p.x, p.y, p.z});
    std::sort(positions.begin(), positions.end());
    return positions;
}

// The orders tried: as stored, reversed and three shuffles.
std::vector<CObjPtCloud> Orders(const CObjPtCloud& cloud)
{
    std::vector<CObjPtCloud> orders(5, cloud);
    std::reverse(orders[1].m_Points.begin(), orders[1].m_Points.end());
    for (unsigned seed = 2; seed < 5; ++seed) {
        std::mt19937 random(seed);
        std::shuffle(orders[seed].m_Points.begin(), orders[seed].m_Points.end(), random);
    }
    return orders;
}

// One fit's answer: its status and every value it gives back.
struct Answer {
    int status = 0;
    std::vector<float> values;
};

template <class Fit>
Answer FitOnce(CObjPtCloud& cloud, int type = 0)
{
    minmax::FitRun run;
    Fit fit;
    Answer a;
    a.status = run.Fit(fit, cloud, type);
    a.values.assign(run.position, run.position + 3);
    a.values.insert(a.values.end(), run.position2, run.position2 + 3);
    a.values.insert(a.values.end(), run.direction1, run.direction1 + 3);
    a.values.insert(a.values.end(), run.direction2, run.direction2 + 3);
    a.values.insert(a.values.end(), {run.radius, run.halfAngle, run.extra, static_cast<float>(run.output.m_dRange)});
    return a;
}

// Two answers agree: the same status and values equal within rounding of their size.
void ExpectSameAnswer(const Answer& a, const Answer& b, const std::string& what)
{
    ASSERT_EQ(a.status, b.status) << what;
    for (size_t k = 0; k < a.values.size(); ++k)
        EXPECT_NEAR(a.values[k], b.values[k], 1e-5f * (1.0f + std::fabs(a.values[k]))) << what << ", value " << k;
}

// A shared scan and, where the folder holds it, its twin in another format holding the same
// points in another order.
struct ScanFile {
    const char* file;
    const char* twin;
};

void PrintTo(const ScanFile& scan, std::ostream* out)
{
    *out << scan.file;
}

class MinMaxConeVertexOrder : public ::testing::TestWithParam<ScanFile> {};

} // namespace

TEST_P(MinMaxConeVertexOrder, TheConeIsTheSameWhateverTheVertexOrder)
{
    const ScanFile scan = GetParam();
    CObjPtCloud cloud;
    QNL_LOAD_SHARED_SCANS(ReadVertices(scan.file, cloud), scan.file);
    std::vector<CObjPtCloud> orders = Orders(cloud);
    const Answer first = FitOnce<CCalcMinMaxCone>(orders[0]);
    EXPECT_EQ(first.status, 0) << "a cone is fitted to the scan";
    for (size_t k = 1; k < orders.size(); ++k)
        ExpectSameAnswer(first, FitOnce<CCalcMinMaxCone>(orders[k]), k == 1 ? "reversed" : "shuffle " + std::to_string(k - 1));
    if (scan.twin && AbsentSharedFile({scan.twin}).empty()) {
        CObjPtCloud twin;
        ASSERT_TRUE(ReadVertices(scan.twin, twin)) << scan.twin;
        ASSERT_EQ(Positions(twin), Positions(cloud)) << "the twin holds the same points";
        ExpectSameAnswer(first, FitOnce<CCalcMinMaxCone>(twin), std::string("the twin ") + scan.twin);
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, MinMaxConeVertexOrder,
                         ::testing::Values(ScanFile{"dental/upper_gap_16k.ply", "dental/upper_gap_16k_ascii.stl"},
                                           ScanFile{"dental/upper_16k_b.ply", nullptr},
                                           ScanFile{"dental/lower_full_16k.ply", "dental/lower_full_16k.stl"},
                                           ScanFile{"dental/upper_ios_100k.ply", "dental/upper_ios_100k.stl"},
                                           ScanFile{"dental/arch_12k.obj", nullptr},
                                           ScanFile{"general/bunny_lowres.ply", nullptr},
                                           ScanFile{"general/Spider_binary.stl", nullptr}),
                         [](const ::testing::TestParamInfo<ScanFile>& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (c == '.' || c == '/')
                                     c = '_';
                             return name;
                         });

// The other shapes on the scan of a lower arch, in its order and in two other orders.
TEST(MinMaxVertexOrder, EveryShapeIsTheSameWhateverTheVertexOrder)
{
    CObjPtCloud cloud;
    QNL_LOAD_SHARED_SCANS(ReadVertices("dental/lower_full_16k.ply", cloud), "dental/lower_full_16k.ply");
    std::vector<CObjPtCloud> orders = Orders(cloud);
    struct Shape {
        const char* name;
        Answer (*fit)(CObjPtCloud&, int);
    };
    const Shape shapes[] = {{"Minmax Plane", &FitOnce<CCalcMinMaxPlane>},
                            {"Minmax Sphere", &FitOnce<CCalcMinMaxSphere>},
                            {"Minmax Circle", &FitOnce<CCalcMinMaxCircle>},
                            {"Minmax Cylinder", &FitOnce<CCalcMinMaxCylinder>},
                            {"Minmax 3D Line", &FitOnce<CCalcMinMaxLine3D>}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Answer first = shape.fit(orders[0], 0);
        for (size_t k : {size_t{1}, size_t{2}})
            ExpectSameAnswer(first, shape.fit(orders[k], 0), k == 1 ? "reversed" : "shuffled");
    }
}
