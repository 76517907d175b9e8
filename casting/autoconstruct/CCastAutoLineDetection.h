#pragma once
// Curves from the colour markings the technician drew on the stone model before it was scanned,
// the framework elements built from them, and the smoothing of a curve on the model surface that
// the curve element dialogs and the automated construction share.
//
// Callers create the object on the stack, call one or more operations and destroy it. The path
// search it owns serves the tracing of the markings on one mesh at a time (PrepareColorCloud
// sets it up for a mesh). SmoothCurveOnModel, FitCurveToOffsetSurface, SetSweepSizes,
// SubtractModel and the element builders keep nothing in the object and may run on several
// threads at once with the same object and model, once QnlPrepareSharedModel (QnlModelGrid.h)
// has run on the model.
//
// Colours: a vertex colour is 0x00RRGGBB; a colour triple is the bytes red, green, blue; a
// marking colour is a colour reference 0x00BBGGRR whose low three bytes in memory order are the
// triple.
//
// The colour cloud mirrors the vertices of one mesh (point i is vertex i): position and colour
// of the vertex, the normal's x holds the index of a triangle of the vertex + 0.1 (-1.0 for an
// unused vertex), the state is the mark: -1 free, -2 excluded, k >= 0 taken by curve k.
//
// Sources: CCastAutoLineDetection.cpp (colours, colour cloud, masking, smoothing),
// CCastAutoLineDetection_Trace.cpp (tracing), CCastAutoLineDetection_Numbering.cpp (normals,
// control points, fitting onto an offset surface), CCastAutoLineDetection_Build.cpp (swept
// elements), CCastAutoLineDetection_BuildAreas.cpp (areas, bases, rests),
// CCastAutoLineDetection_Detect.cpp (the detection and the parallel building of a whole run).
// The command that puts a run into the document is casting/commands/finishing/CCastAutoConstruction_Commands.cpp.

#include <string>
#include <vector>

#include "casting/autoconstruct/CCastAutoConstructSettings.h"
#include "core/model/CQNLBase.h"
#include "meshops/clip/CQNLCalcAStar.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;

class CCastAutoLineDetection : public CQNLBase {
public:
    CCastAutoLineDetection() = default;
    ~CCastAutoLineDetection() override = default;

    // ---- Colours and the colour cloud (CCastAutoLineDetection.cpp) -----------------------------

    // The red-mean weighted distance between a colour triple and a vertex colour 0x00RRGGBB:
    // 0 for equal colours, about 764.8 for black against white.
    static float ColourDistance(const unsigned char* triple, int vertexColour);
    // The colour triple at a point of the triangle: the vertex colours blended at the nearest
    // point of the triangle, rounded half away from zero.
    void GetColorAtPoint(const CObjTriMesh* mesh, int triangle, const float* point, unsigned char* triple);
    // Sets the path search up for the mesh (colour weights, weight factor 1) and fills the empty
    // cloud with one point per vertex, all free, with its neighbour grid. Always 0.
    int PrepareColorCloud(CObjTriMesh* mesh, CObjPtCloud* cloud);
    // Marks every cloud point by its distance to the surface (within 0.3 mm is near): keepNear 1
    // frees the near points and excludes the others, any other value the reverse. Always 0.
    int MaskBySurface(CObjPtCloud* cloud, CObjTriMesh* surface, unsigned char keepNear);

    // Smooths the curve in place on the model: the arithmetic mean over a window on the open
    // curve, each point moved at most 1 mm in all and never deeper into the model than it was.
    // Levels 1 to 7 take the (half window, iterations) pairs (5, 3), (6, 5), (8, 7), (10, 8),
    // (10, 12), (12, 15), (12, 20); any other level leaves the curve unchanged. The model gets
    // its average edge length and a search grid of 3 x that length when it has none.
    void SmoothCurveOnModel(CObjPtCloud* curve, CObjTriMesh* model, int level);

    // ---- Tracing (CCastAutoLineDetection_Trace.cpp) -------------------------------------------

    // The parameters of one trace.
    struct CTraceParams {
        unsigned char colour[3] = {0, 0, 0};
        float tolerance = 60.0f;
        float markRadius = 2.0f;
        float searchRadius = 5.0f;
        float earlyAngle = 2.0943952f; // steps 0 to 2 of the forward pass
        float laterAngle = 2.792527f;  // from step 3 on
        unsigned char open = 0;        // 0 a closed outline is expected, 1 an open line
        unsigned char debugMarkers = 0; // exactly 1: the matching vertices are marked in the view
        int curveNumber = 0;
    };

