#pragma once
// A scan opened in the real program as the model that carries the colour markings: "FixedModel",
// laid flat (teeth up) and painted grey, seen from the top in the left pane.
#include <filesystem>
#include <string>

#include "tests/casting/PaintedMarkings.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/ScanInProgram.h"

// Fresh settings for a run on the painted scan: the order archive in its own folder (returned),
// the construction dimensions not stored.
inline std::filesystem::path UsePaintedRunSettings(const std::string& name)
{
    const std::filesystem::path folder = UseFreshSettingsWithOrders(name);
    QnlProfile().WriteProfileInt("CASTCONST", "StoreDimensions", 0);
    return folder;
}

// Opens the scan (its object named objectName) as "FixedModel", laid flat and grey; null when it
// did not open or cannot be laid flat.
inline CObjTriMesh* OpenGreyFixedModel(CProgramRun& run, const std::string& file, const char* objectName)
{
    CObjTriMesh* model = OpenFixedModel(run, file, objectName);
    if (!model || !LayFlatAndGrey(*model))
        return nullptr;
    return model;
}

// The left pane's view turned to the top and drawn with the model as it is now (its display list
// made anew after painting); null when the pane holds no view.
inline CQNLView* TopViewOnModel(CProgramRun& run, CObjTriMesh& model)
{
    model.InvalidateDisplayList();
    return ShowLeftView(run, EViewSide::kAbove);
}

// Construction > Automated Construction as the user runs it: its message (what it found of each
// marking kind and built, what it could not build) is read and confirmed; the message, empty
// when the entry was greyed or no message came.
inline std::string RunAutomatedConstruction(CProgramRun& run)
{
    std::string told;
    bool shown = false;
    AcceptNextMessageBox(told, shown);
    if (!run.Choose("Automated Construction", "&Construction"))
        return {};
    WaitFor(shown, 3000);
    return told;
}
