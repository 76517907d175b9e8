#pragma once
// The user's centre mark of a model: a one-point cloud of the model's name in group "Partial".
// It marks a point of the stump axis of a partial stump model and the centre of an inlay
// cavity. Only the model's own mark counts, so that marks of other models in the same document
// do not move this model's axis.

#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "objects/CObjPtCloud.h"

// The mark's point, or null when the document holds no such mark.
inline const CQNLPt* FindCentreMark(CQNLDoc* document, const CQNLObject& model)
{
    CQNLDocInterface* doc = QnlDocCalls(document);
    if (!doc)
        return nullptr;
    auto* marker = dynamic_cast<CObjPtCloud*>(doc->GetObjectList().FindByNameAndGroup(model.GetName(), "Partial"));
    if (!marker || marker == &model || marker->m_Points.size() != 1)
        return nullptr;
    return &marker->m_Points[0];
}
