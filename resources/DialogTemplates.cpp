// The program's dialog templates, found by their resource id (QnlFindDialogTemplate).
#include <vector>

#include "platform/CQNLDialogTemplate.h"

// Templates kept in their own files.
extern const CQNLDialogTemplate kUpdateVersionTemplate;
extern const CQNLDialogTemplate kFileTypesTemplate;
extern const CQNLDialogTemplate kAboutTemplate;
// Parameter dialogs of the toolbox commands.
extern const CQNLDialogTemplate kKeepOldDataTemplate, kSingleParamInputTemplate, kDoubleParamTemplate, kClipMeshTemplate;
extern const CQNLDialogTemplate kOptionsTemplate;
extern const CQNLDialogTemplate kCopingOptionsTemplate;
extern const CQNLDialogTemplate kFullyRedCopingTemplate, kFindRedAreaTemplate;
// Value dialogs of the framework commands.
extern const CQNLDialogTemplate kAddNoiseTemplate,
    kFlipCoordsTemplate,
    kIsectTemplate,
    kRotateUzrTemplate,
    kSpaceSamplingTemplate,
    kRemoveOutliersTemplate,
    kReduceNoiseTemplate,
    kSharpenMeshTemplate,
    kFilterMeshTemplate,
    kLOPFilterTemplate,
    kMeshMetaTemplate,
    kMeshOrgTemplate,
    kMeshSubtractionTemplate,
    kTrevoOffsetTemplate, kColorTemplate, kSmoothLaplaceTemplate;
// The cloud and mesh smoothing dialogs.
extern const CQNLDialogTemplate kVeltSmoothingTemplate, kSmoothGaussTemplate, kSmoothMetaTemplate;
// The Dravin rotation-scanner module's dialogs.
extern const CQNLDialogTemplate kDravinOptionsTemplate, kDravinRotMatchingTemplate;
// The Velt scan module's dialogs.
extern const CQNLDialogTemplate kVeltMatchingTemplate, kVeltMeshingTemplate, kVeltOptionsTemplate,
    kVeltQuadFilterTemplate;
// The Plenk scan module's dialogs.
extern const CQNLDialogTemplate kPlenkOptionsTemplate, kPlenkWaxUpDiffTemplate;
// The detection commands' parameter dialogs.
extern const CQNLDialogTemplate kDetectLineTemplate, kDetectCylinderTemplate, kDetectCylPickTemplate,
    kDetectCylNominalTemplate, kDetectPreplineTemplate, kSharpEdgeDetectionTemplate;
// The fit commands' parameter dialogs.
extern const CQNLDialogTemplate kFitBSplineTemplate, kFitBezierTemplate, kFitBSplineSurfTemplate, kFitPolylineTemplate,
    kFitSSplineTemplate, kFitSSpline2Template, kFitCylinderTemplate, kFitObjectTemplate;
// The curvature commands' parameter dialog and display windows.
extern const CQNLDialogTemplate kSpiderCurvatureTemplate, kCurvaturePlotTemplate, kCurvPlotTemplate,
    kDisplayConfValTemplate;
// The inspection tools.
extern const CQNLDialogTemplate kCompareSRadTemplate, kCompareNewTemplate, kInspectionMetaTemplate, kBestFitTemplate,
    kUniMatchTemplate, kComparePointSTLTemplate;
// The edge-flip dialog.
extern const CQNLDialogTemplate kDelaunayTemplate;
// The edge-collapse and quadric reduction dialogs.
extern const CQNLDialogTemplate kCollapseEdgesTemplate, kReduceMeshTemplate, kReduceSTLTemplate;
// The stitching dialog.
extern const CQNLDialogTemplate kStitchMeshesTemplate;
extern const CQNLDialogTemplate kStitchPatchTemplate;
extern const CQNLDialogTemplate kFillHoleTemplate, kFillHolesManualTemplate;
extern const CQNLDialogTemplate kCheckMeshTemplate;
extern const CQNLDialogTemplate kRepairMeshTemplate;
extern const CQNLDialogTemplate kEditTrianglesTemplate;
extern const CQNLDialogTemplate kPrincCurvTemplate;
// The model-preparation dialogs.
extern const CQNLDialogTemplate kImproveModelTemplate, kCrownExtensionsTemplate, kBlockOutTemplate,
    kExposeUndercutsTemplate, kBlockOutManualTemplate;