    // Traces the marking through the picked point with the colour found there (tolerance 60,
    // radii 2 and 5 mm) on a fresh colour cloud: 0, or -1 with the curve untouched. Debug
    // markers 1 marks the matching vertices in the view (the program passes 0).
    int DetectMarkedCurve(CObjTriMesh* mesh, int triangle, const float* point, const unsigned char* colour,
                          unsigned char open, unsigned char debugMarkers, CObjPtCloud* curve);
    // Every curve of the marking colour (reference) on the prepared cloud, at most 100 seeds;
    // curves shorter than minLength (mm) are dropped. New curves are appended (the caller owns
    // them), closed outlines counter-clockwise seen from +z. keepMarks 0 frees every mark first.
    // Always 0.
    int ExtractMarkedCurves(CObjTriMesh* mesh, CObjPtCloud* cloud, int markingColour, int tolerance,
                            float markRadius, float searchRadius, float earlyAngle, float laterAngle,
                            unsigned char open, int minLength, std::vector<CObjPtCloud*>& result,
                            unsigned char keepMarks);
    // The tracer: 0 with the smoothed curve in out, -1 (out untouched) when the first step finds
    // nothing, a pass runs 500 steps or an expected closed outline does not close. With debug
    // markers exactly 1 the view's markers first show every vertex of a non-negative state
    // whose colour is within the tolerance (grey points of size 3); the trace is the same.
    int TraceMarkedCurve(CObjTriMesh* mesh, CObjPtCloud* cloud, int startTriangle, const float* startPoint,
                         const CTraceParams& params, CObjPtCloud* out);
    // The free cloud point of least colour distance within the tolerance whose vertex state is
    // not negative (the first of equals); null when none.
    CQNLPt* FindSeedVertex(CObjTriMesh* mesh, CObjPtCloud* cloud, const unsigned char* colour, int tolerance);
    // The free candidate within the tolerance of least score: the colour distance without a
    // direction, else 0.9 x angle + 0.1 x distance among those within the angle limit.
    static CQNLPt* SelectNextCandidate(const std::vector<CQNLPt*>& candidates, const float* point,
                                       const unsigned char* colour, float tolerance, const float* direction,
                                       float angleLimit);
    // The not excluded candidate within the tolerance and 45 degrees of the direction farthest
    // from the point (at least sqrt(0.1) mm away); null when none.
    static CQNLPt* SelectEndCandidate(const std::vector<CQNLPt*>& candidates, const float* point,
                                      const unsigned char* colour, float tolerance, const float* direction);

    // ---- Curve finishing and fitting (CCastAutoLineDetection_Numbering.cpp) ------------------

    // Each point's normal becomes the normal of the nearest triangle within 1 mm, else (0, 0, 1).
    void AssignSurfaceNormals(CObjTriMesh* mesh, CObjPtCloud* curve);
    // Numbers the control points about every 5 mm in the point states (others -1); open 1 also
    // numbers the last point.
    static void NumberControlPoints(CObjPtCloud* curve, unsigned char open);
    static void NumberControlPointsOpen(CObjPtCloud* curve) { NumberControlPoints(curve, 1); }
    // The curve of the list whose first point lies nearest to the offset surface (within 1 mm),
    // as a smooth open line on the surface's outer layer (its first scanId triangles), copied into
    // outMesh. 0, or -1 (outputs untouched) when no curve starts on the surface.
    int FitCurveToOffsetSurface(CObjTriMesh* offsetSurface, const std::vector<CObjPtCloud*>& curves,
                                CObjPtCloud* outCurve, CObjTriMesh* outMesh);

    // ---- Element builders (CCastAutoLineDetection_Build*.cpp) ---------------------------------
    // Each fills the caller's empty element (and offset body) and returns 0, or -1 (-2: no
    // lower-jaw retention curve fits the area) with whatever was written for the caller to
    // discard; on -1 a given why says what could not be done (e.g. "its border cuts no patch
    // out of the model", or the library archive's fault). The model is m_pModel; dimensions
    // come from m_Settings.

    int BuildRetentionArea(CObjPtCloud* border, CObjTriMesh* element, CObjTriMesh* offsetBody,
                           std::string* why = nullptr);
    int BuildLowerJawRetentionArea(CObjPtCloud* border, const std::vector<CObjPtCloud*>& retentionCurves,
                                   CObjTriMesh* element, CObjTriMesh* offsetBody, std::string* why = nullptr);
    int BuildUpperBase(CObjPtCloud* border, CObjTriMesh* element, std::string* why = nullptr);
    int BuildLowerBase(CObjPtCloud* line, CObjTriMesh* element, std::string* why = nullptr);
    int BuildClasp(CObjPtCloud* line, CObjTriMesh* element, std::string* why = nullptr);
    int BuildOcclusalRest(CObjPtCloud* border, CObjTriMesh* element, std::string* why = nullptr);
    int BuildFinishLine(CObjPtCloud* line, CObjTriMesh* element, std::string* why = nullptr);
    // The healed element minus the model (10 tries; where the element reaches past the model's open
    // edge, the model carried on past it); -1 leaves the element as it was.
    int SubtractModel(CObjTriMesh* model, CObjTriMesh* element);
    // Packs half width a and height b (mm) into every control point, tapered to half size over
    // 5 mm at the start (types 0, 1) and at the end (types 0, 2); type 3 no taper.
    static void SetSweepSizes(float a, float b, int taperType, CObjPtCloud* curve);

