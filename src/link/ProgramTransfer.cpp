#include "ProgramTransfer.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "LinkTexts.h"
#include "ProgramFrameLayout.h"
#include "SerialLink.h"
#include "Waiter.h"

#include "model/ProgramImage.h"

namespace {

QString text(const char *t)
{
    return QString::fromLatin1(t);
}

} // namespace

ProgramTransfer::ProgramTransfer(LinkContext context)
    : m_context(context)
{ }

bool ProgramTransfer::handshake()
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;
    const QByteArray greeting = deviceFrame(session.deviceId, CommandBody::hello());

    link.write(greeting);
    if (awaitReply(m_context, greeting, HandshakeReads, HandshakeWaitMs)) {
        observer.statusMessage(text(LinkText::ConnectionSuccessful));
        observer.connectionStatus(
            connectionStatusLine(session.deviceId, QStringLiteral("00"), session.portIndex, true));
        observer.tone(LinkObserver::Tone::Success);
        return true;
    }
    observer.tone(LinkObserver::Tone::Failure);
    observer.statusMessage(text(LinkText::ConnectionFailed));
    observer.connectionStatus(connectionStatusLine(session.deviceId, QStringLiteral("00"), session.portIndex, false));
    link.close();
    return false;
}

bool ProgramTransfer::download(const ProgramImage &image)
{
    SerialLink &link = m_context.link;
    LinkObserver &observer = m_context.observer;
    const QByteArray id = m_context.session.deviceId;
    const QByteArray frame = buildDownloadFrame(image, id);
    const QByteArray refusal = deviceFrame(id, "P000");

    link.discard();
    link.setReadLength(DownloadReadLength);
    link.write(frame);
    observer.statusMessage(text(LinkText::Downloading));
    for (int failures = 0;;) {
        m_context.waiter.wait(TransferWaitMs);
        const QByteArray reply = link.read();
        if (!link.isOpen())
            break; // the device vanished
        if (reply != refusal) {
            observer.statusMessage(text(LinkText::DownloadOver));
            observer.tone(LinkObserver::Tone::Success);
            return true;
        }
        observer.statusMessage(text(LinkText::DownloadRetrying));
        link.discard();
        link.write(frame);
        if (++failures >= TransferFailures)
            break;
    }
    observer.tone(LinkObserver::Tone::Failure);
    observer.statusMessage(text(LinkText::DownloadFailed));
    link.close();
    return false;
}

bool ProgramTransfer::upload(bool quiet)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;
    const QByteArray request = deviceFrame(session.deviceId, CommandBody::upload());
    const QByteArray start = deviceFrame(session.deviceId, 'Q');

    link.discard();
    link.setReadLength(ProgramFrameLayout::UploadLength);
    link.write(request);
    if (!quiet)
        observer.statusMessage(text(LinkText::Uploading));
    for (int failures = 0;;) {
        m_context.waiter.wait(TransferWaitMs);
        session.lastReply = link.read();
        // Exactly 1030 characters: a longer reply leaves characters behind.
        if (session.lastReply.size() == ProgramFrameLayout::UploadLength && session.lastReply.startsWith(start)
            && link.bytesAvailable() == 0)
            return true;
        if (!link.isOpen())
            break; // the device vanished
        if (!quiet)
            observer.statusMessage(text(LinkText::UploadRetrying));
        link.discard();
        link.write(request);
        if (++failures >= TransferFailures)
            break;
    }
    observer.tone(LinkObserver::Tone::Failure);
    observer.statusMessage(text(LinkText::UploadFailed));
    observer.statusMessage(text(LinkText::CheckHardware));
    link.close();
    return false;
}

UploadDecode ProgramTransfer::applyUpload(ProgramImage &image)
{
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;
    const UploadDecode result = decodeUpload(session.lastReply, image);
    observer.connectionStatus(connectionStatusLine(session.deviceId, image.programIdText(), session.portIndex, true));
    session.lastReply.clear();
    if (result.dataError) {
        observer.tone(LinkObserver::Tone::Failure);
        observer.warning(text(LinkText::DataErrorTitle), text(LinkText::DataErrorText));
    }
    return result;
}
