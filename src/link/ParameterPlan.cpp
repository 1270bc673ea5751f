#include "ParameterPlan.h"

#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

namespace ParameterPlanner {

ParameterPlan between(const ProgramImage &from, const ProgramImage &to)
{
    // Until every field has its command, everything that differs goes by
    // download.
    ParameterPlan plan;
    for (const FieldDifference &d : ProgramComparison::compare(from, to))
        plan.downloadOnly << d.name;
    return plan;
}

} // namespace ParameterPlanner