// The order dialogs.
extern const CQNLDialogTemplate kNewOrderTemplate, kOpenOrderTemplate;
// The object-selection dialogs.
extern const CQNLDialogTemplate kObjectSelectionTemplate, kObjectSelectionSinTemplate;
// The curve-definition dialog.
extern const CQNLDialogTemplate kPreplineTemplate;
// The colour markings: marking colours and retention beads.
extern const CQNLDialogTemplate kMarkingColorsTemplate, kRetentionBeadsTemplate;
// The casting finishing's depth dialog and the mesh-modelling tool.
extern const CQNLDialogTemplate kPartialReductionTemplate, kMeshModellingTemplate;
// The free-form modelling: parameter dialog and 3-D tool.
extern const CQNLDialogTemplate kModelParamsTemplate, k3DModellingTemplate, k2DModellingTemplate;
// The construction element dialogs.
extern const CQNLDialogTemplate kClaspTemplate, kFinishLineTemplate, kAddStabilizerTemplate;
// The area elements of the upper base and the lower-jaw retention.
extern const CQNLDialogTemplate kUpperBaseTemplate, kRetentionOffsetTemplate, kRetentionAreaLJTemplate;
// The area element dialogs: retention area and occlusal rest.
extern const CQNLDialogTemplate kRetentionAreaTemplate, kOccRestTemplate;
// The library part dialogs and the connector between crowns.
extern const CQNLDialogTemplate kImportGeometryTemplate, kLibToothTemplate, kRetentionTemplate, kConnectorCrownsTemplate;
// The crown tools.
extern const CQNLDialogTemplate kImportCrownTemplate, kAnatomicReductionTemplate, kAnatomicFreeformTemplate;
// The telescopic crown wizard.
extern const CQNLDialogTemplate kTelCrownWizardTemplate;
// The framework's own windows and small tools.
extern const CQNLDialogTemplate kOutputWindowTemplate, kObjectInfoTemplate, kRenameObjectTemplate, kHistogramTemplate,
    kDisplayFlagsTemplate, kOGLPickTemplate, kRotateTemplate, kScaleTemplate, kTranslateTemplate, kMovePLTemplate,
    kPLCorrectionTemplate;
// The cross-section analysis.
extern const CQNLDialogTemplate kSliceObjectsTemplate, kSlicingTemplate;
extern const CQNLDialogTemplate kCutObjectsTemplate;
// Small parameter dialogs and the scan-processing dialogs.
extern const CQNLDialogTemplate kThinObjTemplate, kRefineFactorTemplate, kResizeVoxelModelTemplate,
    kPartlyRedCopingTemplate, kSurfRecTemplate, kTriangulationMSTTemplate, kSmoothPolylineTemplate, kPixelSizeTemplate,
    kPreProcessPixelArrayTemplate;
extern const CQNLDialogTemplate kVeltConfValDisplayTemplate;
extern const CQNLDialogTemplate kVeltReScanTemplate;
// The Velt fill-hole tools.
extern const CQNLDialogTemplate kVeltFillHoleAutoTemplate, kVeltFillHoleTemplate;
// The jaw alignment on grid scans.
extern const CQNLDialogTemplate kJawAlignFilterTemplate, kJawAlignPartRegiTemplate;
extern const CQNLDialogTemplate kSPFilterCloudTemplate, kSPFilterMeshTemplate, kSPMergeScansTemplate,
    kSPAddScanNormalsTemplate;
// The viewers of the preparation-line detection.
extern const CQNLDialogTemplate kPLDebugTemplate, kDisplayUndercutsTemplate;
// The CT image stack's slice number.
extern const CQNLDialogTemplate kGoSliceTemplate, kCTOptionsTemplate, kBuild2DPointCloudTemplate,
    kBuild3DMeshNewTemplate, kCTContourTemplate;

// The model creation dialogs and the model base tool.
extern const CQNLDialogTemplate kCreateModelTemplate, kCreateModelNewTemplate, kUnifyZLevelTemplate,
    kCreateModelBaseTemplate;

// The intraoral tools.
extern const CQNLDialogTemplate kIOScanSimTemplate, kIOAddPosErrorTemplate, kIOCreateCurveTemplate, kIOOptionsTemplate,
    kGingivaPressureTemplate, kScanSimTemplate;

namespace {
// 357: the empty tool template: a 23 x 23 unit popup without the visible style, for tools that
// work through the views alone.
const CQNLDialogTemplate kEmptyTool{357, "", 23, 23, kDialogToolWindow | kDialogHidden, {}};
} // namespace

