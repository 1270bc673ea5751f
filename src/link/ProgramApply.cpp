#include "ProgramApply.h"

#include "model/ProgramImage.h"

ProgramApply::ProgramApply(LinkContext context)
    : m_context(context)
{ }

ProgramApply::Result ProgramApply::run(const ProgramImage &deviceHolds, const ProgramImage &target,
                                       ProgramImage &readBackImage)
{
    Result r;
    r.plan = ParameterPlanner::between(deviceHolds, target);
    r.byCommands = r.plan.byCommands();
    readBackImage = deviceHolds;
    r.problem = QStringLiteral("not built yet");
    return r;
}
