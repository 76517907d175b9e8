#include "commands/scanmodules/VeltCloudCommand.h"

#include <cstdio>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/model/CQNLObject.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"

std::string QnlVeltErrorText(const char* format, const CQNLObject* object)
{
    char text[512];
    const std::string name = object ? object->GetName() : std::string();
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

void QnlVeltForEachCloud(CQNLDoc& doc, const CVeltCommandTexts& texts, const std::vector<CQNLObject*>& selection,
                         int keepSource, const std::function<int(CObjPtCloud*, CObjPtCloud*)>& work,
                         const std::function<void(CObjPtCloud*, CObjPtCloud*)>& done)
{
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    // A copy: results replacing their sources change the document's selection.
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(doc, texts.step, texts.status);
    const int timer = monitor->StartTimer();
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(object);
        auto* result = new CObjPtCloud;
        if (work(cloud, result) < 0 || result->GetNumPoints() == 0) {
            CQNLToolboxCommand::Fail(result, QnlVeltErrorText(texts.error, cloud));
            continue;
        }
        command.AddResult(cloud, result, keepSource, texts.group, true);
        if (done)
            done(cloud, result);
    }
    monitor->LogElapsed(timer, texts.timer);
}
