#pragma once
// A scan in the real program as the casting tools take it: opened as the model they work on
// ("FixedModel"), and the left pane's view fitted to the scene and turned to the side the test
// looks from, drawn.

#include <string>

#include "tests/qt/ProgramRun.h"

// Opens the scan file in the run as the user does and names its mesh (the object objectName)
// "FixedModel"; null where the file did not open or holds no mesh of that name.
inline CObjTriMesh* OpenFixedModel(CProgramRun& run, const std::string& file, const char* objectName)
{
    CObjTriMesh* model = OpenScanMesh(run, file, objectName);
    if (model)
        model->SetName("FixedModel");
    return model;
}

// The view of the left pane; null when the pane holds no view.
inline CQNLView* LeftPaneView(CProgramRun& run)
{
    return dynamic_cast<CQNLView*>(run.window->Pane(kLeftPane)->Client());
}

// The side a view looks at the scene from, as the view's tool bar turns it.
enum class EViewSide { kBelow, kAbove, kFront };

// The view turned to look from the side (its centre and zoom kept), drawn.
inline void TurnView(CQNLView& view, EViewSide side)
{
    switch (side) {
    case EViewSide::kBelow:
        view.m_OpenGLFunc.SetBottomView();
        break;
    case EViewSide::kAbove:
        view.m_OpenGLFunc.SetTopView();
        break;
    case EViewSide::kFront:
        view.m_OpenGLFunc.SetFrontView();
        break;
    }
    view.Redraw();
    QApplication::processEvents();
}

// The scene fitted into the view and seen from the side, drawn.
inline void ShowScene(CQNLDoc& doc, CQNLView& view, EViewSide side)
{
    doc.UpdateAllViews(0);
    TurnView(view, side);
}

// The left pane's view with the scene fitted into it and seen from the side, drawn; null when
// the pane holds no view.
inline CQNLView* ShowLeftView(CProgramRun& run, EViewSide side)
{
    CQNLView* view = LeftPaneView(run);
    if (view)
        ShowScene(run.Doc(), *view, side);
    return view;
}
