#pragma once

#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "Transcript.h"

#include "link/DeviceSession.h"
#include "link/LinkContext.h"

#include <QTest>

// The link-level tests' common rig: a fake port on the fake clock, the
// observer and the session, all writing into one transcript. The port is
// open and the transcript empty when a test starts.
struct LinkRig {
    Transcript transcript;
    FakeWaiter waiter{&transcript};
    FakeSerialLink link{&waiter, &transcript};
    RecordingObserver observer{&transcript};
    DeviceSession session;
    LinkContext context{link, waiter, session, observer};

    LinkRig(const QByteArray &deviceId, const QString &portPath)
    {
        session.deviceId = deviceId;
        link.setPortName(portPath);
        link.open();
        transcript.clear();
    }
};

// Compares the transcript with a fixture of tests/link/transcripts.
inline void compareWithFixture(const Transcript &t, const QString &name)
{
    QString error;
    const QStringList expected = Transcript::load(QStringLiteral(CORVANE_LINK_FIXTURES "/") + name, &error);
    QVERIFY2(!expected.isEmpty(), qPrintable(error));
    const QString diff = Transcript::difference(expected, t.lines());
    QVERIFY2(diff.isEmpty(), qPrintable(name + QLatin1String(": ") + diff));
}
