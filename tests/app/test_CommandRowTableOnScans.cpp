// The built rows of the reconstruction, fitting, registration, CT, coping and scan-module
// commands run through the dispatcher on every real scan of both jaws, in each file format: the
// document holds the scan, a copy of it, a short line and two point lists of its vertices; each
// row starts on the object of its first offered kind, every later selection takes the first
// object offered, every parameter dialog is answered with OK and the "Keep old data" box on or
// off. Where a dialog shows the box, with it on no object goes away and with it off a result
// takes the place of the object the command started on; and Undo brings the document back to
// the objects it held, as they were.
//
// Each run ends in one outcome: a result (the document changed), a message (a message box and
// nothing changed), a tool waiting for the user, or nothing. The sweep judges a run by what the
// scan holds, never by the file's name:
// - the general rule holds on every scan: a row the user can reach with the selection never ends
//   in nothing and silence, never leaves an undo step whose result equals its input (or a step
//   that holds no change), never adds an empty point list or mesh as its result nor empties an
//   object in place; an added result that is an object the document held (kept or replaced)
//   again by its geometry, within the rounding a command leaves (CQNLToolboxCommand::
//   kUnchangedWithin, in any order), equals it, and an object changed in place within that
//   rounding is unchanged; and no run takes more memory than kMemoryBound (PlantedRowFaults
//   plants such faults in a row and sees the rule fail);
// - each row states the outcomes that are sound on any scan (kRules; a result where it names
//   none), with the reason;
// - where a row has more than one sound outcome, its exact outcome on each shared scan is pinned
//   by the scan's content (a hash of the file's bytes, kPins), so that on the shared scans a row
//   whose outcome changes without a reason fails, and any other file put under the same name is
//   judged by the rule and the row's sound outcomes alone.
// QNL_SHARED_DATA in the environment runs the sweep on another folder holding the same names.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandTable.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "core/model/QnlFnv1a.h"
#include "platform/QnlModelessDialogs.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/SectionContours.h"
#include "tests/support/VeltScanFiles.h"

