/*
 * Checks what a freshly built object reports and how its box, names, picking, centre and copies
 * behave, using CTestObject instances on the stack with no list involved. The setters prepare one
 * object, and the getters or public members are then compared with worked values. Copying is
 * checked for what it transfers and also for what it must leave alone. The last test replaces the
 * global application context and restores it before returning, because that pointer is shared with
 * other code.
 */
#include <gtest/gtest.h>

#include "core/model/CQNLAfxObject.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLAppContext.h"
#include "tests/support/CTestObject.h"

TEST(ObjectBase, NewObjectDefaults)
{
    CTestObject o;
    EXPECT_EQ(o.IsVisible(), 1);
    EXPECT_EQ(o.GetColor(), 0xFFFFFF);
    EXPECT_EQ(o.GetColorIndex(), 15);
    EXPECT_FLOAT_EQ(o.GetPointSize(), 1.0f);
    EXPECT_FLOAT_EQ(o.m_fTransparency, 0.5f);
    EXPECT_EQ(o.m_nScanId, -1);
    float b[6];
    o.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Bounds come as min and max per axis, x first, so the default box is a cube of side 2 about
    // the origin.
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{-1, 1, -1, 1, -1, 1}));
    EXPECT_FALSE(o.m_bPickFlag || o.m_bVertexColors || o.m_bTexture || o.m_bCenterValid);
    EXPECT_EQ(o.m_nEditLock, 0);
    EXPECT_EQ(o.m_nColorMode, 0);
    EXPECT_EQ(o.m_ConstructionRecord.m_nElementType, -1);
    EXPECT_EQ(o.m_ConstructionRecord.m_nVersion, 1);
    EXPECT_TRUE(o.m_ConstructionRecord.m_Data.empty());
}

TEST(ObjectBase, BoundingBoxWidensThinAxes)
{
    CTestObject o;
    // The x extent is 0 and the z extent 0.00005, so both are widened by 0.01 at each end: x
    // becomes 0.99 to 1.01 and z becomes 1.99 to 2.01005. The y extent of 5 must stay untouched.
    o.SetBoundingBox(1, 1, 0, 5, 2, 2.00005f);
    float b[6];
    o.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_FLOAT_EQ(b[0], 0.99f);
    EXPECT_FLOAT_EQ(b[1], 1.01f);
    EXPECT_FLOAT_EQ(b[2], 0.0f);
    EXPECT_FLOAT_EQ(b[3], 5.0f);
    EXPECT_FLOAT_EQ(b[4], 1.99f);
    EXPECT_FLOAT_EQ(b[5], 2.01005f);
}

TEST(ObjectBase, DisplayNameAndNameSuffix)
{
    CTestObject o("FixedModel", "Imported");
    EXPECT_EQ(o.GetDisplayName(), "FixedModel (Imported)");
    o.SetGroupName("");
    EXPECT_EQ(o.FormatDisplayName(), "FixedModel ()");

    // The two names without an underscore stay as they are. In the other two, the two characters
    // after the underscore give way to the new suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"AB", "AB"}, {"Model", "Model"}, {"Crown_11", "Crown_EP"}, {"Tooth_L1", "Tooth_EP"}};
    for (const auto& [before, after] : cases) {
        o.SetName(before);
        o.ReplaceNameSuffix("EP");
        EXPECT_EQ(o.GetName(), after);
    }
}

