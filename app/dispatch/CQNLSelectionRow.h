#pragma once
// The commonest row: one member of a framework function class on the whole stage-1 selection,
// offered on the kinds of object given, then the views are updated.
//
//   rows.Register(32970, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshFunc::SplitMeshesCommand",
//                                        &CQNLMeshFunc::SplitMeshesCommand));

#include <string>
#include <utility>
#include <vector>

#include "app/dispatch/CQNLRowCall.h"

template <class Func>
CQNLCommandRowData QnlSelectionRow(std::vector<int> stage1Types, std::string name,
                                   void (Func::*member)(const std::vector<CQNLObject*>&))
{
    return QnlOfferedOn(std::move(stage1Types),
                        QnlDirectRow(QnlRowCall(std::move(name), {EQnlRowArg::kStage1}, member)));
}
