#pragma once

#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <QStringList>
#include <QTest>

// Checks that the device holds `image` in every field a trip through the
// device carries; a failure names each field that differs, the device's
// value first. `what` says when the check is made.
inline void verifyDeviceHolds(const ProgramImage &device, const ProgramImage &image, const char *what)
{
    const QList<FieldDifference> differences
        = ProgramComparison::compare(device, image, ProgramComparison::Scope::DeviceTransfer);
    QStringList lines;
    for (const FieldDifference &d : differences)
        lines << QStringLiteral("%1: %2 / %3").arg(d.name, d.first, d.second);
    QVERIFY2(differences.isEmpty(),
             qPrintable(QLatin1String(what) + QLatin1String(": ") + lines.join(QLatin1String("; "))));
}
