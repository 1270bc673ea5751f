#pragma once

#include <QString>

// How the delay panels write a delay of n steps.
namespace DelayTexts {

QString entryMs(quint64 steps);   // "%.4f" ms, the entry field
QString totalMs(quint64 steps);   // "%8.4f" ms, the total read-out
QString metres(quint64 steps);    // "%8.4f"
QString wholeFeet(quint64 steps); // "%04d"
QString inches(quint64 steps);    // "%5.2f" of the feet's fraction times 12

} // namespace DelayTexts