    // ---- A whole run (CCastAutoLineDetection_Detect.cpp) ---------------------------------------

    // Command 33712 on the model (defined with the command, casting/commands/): one undo step
    // "Automated Construction" holding every element built, or "Automated Construction failed!"
    // with nothing added. Each message names its cause (m_RunFailure, m_NotBuilt) on the lines
    // after the string-table text; markings whose elements could not be built are named also
    // when others were built (they stay), and the log lists them.
    void RunAutomatedConstruction(CObjTriMesh* model);

    // Detects the curves of every switched-on marking kind on the model, builds their elements
    // on four threads and fills result (owned by the caller from then on) in order-key order:
    // 0, or -1 when the cloud cannot be made, a builder threw, or nothing was built.
    // m_NotBuilt then names every marking whose element failed, m_RunFailure why a run built
    // nothing when that was not a builder's failure.
    int DetectAndBuildElements(CObjTriMesh* model, std::vector<CObjTriMesh*>& result);
    // One line per marking whose element was not built, in work-list order, e.g. "Upper Base
    // (base marking 1 of 1): <why>".
    std::vector<std::string> m_NotBuilt;
    // Why the last run built nothing, when no builder's failure says it: no marking of the
    // configured colours found, every kind switched off, a builder stopped with an error.
    std::string m_RunFailure;
    // The counts of the seven curve lists of the last run, in the log's order (vRACurves,
    // vBaseCurves, vUKBaseCurves, vClaspCurves, vORCurves, vFLCurves, vUKRetCurves).
    int m_LastCounts[7] = {0, 0, 0, 0, 0, 0, 0};

    // What the last run found of each marking kind, in the order retention area, base, clasp,
    // occlusal rest, finish line (CCastAutoLineDetection_Markings.cpp).
    struct CMarkingFound {
        // The model's vertices of the kind's colour within its tolerance; -1: the kind is off.
        int vertices = -1;
        // The curves traced from them, and the elements built from those curves.
        int curves = 0;
        int built = 0;
    };
    static constexpr int kMarkingKinds = 5;
    CMarkingFound m_Found[kMarkingKinds];
    // The share (0 to 1) of the model's vertices whose colour lies far from the model's main
    // colour (the stone's): pencil lines cover a small part of a model, a scan that carries
    // colours of its own (labels, a colour photograph) much of it.
    float m_fOwnColourShare = 0;
    // From this share on the model's own colours are said to be likely taken for markings.
    static constexpr float kOwnColourWarning = 0.25f;
    // Counts the vertices of every switched-on kind's colour and the share above on the mesh
    // that carries the markings (the curves and elements are counted by the run).
    void CountMarkingVertices(const CObjTriMesh& coloured);
    // One line per marking kind: its colour's vertices, the curves traced and the elements built
    // (or that the kind is switched off); then, when the model's own colours cover much of it,
    // that they may be taken for markings and where their colours and tolerances are set.
    std::string FoundMarkingsReport() const;

    // The shortest-path search that follows a marking colour over the model's vertices.
    CQNLCalcAStar m_AStar;
    // The construction defaults and marking settings of the run (the command copies them in).
    CCastAutoConstructSettings m_Settings;
    // The model surface the elements are built on ("GingivaModel", else "FixedModel"), and the
    // mesh whose vertex colours carry the markings (the model unless the caller names another).
    CObjTriMesh* m_pModel = nullptr;
    CObjTriMesh* m_pColourModel = nullptr;

    // A link tag "%lu_tag" shared by an element and its offset body: the current time in
    // seconds, raised past the last tag handed out so that each pair gets its own.
    static std::string NewLinkTag();

private:
    struct CRunState;
    // One step of a pass (see the .cpp); the step's outcome.
    enum class EStep { kNext, kNone, kClosed };
    struct CPass;
    EStep TraceStep(CObjTriMesh* mesh, CObjPtCloud* cloud, const CTraceParams& params, CPass& pass, int step,
                    bool forward);
    void PathBetween(const float* from, int fromTriangle, const float* to, int toTriangle, CObjPtCloud* path);
    void MarkAround(CObjPtCloud* cloud, const float* point, float radius, int number);
    void ExtendEnd(CObjTriMesh* mesh, CObjPtCloud* cloud, const CTraceParams& params, CPass& pass);
    void BuildElementsLoop(CRunState& run);
    int BuildSwept(CObjPtCloud* curve, CObjTriMesh* element, int kind, std::string* why);
    void Finish(CObjTriMesh* element, const std::string& name);
    static void NameOffsetBody(CObjTriMesh* offsetBody);
    // A builder's failure: why takes the text (when given); -1.
    static int Failed(std::string* why, const std::string& text);
};