namespace {

// The ids of the four groups of rows, in id order.
const int kIds[] = {
    32837, 32838, 32839, 32857, 32859, 32861, 32866, 32867, 32872, 32878, 32879, 32880, 32885, 32886, 32895, 32897,
    32899, 32919, 32924, 32935, 32959, 32960, 32961, 32962, 32964, 32968, 32969, 32973, 32982, 32983, 32984, 32989,
    33074, 33081, 33101, 33103, 33105, 33106, 33118, 33119, 33126, 33127, 33132, 33142, 33145, 33146, 33147, 33148,
    33150, 33151, 33152, 33153, 33154, 33155, 33156, 33162, 33164, 33165, 33166, 33168, 33169, 33172, 33174, 33175,
    33176, 33177, 33178, 33179, 33180, 33188, 33189, 33190, 33196, 33197, 33198, 33199, 33200, 33201, 33202, 33204,
    33207, 33208, 33209, 33213, 33223, 33227, 33230, 33233, 33234, 33235, 33236, 33237, 33238, 33242, 33243, 33244,
    33264, 33265, 33266, 33267, 33270, 33276, 33287, 33295, 33314, 33321, 33323, 33337, 33340, 33341, 33344, 33351,
    33355, 33358, 33363, 33364, 33365, 33366, 33371, 33375, 33376, 33377, 33378, 33382, 33385, 33386, 33387, 33388,
    33389, 33390, 33396, 33398, 33402, 33403, 33409, 33410, 33412, 33417, 33419, 33420, 33421, 33425, 33428, 33429,
    33430, 33444, 33457, 33460, 33461, 33468, 33470, 33472, 33473, 33502, 33505, 33509, 33512, 33514, 33519, 33520,
    33521, 33526, 33527, 33531, 33535, 33536, 33559, 33560, 33561, 33562, 33563, 33564, 33566, 33568, 33577, 33591,
    33604,
};

// The two scans every row has always run on, with the "Keep old data" box both ways; on the
// other scans the box is left on (what the box does does not depend on the scan).
const char* const kBoxScans[] = {"upper_ios_100k.stl", "lower_full_16k.stl"};
const char* const kOtherScans[] = {"upper_ios_100k.ply", "upper_gap_16k.ply", "upper_gap_16k_ascii.stl",
                                   "upper_16k_b.ply", "lower_full_16k.ply", "arch_12k.obj"};

enum class EOutcome { kResult, kMessage, kWaits, kNothing };

const char* OutcomeName(EOutcome outcome)
{
    switch (outcome) {
    case EOutcome::kResult:
        return "result";
    case EOutcome::kMessage:
        return "message";
    case EOutcome::kWaits:
        return "waits";
    case EOutcome::kNothing:
        return "nothing";
    }
    return "?";
}

// What a row may do on any scan besides a result, and why.
struct RowRule {
    int id;
    std::vector<EOutcome> sound;
    const char* reason;
};

// The exact outcome of a row on a shared scan, the scan named by the hash of its file's bytes.
struct Pin {
    int id;
    std::vector<uint64_t> scans;
    EOutcome outcome;
};

// The shared scans by content (the 64-bit FNV-1a of the file's bytes).
constexpr uint64_t kUpperIos100kStl = 0x840894ef3344f5ddull; // upper_ios_100k.stl
constexpr uint64_t kLowerFull16kStl = 0xe5fd5592858e2b57ull; // lower_full_16k.stl
constexpr uint64_t kUpperIos100kPly = 0xfeebf3e9765d47d1ull; // upper_ios_100k.ply
constexpr uint64_t kUpperGap16kPly = 0xf73c6172eef8c859ull; // upper_gap_16k.ply
constexpr uint64_t kUpperGap16kAsciiStl = 0x790a8500aca5f77eull; // upper_gap_16k_ascii.stl
constexpr uint64_t kUpper16kBPly = 0x77fe4f2930ccb7e9ull; // upper_16k_b.ply
constexpr uint64_t kLowerFull16kPly = 0xb682aed291c62e01ull; // lower_full_16k.ply
constexpr uint64_t kArch12kObj = 0xd7f7cada59846586ull; // arch_12k.obj

// The reasons several rows share.
constexpr const char* kCt = "works on CT image stacks and volumes; a scan holds none, so the row passes over it";
constexpr const char* kTool = "opens its tool (a dialog or viewer), which waits for the user";
constexpr const char* kPointRefs =
    "its fit takes point-reference clouds (points chosen on an object); a plain point list is passed over or fails";
constexpr const char* kStump =
    "finds the preparation line of one stump; on a whole jaw it finds none (its message, or nothing to add) or, on a "
    "detection, opens the stump viewer for the user";
constexpr const char* kStumpViewer =
    "shows the stump viewer on the preparation line of one stump; a whole jaw that cannot be sliced or tracked as a "
    "stump is told, else the viewer opens for the user";
constexpr const char* kInlay = "finds the preparation line of an inlay cavity; a whole jaw holds none";
constexpr const char* kScanViews =
    "works on the scan module's views (the point lists of one scanner session); imported copies of a jaw are none";
constexpr const char* kCoping =
    "works on the copings, elements and connectors the coping rows make; a scan and its copy are none of them";
constexpr const char* kCopingArea =
    "finds the reduction area of a prepared tooth (or offsets the pontic of a coping); a whole jaw is neither, and "
    "the row refuses it";
constexpr const char* kThreeElements =
    "builds a connector between a pre and a post element, each a mesh other than those chosen before; the sweep's "
    "document holds two meshes, so the third stage has nothing to offer, which the row says";
constexpr const char* kConnector = "works on a connector mesh made by the connector rows (its meridians); a scan is none";
constexpr const char* kJawAlign =
    "works on the jaw-alignment module's part and buccal scans with their feature points; a jaw and its copy are none";
constexpr const char* kInlayAxis =
    "needs the flat floor of an inlay cavity: a planar region of 100 or more points, turned less than 30 degrees from "
    "z, 1 mm or more below the top, grown from a probe in the middle of the box; of the jaws only the lower one has "
    "such a region there";
constexpr const char* kLines =
    "finds straight rows of points (scanned lines, edges); a jaw's vertex list has none but where a file's vertex "
    "order happens to line some up";
constexpr const char* kStump33461 =
    "closes the stump into a cap with a cone root grown along -z from its border, drills its pin hole along z and cuts "
    "a socket for the root into the jaw; the 4 mm disc cut out of a jaw is no die scan standing on z: the root runs "
    "through the disc where the disc lies below its own border, so every disc's cap intersects itself (179 to 2,199 "
    "crossings), and on four scans the Boolean difference of cap and bore fails on it, which fails the stump rather "
    "than leaving a cap without the hole it was asked for; on upper_gap_16k_ascii.stl and arch_12k.obj the disc lies "
    "at the jaw's edge and rays from the root's rim miss the jaw (20 and 36 of 100), so no opening is cut";
constexpr const char* k32878 =
    "fits a smoothing spline through the points in list order; a jaw's vertices in file order jump across the jaw, "
    "no smooth curve follows them within the tolerance, and the weight search drives the weight towards 0: on these "
    "two lists it reaches 0 in single precision, where the system is singular, and the failed fit says so";

const std::vector<RowRule> kRules = {
    {32859, {EOutcome::kNothing}, kPointRefs},
    {32861, {EOutcome::kNothing}, kPointRefs},
    {32867, {EOutcome::kResult, EOutcome::kMessage}, "fits an ellipse to the list; where its points lie on no ellipse (a surface other than a jaw) the fit fails and says so"},
    {32872, {EOutcome::kMessage}, kPointRefs},
    {32878, {EOutcome::kResult, EOutcome::kMessage}, k32878},
    {32879, {EOutcome::kNothing}, kCt},
    {32880, {EOutcome::kNothing}, kCt},
    {32886, {EOutcome::kNothing}, "meshes indexed point clouds (point references with normals); a point list or mesh is passed over"},
    {32895, {EOutcome::kNothing}, kPointRefs},
    {32897, {EOutcome::kNothing}, kPointRefs},
    {32919, {EOutcome::kWaits}, kTool},
    {32924, {EOutcome::kResult, EOutcome::kMessage}, "fits a cone to the list; where no cone fits its points the fit fails and says so"},
    {32935, {EOutcome::kMessage}, "meshes the slices of one stump scanned slice by slice, an indexed point cloud; a jaw mesh is none, which the row says"},
    {32959, {EOutcome::kNothing}, "shows the curvature plot of the object in a window of its own and changes no object"},
    {32960, {EOutcome::kMessage}, kPointRefs},
    {32962, {EOutcome::kResult, EOutcome::kMessage}, "finds the cylinders of a cloud; where it finds none it says so"},
    {32961, {EOutcome::kMessage}, kPointRefs},
    {32964, {EOutcome::kWaits}, kTool},
    {32969, {EOutcome::kMessage}, kPointRefs},
    {32973, {EOutcome::kMessage}, "a quadric fit of a point list always reports failure, so every point list gets its error text"},
    {32982, {EOutcome::kNothing}, kCt},
    {32983, {EOutcome::kNothing}, kCt},
    {32984, {EOutcome::kNothing}, kCt},
    {32989, {EOutcome::kWaits}, kTool},
    {33074, {EOutcome::kNothing}, "needs two meshes in its first selection; the sweep selects one"},
    {33101, {EOutcome::kWaits}, kTool},
    {33103, {EOutcome::kWaits}, kTool},
    {33105, {EOutcome::kMessage}, "meshes point lists that carry a pixel array (a range image); vertices read from a mesh file have none"},
    {33106, {EOutcome::kMessage}, "preprocesses point lists that carry a pixel array; vertices read from a mesh file have none"},
    {33118, {EOutcome::kWaits}, kTool},
    {33119, {EOutcome::kWaits}, kTool},
    {33127, {EOutcome::kMessage, EOutcome::kWaits}, kStumpViewer},
    {33132, {EOutcome::kMessage, EOutcome::kWaits}, kInlay},
    {33142, {EOutcome::kMessage, EOutcome::kWaits}, kStumpViewer},
    {33146, {EOutcome::kMessage}, kScanViews},
    {33148, {EOutcome::kWaits}, kTool},
    {33150, {EOutcome::kMessage}, kScanViews},
    {33152, {EOutcome::kResult, EOutcome::kMessage}, "adds the border of each hole of a mesh; a closed mesh has none, which the row says"},
    {33153, {EOutcome::kMessage, EOutcome::kResult}, kScanViews},
    {33154, {EOutcome::kMessage}, "matches two or more scans of the module; one selected scan has nothing to be matched with, which the row says"},
    {33155, {EOutcome::kWaits}, kTool},
    {33165, {EOutcome::kMessage}, kScanViews},
    {33166, {EOutcome::kMessage}, kScanViews},
    {33169, {EOutcome::kResult, EOutcome::kMessage}, "clips a mesh at the scanner table, the plane z = CylBottom (0 in a fresh profile); a jaw lying wholly above it has nothing to clip, which the row says"},
    {33172, {EOutcome::kNothing}, kCt},
    {33174, {EOutcome::kWaits}, kTool},
    {33175, {EOutcome::kMessage}, kScanViews},
    {33177, {EOutcome::kMessage}, kScanViews},
    {33178, {EOutcome::kMessage}, kScanViews},
    {33179, {EOutcome::kResult, EOutcome::kMessage}, "keeps the largest part of a point list; a list that is one part is left as it is, which the row says"},
    {33188, {EOutcome::kMessage}, "needs a calibrated rotation scanner and the resolution of the Dravin settings; a fresh profile has neither"},
    {33189, {EOutcome::kWaits}, kTool},
    {33190, {EOutcome::kMessage}, "registers onto the module's reference model file, which a fresh profile does not name"},
    {33197, {EOutcome::kResult, EOutcome::kMessage}, kInlayAxis},
    {33198, {EOutcome::kResult, EOutcome::kMessage}, kInlayAxis},
    {33199, {EOutcome::kWaits, EOutcome::kMessage}, kTool},
    {33200, {EOutcome::kWaits, EOutcome::kMessage}, kTool},
    {33201, {EOutcome::kMessage}, "analyses the radial sections of an inlay cavity and builds no line; it says so, or that the analysis failed"},
    {33202, {EOutcome::kMessage, EOutcome::kWaits}, kInlay},
    {33204, {EOutcome::kResult, EOutcome::kMessage}, "meshes the list by interpolation; a list its meshing cannot take is refused with the error"},
    {33207, {EOutcome::kNothing}, kCt},
    {33208, {EOutcome::kMessage}, kInlay},
    {33209, {EOutcome::kMessage, EOutcome::kWaits}, kInlay},
    {33213, {EOutcome::kMessage}, kScanViews},
    {33223, {EOutcome::kResult, EOutcome::kMessage}, "finds the border of the mesh; a closed surface has none, which the row says"},
    {33227, {EOutcome::kNothing}, kCt},
    {33230, {EOutcome::kNothing}, kCt},
    {33234, {EOutcome::kMessage}, kScanViews},
    {33235, {EOutcome::kMessage}, "the merge radius comes from the module's option, 0 in a fresh profile, and the row refuses a radius of 0"},
    {33236, {EOutcome::kMessage}, kScanViews},
    {33243, {EOutcome::kMessage, EOutcome::kWaits}, kStumpViewer},
    {33244, {EOutcome::kMessage, EOutcome::kWaits}, kStump},
    {33267, {EOutcome::kResult, EOutcome::kMessage}, "fits a minmax cone to the list; where the fit does not converge it says so"},
    {33276, {EOutcome::kResult, EOutcome::kMessage}, "meshes the list; a list its meshing cannot take is refused with the error"},
    {33287, {EOutcome::kMessage}, "stores feature points picked on the meshes in a file outside the document and says where"},
    {33295, {EOutcome::kResult, EOutcome::kMessage}, "adds the concave and convex feature points of a mesh; a mesh without any is told and kept"},
    {33314, {EOutcome::kWaits, EOutcome::kMessage}, "opens the curvature display on the section curvatures; a calculation that fails says so"},
    {33321, {EOutcome::kNothing}, "meshes between two polylines; the sweep selects one"},
    {33323, {EOutcome::kResult, EOutcome::kMessage}, "moves the vertices of the mesh onto the edge of the voxel model the sweep makes of the scan (the solid below it); a mesh none of whose vertices finds an edge is told and kept"},
    {33337, {EOutcome::kResult, EOutcome::kMessage}, kLines},
    {33340, {EOutcome::kMessage}, "meshes planar polygons; a jaw's vertex list is no planar polygon"},
    {33341, {EOutcome::kMessage}, "compares a wax-up surface with a stump; two copies of a jaw are neither"},
    {33344, {EOutcome::kMessage}, "aligns a wax-up onto a stump where they overlap; the stump the sweep offers is the scan's identical copy, on which the scan lies already, which the row says"},
    {33351, {EOutcome::kMessage}, kScanViews},
    {33355, {EOutcome::kMessage}, "exports the shape of a coping made by the coping rows, with its border; a scan has no shape border"},
    {33358, {EOutcome::kMessage}, "meshes the shape grids of the coping rows; a scan is none"},
    {33363, {EOutcome::kResult, EOutcome::kMessage}, "offsets a coping; a surface the offset cannot take is refused with the error"},
    {33364, {EOutcome::kResult, EOutcome::kMessage}, "offsets a coping to check it; a surface the offset cannot take is refused with the error"},
    {33365, {EOutcome::kResult, EOutcome::kMessage}, "keeps the large parts of a point list (the largest always); where every vertex of the list lies within three point distances of another, the list is one part and the row says it removes nothing"},
    {33371, {EOutcome::kMessage}, "closes each stump's opening by one best-weight triangulation; a piece cut out of a jaw scan has an opening of hundreds of edges, which it does not close"},
    {33375, {EOutcome::kWaits}, kTool},
    {33376, {EOutcome::kWaits}, kTool},
    {33377, {EOutcome::kMessage, EOutcome::kWaits}, kCoping},
    {33378, {EOutcome::kWaits}, kTool},
    {33382, {EOutcome::kMessage, EOutcome::kResult}, kCopingArea},
    {33385, {EOutcome::kMessage}, kCopingArea},
    {33386, {EOutcome::kMessage}, kCopingArea},
    {33387, {EOutcome::kMessage}, kCopingArea},
    {33388, {EOutcome::kMessage}, kCoping},
    {33389, {EOutcome::kMessage}, kCoping},
    {33390, {EOutcome::kMessage}, kCopingArea},
    {33396, {EOutcome::kWaits}, kTool},
    {33398, {EOutcome::kMessage}, "smooths a shape outside its offset coping; the copy of the scan lies on it and holds every point, so the shape would come back as it is, which the row says"},
    {33402, {EOutcome::kMessage}, "preprocesses in-ear scans of the in-ear module; a jaw scan it cannot preprocess is named"},
    {33403, {EOutcome::kMessage, EOutcome::kResult}, "aligns an in-ear scan onto others by rays along the view; a jaw's copy is where the jaw lies, so it is already aligned, which the row says; on a surface whose faces stand along the view (a cube of eight vertices) the rays pair points with other faces and the scan moves"},
    {33409, {EOutcome::kMessage}, kJawAlign},
    {33410, {EOutcome::kMessage}, kJawAlign},
    {33412, {EOutcome::kMessage}, kJawAlign},
    {33417, {EOutcome::kWaits}, kTool},
    {33419, {EOutcome::kMessage}, kJawAlign},
    {33420, {EOutcome::kMessage}, kJawAlign},
    {33421, {EOutcome::kMessage}, kJawAlign},
    {33425, {EOutcome::kMessage}, kJawAlign},
    {33428, {EOutcome::kMessage}, kJawAlign},
    {33430, {EOutcome::kMessage}, kJawAlign},
    {33444, {EOutcome::kMessage}, "removes from a mesh the triangles near a second one; the copy of the scan lies on it, so nothing would be left"},
    {33460, {EOutcome::kWaits}, kTool},
    {33461, {EOutcome::kResult, EOutcome::kMessage}, kStump33461},
    {33468, {EOutcome::kMessage}, kCoping},
    {33470, {EOutcome::kMessage, EOutcome::kResult}, kCoping},
    {33472, {EOutcome::kResult, EOutcome::kMessage}, "shows the count of self intersections; only when there are some does it add their points (\"SI points\")"},
    {33473, {EOutcome::kNothing}, "needs two objects in its first selection; the sweep selects one"},
    {33502, {EOutcome::kMessage}, kCoping},
    {33505, {EOutcome::kMessage, EOutcome::kResult}, "intersects two meshes into a curve; the scan and its identical copy meet everywhere, which is no curve"},
    {33509, {EOutcome::kMessage}, kConnector},
    {33512, {EOutcome::kMessage}, kConnector},
    {33514, {EOutcome::kMessage}, kConnector},
    {33519, {EOutcome::kMessage, EOutcome::kResult}, kCoping},
    {33520, {EOutcome::kMessage}, kThreeElements},
    {33521, {EOutcome::kMessage}, kThreeElements},
    {33526, {EOutcome::kResult, EOutcome::kMessage}, "refills the self-intersecting areas of a mesh: on a scan without any it says there is nothing to refill; these three scans intersect themselves (Check Intersections: 52, 54 and 33) and some intersections remain after the smoothing, the cut-out and the refill, which the row reports as its failure"},
    {33527, {EOutcome::kResult, EOutcome::kMessage}, "repairs the self-intersections of a mesh; a scan that crosses itself nowhere comes back unchanged, which the row says"},
    {33531, {EOutcome::kMessage}, kThreeElements},
    {33535, {EOutcome::kMessage}, kThreeElements},
    {33536, {EOutcome::kResult, EOutcome::kMessage}, "connects a polyline to the mesh where the polyline ends on its border; the sweep's line of vertices ends on a border on some scans only"},
    {33559, {EOutcome::kResult, EOutcome::kMessage}, "merges the overlaps of several scans into one point list; a single point list has none to merge, which it says"},
    {33560, {EOutcome::kMessage, EOutcome::kResult}, "its filters need the point normals of a scanner's views where they are chosen; the vertex list has none"},
    {33563, {EOutcome::kResult, EOutcome::kMessage}, "fills the holes up to the size asked for; a scan with none that small is told so"},
    {33566, {EOutcome::kWaits}, kTool},
    {33577, {EOutcome::kResult, EOutcome::kMessage}, "adds scan normals; a surface whose normals it cannot add is refused with the error"},
    {33604, {EOutcome::kMessage}, "meshes a point list by local Delaunay triangulation; a sparse list of every n-th vertex of a jaw is no sampling it meshes"},
};

// The rows with more than one sound outcome, on each shared scan.
const std::vector<Pin> kPins = {
    {32867, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {32878, {kLowerFull16kStl, kUpperGap16kAsciiStl}, EOutcome::kMessage},
    {32878, {kUpperIos100kStl, kUpperIos100kPly, kUpperGap16kPly, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {32924, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {32962, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33127, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33127, {kUpper16kBPly}, EOutcome::kWaits},
    {33132, {kUpperIos100kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33132, {kLowerFull16kStl}, EOutcome::kWaits},
    {33142, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33142, {kUpper16kBPly}, EOutcome::kWaits},
    {33152, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33153, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33169, {kUpperIos100kStl, kUpperIos100kPly}, EOutcome::kMessage},
    {33169, {kLowerFull16kStl, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33179, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33197, {kUpperIos100kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kArch12kObj}, EOutcome::kMessage},
    {33197, {kLowerFull16kStl, kLowerFull16kPly}, EOutcome::kResult},
    {33198, {kUpperIos100kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kArch12kObj}, EOutcome::kMessage},
    {33198, {kLowerFull16kStl, kLowerFull16kPly}, EOutcome::kResult},
    {33199, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kWaits},
    {33200, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kWaits},
    {33202, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly}, EOutcome::kMessage},
    {33202, {kArch12kObj}, EOutcome::kWaits},
    {33204, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33209, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly}, EOutcome::kMessage},
    {33209, {kArch12kObj}, EOutcome::kWaits},
    {33223, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33243, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33243, {kUpper16kBPly}, EOutcome::kWaits},
    {33244, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33244, {kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly}, EOutcome::kWaits},
    {33267, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33276, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33295, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33314, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kWaits},
    {33323, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33337, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33337, {kUpper16kBPly}, EOutcome::kResult},
    {33363, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33364, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33365, {kLowerFull16kStl, kUpper16kBPly, kUpperGap16kAsciiStl}, EOutcome::kMessage},
    {33365, {kUpperIos100kStl, kUpperIos100kPly, kUpperGap16kPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
    {33377, {kUpperIos100kStl, kUpperIos100kPly, kUpper16kBPly, kArch12kObj}, EOutcome::kMessage},
    {33377, {kLowerFull16kStl, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly}, EOutcome::kWaits},
    {33382, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33403, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33461, {kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33461, {kUpperIos100kStl, kUpper16kBPly}, EOutcome::kResult},
    {33470, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33472, {kLowerFull16kStl, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33472, {kUpperIos100kStl, kUpperIos100kPly, kUpper16kBPly}, EOutcome::kResult},
    {33505, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33519, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33526, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33527, {kUpperIos100kStl, kUpperIos100kPly, kUpper16kBPly}, EOutcome::kResult},
    {33527, {kLowerFull16kStl, kUpperGap16kPly, kUpperGap16kAsciiStl, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33536, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kArch12kObj}, EOutcome::kMessage},
    {33536, {kUpper16kBPly, kLowerFull16kPly}, EOutcome::kResult},
    {33560, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33563, {kUpperIos100kStl, kUpperIos100kPly}, EOutcome::kResult},
    {33563, {kLowerFull16kStl, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kMessage},
    {33577, {kUpperIos100kStl, kLowerFull16kStl, kUpperIos100kPly, kUpperGap16kPly, kUpperGap16kAsciiStl, kUpper16kBPly, kLowerFull16kPly, kArch12kObj}, EOutcome::kResult},
};

// Faults the general rule finds that are not mended yet, each with what the row does. The sweep
// prints each one it meets ("[ open     ]") and does not fail on it; every other row is held to
// the rule. The list only shrinks.
enum class EFault { kSilence, kEqualResult };
struct OpenFault {
    int id;
    EFault fault;
    const char* what;
};
const std::vector<OpenFault> kOpenFaults = {};

bool IsOpenFault(int id, EFault fault)
{
    for (const OpenFault& open : kOpenFaults)
        if (open.id == id && open.fault == fault) {
            std::cout << "[ open     ] " << id << ": " << open.what << std::endl;
            return true;
        }
    return false;
}

const RowRule* RuleOf(int id)
{
    for (const RowRule& rule : kRules)
        if (rule.id == id)
            return &rule;
    return nullptr;
}

// The exact outcome pinned for the row on the scan of that content; null on any other scan.
const Pin* PinOf(int id, uint64_t scan)
{
    for (const Pin& pin : kPins)
        if (pin.id == id && std::find(pin.scans.begin(), pin.scans.end(), scan) != pin.scans.end())
            return &pin;
    return nullptr;
}

// The hash of the file's bytes (each file read once per process).
uint64_t FileHash(const std::string& path)
{
    static std::map<std::string, uint64_t> hashes;
    auto found = hashes.find(path);
    if (found != hashes.end())
        return found->second;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CFnv1a hash;
    hash.Add(bytes.data(), bytes.size());
    return hashes[path] = hash.Value();
}

// A run may take at most this much memory (the process's peak resident size).
constexpr long kMemoryBoundKiB = 4L * 1024 * 1024;

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct ScanRun {
    int id;
    const char* file;
    bool bothBoxes;
};

// The model creations close the whole opening of each stump by a best-weight triangulation: they
// start on a stump cut from the scan, not on the whole scan.
bool OnStump(int id)
{
    return id == 33371 || id == 33461;
}

// The rows that ask for a file besides their parameter dialogs. The sweep answers the file dialog
// with a file of the kind the row asks for, made for the scan under test, so that the row runs and
// is judged by the rule; before, it cancels the dialog once, which must leave the document and the
// undo list as they were.
// - the pre-registrations read a "*.bin" transform: a turn by 90 degrees about x and a shift of
//   5 mm along x, which moves every point of any scan;
// - Optimize Contour reads a ".rek" voxel model: the solid below the scan, as a CT shows it.
bool AsksForAFile(int id)
{
    return id == 33145 || id == 33162 || id == 33323;
}

std::vector<std::string> FileFor(int id, const CObjTriMesh& scan, const std::filesystem::path& folder)
{
    if (id == 33323) {
        const std::filesystem::path model = folder / "scan.rek";
        ct_volume::WriteBytes(model, ct_volume::RekBelowSurface(scan.m_Points));
        return {model.string()};
    }
    const std::filesystem::path turn = folder / "turn.bin";
    velt_files::WriteBinaryTrafo(turn.string(), {1, 0, 0, 0, 0, 1, 0, -1, 0, 5, 0, 0});
    return {turn.string()};
}

std::vector<ScanRun> AllRuns()
{
    std::vector<ScanRun> runs;
    for (const char* file : kBoxScans)
        for (int id : kIds)
            runs.push_back({id, file, true});
    for (const char* file : kOtherScans)
        for (int id : kIds)
            runs.push_back({id, file, false});
    return runs;
}

// "upper_gap_16k_ascii.stl" and 33461: "upper_gap_16k_ascii_stl_33461".
std::string RunName(const ::testing::TestParamInfo<ScanRun>& info)
{
    return sections::TestNameOf(info.param.file) + "_" + std::to_string(info.param.id);
}

// The "Keep old data" check box of a dialog, by its kind and caption; -1 when it has none.
int KeepBox(const CQNLDialog& dialog)
{
    for (const CQNLControlState& control : dialog.GetControls()) {
        if (control.tmpl.kind != CQNLControlKind::kCheckBox)
            continue;
        std::string text;
        for (char c : control.tmpl.text)
            if (c != '&')
                text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (text == "keep old data")
            return control.tmpl.id;
    }
    return -1;
}

// The sweep's run of one row on one scan and its judgement.
class CommandRowSweep : public MeshCommandFixture {
protected:
    // Runs the row on the scan with the box both ways (or on) and judges each run.
    void RunRow(const ScanRun& run);

    // Each object with its kind, point and triangle counts and a hash of its points' positions
    // (and a point list's normals) and its triangles' corners, in a fixed order.
    struct Held {
        CQNLObject* object;
        int type;
        int points;
        int triangles;
        uint64_t content;
        uint64_t normals;
        // A copy of a point list's or mesh's points and triangles as they were (null for other
        // kinds), to compare by geometry.
        std::shared_ptr<const CQNLObject> shape;
        bool operator==(const Held& o) const
        {
            return object == o.object && type == o.type && points == o.points && triangles == o.triangles &&
                   content == o.content;
        }
    };
    static Held HeldOf(CQNLObject* o)
    {
        Held held{o, o->GetType(), 0, 0, 0, 0, nullptr};
        CFnv1a content, normals;
        const auto hashPoints = [&content](const std::vector<CQNLPt>& points) {
            for (const CQNLPt& p : points)
                for (float c : {p.x, p.y, p.z})
                    content.AddValue(c);
        };
        if (auto* list = dynamic_cast<CObjPtCloud*>(o)) {
            held.points = list->GetNumPoints();
            hashPoints(list->m_Points);
            auto shape = std::make_shared<CObjPtCloud>();
            shape->m_Points = list->m_Points;
            held.shape = shape;
            // A point list's normals are its own data (a mesh's follow from its triangles), but
            // several rows estimate them into their input as a cache: they tell a result from its
            // input, not a change in place.
            for (const CQNLPt& p : list->m_Points)
                for (float c : {p.nx, p.ny, p.nz})
                    normals.AddValue(c);
        } else if (auto* mesh = dynamic_cast<CObjTriMesh*>(o)) {
            held.points = mesh->GetNumPoints();
            held.triangles = mesh->GetNumTriangles();
            hashPoints(mesh->m_Points);
            auto shape = std::make_shared<CObjTriMesh>();
            shape->m_Points = mesh->m_Points;
            shape->m_Triangles = mesh->m_Triangles;
            held.shape = shape;
            for (const CQNLMeshTri& t : mesh->m_Triangles)
                content.Add(t.v, sizeof t.v);
        }
        held.content = content.Value();
        held.normals = normals.Value();
        return held;
    }
    // Whether b is a again within the rounding a command leaves (every point within
    // CQNLToolboxCommand::kUnchangedWithin, the same triangles, and with normals a point list's
    // normals too), in any order.
    static bool SameShape(const CQNLObject& a, const CQNLObject& b, bool normals)
    {
        return QnlSameGeometryWithin(a, b, CQNLToolboxCommand::kUnchangedWithin, normals);
    }
    std::vector<Held> Holding()
    {
        std::vector<Held> held;
        for (CQNLObject* o : Objects())
            held.push_back(HeldOf(o));
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.object < b.object; });
        return held;
    }
    // The next parameter dialogs: the "Keep old data" box set to keep where a dialog has one
    // (noted in m_bKeepBoxShown), then OK.
    void AnswerEveryDialog(int keep)
    {
        m_bKeepBoxShown = false;
        for (int i = 0; i < 6; ++i)
            HeadlessDialogs().m_ModalScript.push_back([this, keep](CQNLDialog& d) {
                const int box = KeepBox(d);
                if (box >= 0) {
                    m_bKeepBoxShown = true;
                    if (d.IsDlgButtonChecked(box) != keep)
                        d.UserClick(box);
                }
                d.UserClick(IDOK);
            });
    }
    bool m_bKeepBoxShown = false;
};

class CommandRowTableOnScans : public CommandRowSweep, public ::testing::WithParamInterface<ScanRun> {};

} // namespace

// The user reaches the row with the selection: its stage 1 offers the object's kind, and it has
// the objects it asks for. Elsewhere the sweep puts the row on a selection the road does not
// offer, where passing over it is sound.
bool Reachable(const CQNLCommandRowData& data, const CQNLObject& first)
{
    const std::vector<int>& kinds = data.stage1Types;
    return !data.needsTwo && (kinds.empty() || std::find(kinds.begin(), kinds.end(), first.GetType()) != kinds.end());
}

TEST_P(CommandRowTableOnScans, RunsOnTheScanKeepsWhatTheBoxKeepsAndUndoRestores)
{
    QNL_REQUIRE_SHARED_DATA();
    RunRow(GetParam());
}

void CommandRowSweep::RunRow(const ScanRun& run)
{
    const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(run.id);
    if (!data || !data->operation.call)
        GTEST_SKIP() << QnlCommandEntryText(run.id) << " is not built";
    const uint64_t scanHash = FileHash(SharedDataPath(std::string("dental/") + run.file));
    const RowRule* rule = RuleOf(run.id);
    const std::vector<EOutcome> sound = rule ? rule->sound : std::vector<EOutcome>{EOutcome::kResult};
    const Pin* pin = PinOf(run.id, scanHash);
    // A tool dialog asks no keep box: it is opened once.
    const bool tool = data->shape == EQnlRowShape::kToolDialog;
    for (int keep : tool || !run.bothBoxes ? std::vector<int>{1} : std::vector<int>{1, 0}) {
        SCOPED_TRACE(::testing::Message() << "keep " << keep);
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        HeadlessDialogs().m_ModalScript.clear();
        CObjTriMesh* scan = AddScan(run.file, "Scan");
        AddScan(run.file, "Copy");
        // A short line first, so that the later stages asking for a curve take it.
        AddVertices(*scan, "Line", std::max<size_t>(1, scan->m_Points.size() / 40));
        const size_t step = std::max<size_t>(1, scan->m_Points.size() / 3000);
        CObjPtCloud* points = AddVertices(*scan, "Points", step);
        AddVertices(*scan, "Other Points", step + 1);
        const std::vector<int>& kinds = data->stage1Types;
        const bool onList = std::find(kinds.begin(), kinds.end(), CQNLObject::kPtCloud) != kinds.end() &&
                            (kinds.front() == CQNLObject::kPtCloud ||
                             std::find(kinds.begin(), kinds.end(), CQNLObject::kTriMesh) == kinds.end());
        CQNLObject* first = onList ? static_cast<CQNLObject*>(points) : scan;
        if (OnStump(run.id))
            first = AddPiece(*scan, "Stump", 4.0f);
        const bool reachable = Reachable(*data, *first);
        const std::vector<Held> before = Holding();
        const size_t messages0 = HeadlessUI().m_Messages.size();
        const int modeless0 = HeadlessDialogs().m_nOpenModeless;
        if (AsksForAFile(run.id)) {
            if (keep) {
                const size_t asked = HeadlessUI().m_FileDialogs.size();
                AnswerEveryDialog(keep);
                RunOn(run.id, {first});
                HeadlessDialogs().m_ModalScript.clear();
                EXPECT_EQ(HeadlessUI().m_FileDialogs.size(), asked + 1) << "the row asks for its file";
                EXPECT_EQ(Holding(), before) << "a cancelled file dialog changes no object";
                std::string step;
                EXPECT_NE(Doc().m_Undo.GetMenuName(step), 1) << "a cancelled file dialog adds no undo step";
                EXPECT_EQ(HeadlessUI().m_Messages.size(), messages0) << "Cancel is the user's choice, with nothing to tell";
            }
            HeadlessUI().m_FileDialogAnswers = {FileFor(run.id, *scan, App().m_DataPath)};
        }
        AnswerEveryDialog(keep);
        RunOn(run.id, {first});
        for (int stage = 2; stage <= 3; ++stage)
            if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog()) {
                ASSERT_FALSE(dlg->GetListedObjects().empty());
                dlg->ChooseObjects({dlg->GetListedObjects().front()});
                dlg->OnOK();
            }
        EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
        HeadlessDialogs().m_ModalScript.clear();
        HeadlessUI().m_FileDialogAnswers.clear();
        EXPECT_LE(PeakResidentKiB(), kMemoryBoundKiB) << "the run stays within the memory bound";

        // What changed: objects added, objects gone, objects changed in place.
        const std::vector<Held> now = Holding();
        const auto heldIn = [](const std::vector<Held>& list, const CQNLObject* o) {
            return std::find_if(list.begin(), list.end(), [o](const Held& h) { return h.object == o; });
        };
        // An object changed in place whose points all stay within the rounding of their old
        // place (and whose triangles stay) changed nothing.
        std::vector<Held> added, changedInPlace, roundedInPlace;
        for (const Held& h : now) {
            const auto old = heldIn(before, h.object);
            if (old == before.end())
                added.push_back(h);
            else if (!(*old == h))
                (old->shape && SameShape(*old->shape, *h.object, false) ? roundedInPlace : changedInPlace).push_back(h);
        }
        const bool gone = std::any_of(before.begin(), before.end(),
                                      [&](const Held& h) { return heldIn(now, h.object) == now.end(); });
        std::string undoName;
        const bool undoHolds = Doc().m_Undo.GetMenuName(undoName) == 1;
        const bool changed = !added.empty() || !changedInPlace.empty() || gone;
        const std::vector<std::string>& shown = HeadlessUI().m_Messages;
        const std::string message = shown.size() > messages0 ? shown.back() : "";
        const EOutcome outcome = changed                                        ? EOutcome::kResult
                                 : !message.empty()                             ? EOutcome::kMessage
                                 : HeadlessDialogs().m_nOpenModeless > modeless0 ? EOutcome::kWaits
                                                                                : EOutcome::kNothing;
        const std::string what = QnlCommandEntryText(run.id) + " on " + run.file +
                                 (message.empty() ? "" : ": " + message);
        if (keep)
            std::cout << "[ outcome  ] " << run.id << " " << run.file << " " << OutcomeName(outcome)
                      << (message.empty() ? "" : ": ") << message << std::endl;

        // The general rule.
        const bool silent = reachable && outcome == EOutcome::kNothing;
        const bool openSilence = silent && IsOpenFault(run.id, EFault::kSilence);
        if (silent && !openSilence)
            ADD_FAILURE() << what << ": the row ends in nothing and silence";
        EXPECT_TRUE(changed || !undoHolds) << what << ": the undo step \"" << undoName << "\" holds no change";
        for (const Held& h : roundedInPlace)
            ADD_FAILURE() << what << ": " << h.object->GetName() << " changed in place by no more than "
                          << CQNLToolboxCommand::kUnchangedWithin << " mm, which changes nothing";
        // An object emptied in place is no result of it.
        for (const Held& h : changedInPlace) {
            const auto old = heldIn(before, h.object);
            if ((old->points > 0 && h.points == 0) || (old->triangles > 0 && h.triangles == 0))
                ADD_FAILURE() << what << ": " << h.object->GetName() << " was emptied in place";
        }
        for (const Held& h : added) {
            if (h.type == CQNLObject::kPtCloud || h.type == CQNLObject::kTriMesh) {
                EXPECT_GT(h.points, 0) << what << ": " << h.object->GetName() << " is an empty result";
                if (h.type == CQNLObject::kTriMesh)
                    EXPECT_GT(h.triangles, 0) << what << ": " << h.object->GetName() << " is a mesh without triangles";
            }
            // A result that is an object the document held (the source it was made from, kept or
            // replaced) again by its geometry changed nothing: a point list's normals count, as a
            // result may be made for them (the source's as they were, or as the row left them).
            const auto equal = std::find_if(before.begin(), before.end(), [&](const Held& b) {
                const auto stays = heldIn(now, b.object);
                return b.shape && b.type == h.type && b.points == h.points && b.triangles == h.triangles &&
                       (SameShape(*b.shape, *h.object, true) ||
                        (stays != now.end() && SameShape(*b.object, *h.object, true)));
            });
            if (equal != before.end() && !IsOpenFault(run.id, EFault::kEqualResult))
                ADD_FAILURE() << what << ": " << h.object->GetName() << " equals " << equal->object->GetName()
                              << " within " << CQNLToolboxCommand::kUnchangedWithin << " mm, in an undo step";
        }

        // The row's sound outcomes, and on a shared scan its pinned one.
        if (keep) {
            std::string names;
            for (EOutcome o : sound)
                names += std::string(names.empty() ? "" : " or ") + OutcomeName(o);
            EXPECT_TRUE(std::find(sound.begin(), sound.end(), outcome) != sound.end() ||
                        (!reachable && outcome == EOutcome::kNothing) || openSilence)
                << what << " ends in " << OutcomeName(outcome) << ", sound: " << names
                << (rule ? std::string(" (because ") + rule->reason + ")" : "");
            if (pin)
                EXPECT_EQ(std::string(OutcomeName(outcome)), OutcomeName(pin->outcome))
                    << what << ": the outcome pinned for this scan's content";
        }
        // Commands that replace their input by design ask no keep box.
        const std::vector<CQNLObject*> after = Objects();
        if (keep && m_bKeepBoxShown)
            for (const Held& h : before)
                EXPECT_EQ(std::count(after.begin(), after.end(), h.object), 1) << h.object->GetName() << " stays";
        // With the box off a result takes the place of the object it was made from.
        if (!keep && m_bKeepBoxShown && !added.empty())
            EXPECT_EQ(std::count(after.begin(), after.end(), first), 0) << first->GetName() << " is replaced";
        if (undoHolds || changed)
            Doc().OnUndo();
        EXPECT_EQ(Holding(), before) << "Undo brings back the objects as they were";
        // The windows the row opened (a tool, a chart) close before the objects they show go,
        // as the user closes them.
        QnlDestroyModelessDialogs();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandRowTableOnScans, ::testing::ValuesIn(AllRuns()), RunName);

namespace {

// The sweep on a row planted in place of a real one: the row of Smooth Cloud (33151, on the
// point list) with its operation replaced by what a faulty command does to the first point list
// it is given. The real row comes back when the plant goes.
class CPlantedRow {
public:
    using Fault = std::function<void(CQNLDoc& doc, CObjPtCloud& cloud)>;
    static constexpr int kId = 33151;
    explicit CPlantedRow(Fault fault) : m_Original(*CQNLCommandRows::Get().FindData(kId))
    {
        CQNLCommandRowData planted = m_Original;
        planted.operation.call = [fault](CQNLDoc& doc, const CQNLRowArgs& args) {
            for (size_t i = 0; i < args.Size(); ++i)
                for (CQNLObject* o : args.IsObject(i) ? std::vector<CQNLObject*>{args.Object(i)} : args.Objects(i))
                    if (auto* cloud = dynamic_cast<CObjPtCloud*>(o)) {
                        fault(doc, *cloud);
                        return;
                    }
        };
        CQNLCommandRows::Get().Register(kId, planted);
    }
    ~CPlantedRow() { CQNLCommandRows::Get().Register(kId, m_Original); }
    CPlantedRow(const CPlantedRow&) = delete;
    CPlantedRow& operator=(const CPlantedRow&) = delete;

private:
    CQNLCommandRowData m_Original;
};

class PlantedRowFaults : public CommandRowSweep {
protected:
    // The failures the sweep reports on the planted row, on one shared scan.
    std::vector<std::string> FailuresOn(const CPlantedRow::Fault& fault)
    {
        const CPlantedRow plant(fault);
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            RunRow({CPlantedRow::kId, "lower_full_16k.stl", true});
        }
        std::vector<std::string> failures;
        for (int i = 0; i < results.size(); ++i)
            failures.push_back(results.GetTestPartResult(i).message());
        return failures;
    }
    static bool Names(const std::vector<std::string>& failures, const std::string& text)
    {
        return std::any_of(failures.begin(), failures.end(),
                           [&](const std::string& f) { return f.find(text) != std::string::npos; });
    }
};

} // namespace

TEST_F(PlantedRowFaults, TheGeneralRuleFailsOnAResultThatIsItsKeptSourceAgainAndOnAnObjectEmptiedInPlace)
{
    QNL_REQUIRE_SHARED_DATA();
    // A copy of the list moved by a rounding (2e-5 mm) beside the list it was made from: its
    // content differs from the source's, its geometry does not.
    const std::vector<std::string> copy = FailuresOn([](CQNLDoc& doc, CObjPtCloud& cloud) {
        CQNLToolboxCommand command(doc, "Planted Copy");
        auto* result = new CObjPtCloud(cloud);
        for (CQNLPt& p : result->m_Points)
            p.x += 2e-5f;
        command.AddResult(&cloud, result, 1, "Planted", true);
    });
    EXPECT_TRUE(Names(copy, "equals Points within")) << ::testing::PrintToString(copy);
    // The list emptied where it lies.
    const std::vector<std::string> emptied =
        FailuresOn([](CQNLDoc&, CObjPtCloud& cloud) { cloud.m_Points.clear(); });
    EXPECT_TRUE(Names(emptied, "Points was emptied in place")) << ::testing::PrintToString(emptied);
    // The list moved in place by a rounding only.
    const std::vector<std::string> rounded = FailuresOn([](CQNLDoc&, CObjPtCloud& cloud) {
        for (CQNLPt& p : cloud.m_Points)
            p.y -= 2e-5f;
    });
    EXPECT_TRUE(Names(rounded, "Points changed in place by no more than")) << ::testing::PrintToString(rounded);
}