TEST(ObjectBase, PickRespectsPickFlagAndBox)
{
    CTestObject o;
    o.SetBoundingBox(0, 1, 0, 1, 0, 1);
    const float origin[3] = {0.5f, 0.5f, 5.0f};
    const float down[3] = {0, 0, -1};
    const float up[3] = {0, 0, 1};
    int e = -1, s = -1;
    float hit[3];
    EXPECT_FLOAT_EQ(o.Pick(origin, down, 0.01f, e, s, hit), 2.5f);
    EXPECT_FLOAT_EQ(o.Pick(origin, up, 0.01f, e, s, hit), 2.5f) << "the reversed ray counts too";
    // This ray runs parallel to z at x = y = 5, so neither direction along it meets the unit box,
    // and a miss is reported as -1.
    const float aside[3] = {5.0f, 5.0f, 5.0f};
    EXPECT_FLOAT_EQ(o.Pick(aside, down, 0.01f, e, s, hit), -1.0f);

    // Visibility matters only together with m_bPickFlag: the hidden object is still hit while the
    // flag is off and is missed once it is on.
    o.SetVisible(0);
    EXPECT_FLOAT_EQ(o.Pick(origin, down, 0.01f, e, s, hit), 2.5f) << "hidden without pick flag";
    o.m_bPickFlag = true;
    EXPECT_FLOAT_EQ(o.Pick(origin, down, 0.01f, e, s, hit), -1.0f);
}

TEST(ObjectBase, CenterAnnotationColourAndCopies)
{
    CTestObject o;
    float c[3] = {9, 9, 9};
    // The qualified name runs the base class version even if a derived class overrides it. The 9s
    // in c show that GetCenter really writes the zeros.
    o.CQNLObject::CalcCenter();
    o.GetCenter(c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 0}));

    int rgb[3];
    o.SetColor(0x0000FF); // pure red as a Windows colour reference
    o.GetAnnotationColor(rgb);
    // Red is already full and stays 255, while the two empty channels rise to 191, which is 0.75 *
    // 255 cut to an integer.
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 191, 191}));

    CTestObject src("Src", "G");
    src.m_nScanId = 4;
    src.m_Attributes = {1, 2};
    src.m_ConstructionRecord.m_nElementType = 4;
    src.m_ConstructionRecord.m_Data = {1, 2, 3};
    src.m_bVertexColors = true;
    src.SetColor(0x00FF00);
    CTestObject dst("Dst");
    dst.CopyAttributes(&src);
    EXPECT_EQ(dst.m_nScanId, 4);
    EXPECT_EQ(dst.m_Attributes, src.m_Attributes);
    EXPECT_TRUE(dst.m_bVertexColors);
    EXPECT_EQ(dst.GetName(), "Dst") << "names and colours are not attributes";
    EXPECT_EQ(dst.GetColor(), 0xFFFFFF);
    dst.m_ConstructionRecord.m_Data[0] = 99;
    EXPECT_EQ(src.m_ConstructionRecord.m_Data[0], 1) << "the record is a deep copy";

    // The source has no texture, so copying from it must remove the one dst holds, flag and
    // coordinates alike.
    dst.m_bTexture = true;
    dst.m_TexCoords = {0.5f};
    dst.CopyTexture(&src);
    EXPECT_FALSE(dst.m_bTexture);
    EXPECT_TRUE(dst.m_TexCoords.empty());
    EXPECT_EQ(dst.Duplicate(), -1);
}

TEST(ObjectBase, ContextIsCapturedOnceAndMathPointsIntoTheObject)
{
    CTestObject first;
    CTestObject second;
    EXPECT_EQ(first.m_pDoc, second.m_pDoc);
    EXPECT_EQ(first.m_pView, second.m_pView);
    EXPECT_EQ(first.m_pApp, second.m_pApp);
    EXPECT_EQ(first.m_pMonitor, CQNLMonitor::GetInstance());
    // Each object must point at its own m_MathCore; a pointer into another object would dangle
    // once that object was destroyed.
    EXPECT_EQ(first.m_pMath, &first.m_MathCore);
    EXPECT_EQ(second.m_pMath, &second.m_MathCore);

    // Another view becoming active later does not change what new objects see.
    CQNLFixedAppContext other(reinterpret_cast<CQNLDoc*>(0x10), reinterpret_cast<CQNLView*>(0x20), nullptr);
    // The replacement context lives on this test's stack, so the old pointer must be put back
    // before returning or the global one would dangle.
    CQNLAppContext* saved = QnlAppContext();
    SetQnlAppContext(&other);
    CTestObject third;
    EXPECT_EQ(third.m_pView, first.m_pView);
    EXPECT_EQ(third.m_pDoc, first.m_pDoc);
    SetQnlAppContext(saved);
}
