#pragma once
// Base of everything that lives in the document's workspace: identity, naming, colour and
// display state, bounding box, placement, texture, construction record and the link to the
// next object of the document's list, with the virtual operations through which views, pick
// tools, the document and the file formats treat all objects alike.

#include <memory>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "core/model/CQNLConstructionRecord.h"

class CFile;
class CQNLQTrafo;

class CQNLObject : public CQNLBase {
public:
    // Object type codes.
    enum Type {
        kPtCloud = 1, kTriMesh = 2, kCylinder = 3, kPlane = 4, kLine = 5, kSplineCurve = 6,
        kSphere = 7, kCircle = 8, kEllipse = 9, kBSplineSurface = 10, kCone = 11, kBox = 12,
        kQuadric = 13, kCTImageStack = 14, kTriangCloud = 15, kPointCloud = 17,
    };
    // Display modes.
    enum DisplayMode {
        kPoints = 3, kWireframe = 4, kPolyline = 5, kFlat = 6, kTransparent = 11, kGouraud = 12,
        kSurfaceWireframe = 13, kFlatWireframe = 14, kPolylinePoints = 15,
    };
    // Draw modes (first argument of Draw).
    enum DrawMode { kDrawFull = 1, kDrawReduced = 2, kDrawHighlight = 7 };

    CQNLObject();
    ~CQNLObject() override = 0;

    // Nearest hit along a ray within the squared tolerance: distance, element index, a second
    // index (e.g. the nearest corner) and the hit point; -1 when nothing is hit.
    virtual float PickDistance(const float* origin, const float* dir, float tol2, int& element,
                               int& second, float* hit);
    // Computes the cached centre and marks it valid; the base gives (0, 0, 0).
    virtual int CalcCenter();
    virtual void SetDisplayMode(int mode);
    // Applies p' = R p + t to every point and R to every normal; the base does nothing.
    virtual void Transform(const CQNLQTrafo& trafo);
    // Adds a copy of the object to the document; -1 when the class cannot be copied.
    virtual int Duplicate();
    // Draws the object in the current OpenGL context (label pass 1: only the annotation).
    virtual void Draw(int mode, int labelPass) = 0;
    virtual void GetInfo(std::string& text) = 0;
    // The class's own binary record.
    virtual bool Read(CFile& file) = 0;
    virtual bool Write(CFile& file) = 0;
    virtual void CalcBoundingBox() = 0;

    int GetId() const { return m_nId; }
    void SetId(int id) { m_nId = id; }
    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }
    std::string GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    int IsVisible() const { return m_nVisible; }
    void SetVisible(int visible) { m_nVisible = visible; }
    CQNLObject* GetNext() const { return m_pNext; }
    void SetNext(CQNLObject* next) { m_pNext = next; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    std::string GetLinkTag() const { return m_LinkTag; }
    void SetLinkTag(std::string tag) { m_LinkTag = std::move(tag); }
    void GetBoundingBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const;
    // Stores the box; an axis thinner than 0.0001 is widened by 0.01 on both sides.
    void SetBoundingBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
    float GetPointSize() const { return m_fPointSize; }
    void SetPointSize(float size) { m_fPointSize = size; }
    std::string GetGroupName() const { return m_GroupName; }
    void SetGroupName(std::string group) { m_GroupName = std::move(group); }
    int GetColor() const { return m_nColor; }
    void SetColor(int color) { m_nColor = color; }
    int GetColorIndex() const { return m_nColorIndex; }
    void SetColorIndex(int index) { m_nColorIndex = index; }
    void GetRotation(float r[9]) const;
    void SetRotation(const float r[9]);
    void GetTranslation(float t[3]) const;
    void SetTranslation(const float t[3]);
    void GetReferencePoint(float p[3]) const;
    void SetReferencePoint(const float p[3]);

    // The pick entry of the tools: -1 for a hidden object with the pick flag, -1 when the ray
    // misses the widened box, else PickDistance.
    float Pick(const float* origin, const float* dir, float tol2, int& element, int& second, float* hit);
    // True when the ray or the reversed ray meets the box widened by sqrt(tol2).
    bool HitsBoundingBox(const float* origin, const float* dir, float tol2);
    // The cached centre, computed on first use.
    void GetCenter(float c[3]);
    // Draws the bounding box as two loops and four joining lines in (0, 0.4, 0.9).
    void DrawBoundingBox();
    // Draws the annotation at the point in the lightened object colour, over everything.
    void DrawAnnotation(const float* point);
    // The annotation colour: each channel moved three quarters of the way to white (0..255).
    void GetAnnotationColor(int rgb[3]) const;
    // "name (group)", also with an empty group.
    std::string GetDisplayName() const;
    std::string FormatDisplayName() const { return GetDisplayName(); }
    // Tooth_L1 with suffix EP becomes Tooth_EP; names without '_' third from the end stay.
    void ReplaceNameSuffix(std::string suffix);
    // Copies box, placement, scan id, edit lock, attributes, construction record and the
    // vertex-colour flag from another object.
    void CopyAttributes(const CQNLObject* other);
    // Replaces the texture by a copy of the other object's (or none) and uploads it.
    void CopyTexture(const CQNLObject* other);
    // Uploads the texture image into the current OpenGL context with mipmaps.
    void UploadTexture();

    // Public state read and written by the object classes, the document, views and tools.
    std::string m_Annotation;
    unsigned char m_DisplayFlags = 0;
    unsigned int m_nTextureName = 0;
    bool m_bTexture = false;
    std::vector<float> m_TexCoords;
    std::unique_ptr<unsigned char[]> m_pTextureImage;
    int m_nTexWidth = 0;
    int m_nTexHeight = 0;
    float m_Center[3] = {0, 0, 0};
    bool m_bCenterValid = false;
    float m_fTransparency = 0.5f;
    int m_nColorMode = 0;
    int m_nScanId = -1;
    bool m_bPickFlag = false;
    bool m_bVertexColors = false;
    int m_nEditLock = 0;
    std::vector<int> m_Attributes;
    CQNLConstructionRecord m_ConstructionRecord;

protected:
    // The centre of a point set into the cached centre (marked valid): the mean of the points,
    // summed relative to the middle of the bounding box to keep float sums small; (0, 0, 0) for
    // no points.
    void CalcCenterOfPoints(const std::vector<CQNLPt>& points);

    int m_nId = 0;
    int m_nType = 0;
    std::string m_Name;
    int m_nVisible = 1;
    CQNLObject* m_pNext = nullptr;
    int m_nDisplayMode = 0;
    std::string m_LinkTag;
    float m_Box[6] = {-1, 1, -1, 1, -1, 1};
    float m_fPointSize = 1.0f;
    std::string m_GroupName;
    int m_nColor = 0xFFFFFF;
    int m_nColorIndex = 15;
    // Placement: identity rotation (row by row), no translation, reference point at the origin.
    float m_Translation[3] = {0, 0, 0};
    float m_Rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_ReferencePoint[3] = {0, 0, 0};
};
