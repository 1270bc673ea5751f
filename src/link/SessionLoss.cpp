#include "SessionLoss.h"

#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "LinkTexts.h"

#include "model/ProgramImage.h"

void endLostSession(const LinkContext &context, const ProgramImage &image)
{
    DeviceSession &session = context.session;
    LinkObserver &observer = context.observer;
    observer.statusMessage(QString::fromLatin1(LinkText::PortLost));
    observer.tone(LinkObserver::Tone::Failure);
    if (!session.connected)
        return;
    session.connected = false;
    // No more meter polls: the flag stays cleared until a new session.
    const LinkGuard ended(context, LinkGuard::Idle::StaysCleared);
    observer.connectionStatus(connectionStatusLine(session.deviceId, image.programIdText(), session.portIndex, false));
    observer.connectedChanged(false);
}
