#include "LinkObserver.h"

LinkObserver::~LinkObserver() = default;

void LinkObserver::statusMessage(const QString &)
{ }
void LinkObserver::connectionStatus(const QString &)
{ }
void LinkObserver::tone(Tone)
{ }
void LinkObserver::warning(const QString &, const QString &)
{ }
void LinkObserver::programReplaced(ProgramReplacement)
{ }
void LinkObserver::connectedChanged(bool)
{ }
void LinkObserver::meterUpdate(const MeterReading &, const MeterLamps &)
{ }
