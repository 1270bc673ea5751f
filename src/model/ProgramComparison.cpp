#include "ProgramComparison.h"

#include "ProgramImage.h"

namespace ProgramComparison {

QList<FieldDifference> compare(const ProgramImage &first, const ProgramImage &second, Scope scope)
{
    QList<FieldDifference> out;
    if (first == second)
        return out;
    const QList<ProgramFieldValue> a = ProgramFields::list(first);
    const QList<ProgramFieldValue> b = ProgramFields::list(second);
    // Both lists name the same fields in the same order.
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        if (scope == Scope::DeviceTransfer && !a[i].carriedByDevice)
            continue;
        if (a[i].code != b[i].code)
            out.append(FieldDifference{a[i].name, a[i].valueText(), b[i].valueText()});
    }
    return out;
}

} // namespace ProgramComparison
