#include "ConnectSequence.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "LinkTexts.h"
#include "ProgramTransfer.h"
#include "SerialLink.h"

#include "model/ProgramImage.h"

ConnectSequence::ConnectSequence(LinkContext context, ProgramImage &image)
    : m_context(context)
    , m_image(image)
{ }

ConnectSequence::Result ConnectSequence::run(const ConnectRequest &request)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;
    Result result;

    if (!session.hasPort())
        return result;

    session.deviceId = DeviceSession::deviceIdText(request.deviceNumber);
    observer.connectionStatus(connectionStatusLine(session.deviceId, QStringLiteral("00"), session.portIndex, false));
    observer.statusMessage(QString::fromLatin1(LinkText::Connecting));

    ProgramTransfer transfer(m_context);
    if (!openPort(link, request.portPath, HandshakeReadLength)) {
        observer.statusMessage(QString::fromLatin1(LinkText::PortInitFailed));
        result.outcome = Outcome::PortFailed;
        return result;
    }

    // From the greeting on the meter poll is held off; a connect that fails
    // leaves it so, as there is no session to poll.
    LinkGuard busy(m_context, LinkGuard::Idle::StaysCleared);
    const bool greeted = transfer.handshake();
    if (!greeted || !link.isOpen()) {
        result.outcome = Outcome::HandshakeFailed;
        return result;
    }

    if (request.download) {
        if (!transfer.download(m_image)) {
            result.outcome = Outcome::DownloadFailed;
            return result;
        }
        result.downloaded = true;
    }

    if (!transfer.upload(result.downloaded)) {
        result.outcome = Outcome::UploadFailed;
        return result;
    }

    result.upload = transfer.applyUpload(m_image);
    observer.programReplaced(ProgramReplacement::Upload);
    if (!result.downloaded) {
        observer.statusMessage(QString::fromLatin1(LinkText::UploadOk));
        observer.tone(LinkObserver::Tone::Success);
    }
    busy.setIdleAtEnd(true);
    busy.endIdle();
    session.connected = true;
    observer.connectedChanged(true);
    if (request.requestMeters)
        link.write(deviceFrame(session.deviceId, CommandBody::meterRequest()));
    result.outcome = Outcome::Connected;

    // Whole reads again for the receive path.
    busy.restoreReadsTo(0, LinkGuard::When::PortOpen);
    busy.endReads();
    if (link.isOpen())
        link.discard();
    return result;
}
