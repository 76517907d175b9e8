// The cloud meshers, the border finder and the cylinder detection run at the lowest value their
// radius and angle fields take: on a patch of a real scan's points each run adds its result or
// tells the user why it cannot, never a bare "Error meshing cloud" and never nothing at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"

namespace {

// A row, its dialog's template and caption, the field set to its lowest value.
struct CLowCase {
    int command;
    int templateId;
    const char* caption;
    int field;
};
const CLowCase kLowCases[] = {
    {33196, 371, "Mesh Cloud", 1359}, {33196, 371, "Mesh Cloud", 1380},   // Mesh Cloud
    {33233, 371, "Mesh Cloud", 1380},                                     // Mesh Cloud (the second row)
    {33223, 371, "Find Border", 1359}, {33223, 371, "Find Border", 1380}, // Find Border
    {33168, 355, nullptr, 1080},       {33168, 355, nullptr, 1081},       // Velt Mesh Cloud
    {32885, 230, nullptr, 1080},       {32885, 230, nullptr, 1081},       // Mesh
    {33604, 221, "Meshing", 1137},                                        // Meshing
    {32962, 276, nullptr, 1259},                                          // Cylinder Detection
};

// Failures that name no cause.
bool Generic(const std::string& message)
{
    return (message.rfind("Error meshing cloud", 0) == 0 && message.find(": ") == std::string::npos) ||
           message == "Error finding border" ||
           message == "Meshing failed!";
}

class MesherBounds : public MeshCommandFixture {
protected:
    // The points of the scan within 8 mm of its middle vertex, with their normals.
    CObjPtCloud* AddPatch()
    {
        CObjTriMesh scan;
        ReadScan("upper_gap_16k.ply", scan);
        scan.CalcNormals();
        const CQNLPt centre = scan.m_Points[scan.m_Points.size() / 2];
        auto* cloud = new CObjPtCloud;
        for (const CQNLPt& p : scan.m_Points)
            if (std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z) < 8.0f)
                cloud->m_Points.push_back(p);
        cloud->m_bHasNormals = true;
        cloud->CalcBoundingBox();
        cloud->SetName("Patch");
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
};

} // namespace

TEST_F(MesherBounds, EachRadiusAndAngleRunsAtItsLowestValue)
{
    QNL_REQUIRE_SHARED_DATA();
    std::vector<std::string> faults;
    for (const CLowCase& c : kLowCases) {
        const CQNLNumberField* f = QnlFindNumberField(c.templateId, c.field, c.caption ? c.caption : "");
        ASSERT_NE(f, nullptr) << c.command << " field " << c.field;
        const std::string low = f->integer ? StrFormat("%.0f", f->lo) : StrFormat("%.17g", f->lo);
        const std::string name = StrFormat("command %d, field %d at %s", c.command, c.field, low.c_str());
        SCOPED_TRACE(name);
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        HeadlessUI().Reset();
        HeadlessDialogs().m_ModalScript.clear();
        CObjPtCloud* patch = AddPatch();
        ASSERT_GT(patch->GetNumPoints(), 300);
        bool typed = false;
        std::string refusal;
        HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& d) {
            if (d.GetTemplateId() == c.templateId) {
                typed = d.UserSetText(c.field, low) && d.UserLeaveEdit(c.field);
                if (!HeadlessUI().m_Messages.empty())
                    refusal = HeadlessUI().m_Messages.back();
            }
            d.UserClick(IDOK);
        });
        RunOn(c.command, {patch});
        HeadlessDialogs().m_ModalScript.clear();
        ASSERT_TRUE(typed) << "the dialog opened with the field";
        // A result beside or in place of the patch (the keep box may move the patch to the step).
        bool added = false;
        for (CQNLObject* o : Objects())
            added = added || o != patch;
        const std::vector<std::string>& shown = HeadlessUI().m_Messages;
        if (!refusal.empty())
            faults.push_back(name + ": the field refused its lowest value: " + refusal);
        else if (!added && shown.empty())
            faults.push_back(name + ": nothing added and nothing said");
        else if (!added && Generic(shown.back()))
            faults.push_back(name + ": \"" + shown.back() + "\" names no cause");
    }
    std::string names;
    for (const std::string& f : faults)
        names += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << names;
}
