#include "platform/CQNLOutputSink.h"

namespace {
CQNLOutputSinkFactory& Factory()
{
    static CQNLOutputSinkFactory factory;
    return factory;
}
} // namespace

void SetQnlOutputSinkFactory(CQNLOutputSinkFactory factory)
{
    Factory() = std::move(factory);
}

CQNLOutputSink* CreateQnlOutputSink()
{
    return Factory() ? Factory()() : nullptr;
}