const std::vector<const CQNLDialogTemplate*>& QnlProgramDialogTemplates()
{
    static const std::vector<const CQNLDialogTemplate*> templates = {&kEmptyTool, &kUpdateVersionTemplate, &kFileTypesTemplate, &kAboutTemplate,
        &kKeepOldDataTemplate, &kSingleParamInputTemplate, &kDoubleParamTemplate, &kClipMeshTemplate,
        &kOptionsTemplate, &kCopingOptionsTemplate, &kNewOrderTemplate, &kOpenOrderTemplate,
        &kAddNoiseTemplate, &kFlipCoordsTemplate, &kIsectTemplate, &kRotateUzrTemplate, &kSpaceSamplingTemplate, &kRemoveOutliersTemplate, &kReduceNoiseTemplate, &kSharpenMeshTemplate, &kFilterMeshTemplate, &kLOPFilterTemplate, &kMeshMetaTemplate, &kMeshOrgTemplate, &kMeshSubtractionTemplate, &kTrevoOffsetTemplate, &kColorTemplate, &kSmoothLaplaceTemplate,
        &kVeltSmoothingTemplate, &kSmoothGaussTemplate, &kSmoothMetaTemplate,
        &kDravinOptionsTemplate, &kDravinRotMatchingTemplate,
        &kVeltMatchingTemplate, &kVeltMeshingTemplate, &kVeltOptionsTemplate, &kVeltQuadFilterTemplate,
        &kPlenkOptionsTemplate, &kPlenkWaxUpDiffTemplate,
        &kSpiderCurvatureTemplate, &kCurvaturePlotTemplate, &kCurvPlotTemplate, &kDisplayConfValTemplate,
        &kCompareSRadTemplate, &kCompareNewTemplate, &kInspectionMetaTemplate, &kBestFitTemplate, &kUniMatchTemplate,
        &kComparePointSTLTemplate,
        &kDetectLineTemplate, &kDetectCylinderTemplate, &kDetectCylPickTemplate, &kDetectCylNominalTemplate,
        &kDetectPreplineTemplate, &kSharpEdgeDetectionTemplate,
        &kFitBSplineTemplate, &kFitBezierTemplate, &kFitBSplineSurfTemplate, &kFitPolylineTemplate,
        &kFitSSplineTemplate, &kFitSSpline2Template, &kFitCylinderTemplate, &kFitObjectTemplate,
        &kDelaunayTemplate,
        &kCollapseEdgesTemplate, &kReduceMeshTemplate, &kReduceSTLTemplate, &kStitchMeshesTemplate, &kStitchPatchTemplate, &kFillHoleTemplate, &kFillHolesManualTemplate, &kCheckMeshTemplate, &kRepairMeshTemplate, &kEditTrianglesTemplate, &kPrincCurvTemplate, &kImproveModelTemplate, &kCrownExtensionsTemplate, &kBlockOutTemplate, &kExposeUndercutsTemplate, &kBlockOutManualTemplate,
        &kObjectSelectionTemplate, &kObjectSelectionSinTemplate,
        &kMarkingColorsTemplate, &kRetentionBeadsTemplate,
        &kRetentionAreaTemplate, &kOccRestTemplate,
        &kPreplineTemplate, &kPartialReductionTemplate, &kMeshModellingTemplate, &kModelParamsTemplate, &k3DModellingTemplate, &k2DModellingTemplate,
        &kClaspTemplate, &kFinishLineTemplate, &kAddStabilizerTemplate,
        &kUpperBaseTemplate, &kRetentionOffsetTemplate, &kRetentionAreaLJTemplate,
        &kImportGeometryTemplate, &kLibToothTemplate, &kRetentionTemplate, &kImportCrownTemplate, &kAnatomicReductionTemplate,
        &kAnatomicFreeformTemplate,
        &kTelCrownWizardTemplate,
        &kConnectorCrownsTemplate,
        &kOutputWindowTemplate, &kObjectInfoTemplate, &kRenameObjectTemplate, &kHistogramTemplate,
        &kDisplayFlagsTemplate, &kOGLPickTemplate, &kRotateTemplate, &kScaleTemplate, &kTranslateTemplate,
        &kMovePLTemplate, &kPLCorrectionTemplate, &kSliceObjectsTemplate, &kSlicingTemplate, &kCutObjectsTemplate,
        &kPLDebugTemplate, &kDisplayUndercutsTemplate,
        &kThinObjTemplate, &kRefineFactorTemplate, &kResizeVoxelModelTemplate, &kPartlyRedCopingTemplate, &kFullyRedCopingTemplate, &kFindRedAreaTemplate,
        &kSurfRecTemplate, &kTriangulationMSTTemplate, &kSmoothPolylineTemplate, &kPixelSizeTemplate,
        &kPreProcessPixelArrayTemplate, &kJawAlignFilterTemplate, &kJawAlignPartRegiTemplate,
        &kSPFilterCloudTemplate, &kSPFilterMeshTemplate, &kSPMergeScansTemplate, &kSPAddScanNormalsTemplate,
        &kVeltConfValDisplayTemplate,
        &kVeltReScanTemplate,
        &kVeltFillHoleAutoTemplate, &kVeltFillHoleTemplate,
        &kGoSliceTemplate,
        &kCTOptionsTemplate,
        &kBuild2DPointCloudTemplate,
        &kBuild3DMeshNewTemplate,
        &kCTContourTemplate,
        &kCreateModelTemplate, &kCreateModelNewTemplate, &kUnifyZLevelTemplate, &kCreateModelBaseTemplate,
        &kIOScanSimTemplate, &kIOAddPosErrorTemplate, &kIOCreateCurveTemplate, &kIOOptionsTemplate,
        &kGingivaPressureTemplate, &kScanSimTemplate};
    return templates;
}
