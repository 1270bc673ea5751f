#include "MemoryRig.h"

#include "link/LinkTexts.h"
#include "link/ProgramMemoryTexts.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/dialogs/DeviceInfoDialog.h"

#include <QPushButton>
#include <QTest>

namespace {

const QByteArray DeviceText = padText("Rack 2, left side", 256);

struct InfoRig : MemoryRig {
    InfoRig()
    {
        DeviceState s = device.state();
        s.deviceInfo = DeviceText;
        device.setState(s);
    }
};

} // namespace

class TestDeviceInfoDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheDevicesText()
    {
        InfoRig rig;
        DeviceInfoDialog dialog(rig.context);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Device Information Modify"));
        QCOMPARE(rig.main.writes(), QList<QByteArray>{"(07X"});
        QCOMPARE(dialog.textEdit()->toPlainText(), QString::fromLatin1(DeviceText));
        QCOMPARE(dialog.savedText(), DeviceText);
        QCOMPARE(dialog.textEdit()->maxLength(), 256);
        QCOMPARE(rig.observer.messages, QStringList{MemoryText::DeviceInfoListed});
        QVERIFY(rig.session.linkIdle);
    }

    // The device hangs up as "X" (opening) or "Y" ("Modify Confirm") reaches
    // it: the session ends as any loss of the main window's port ends it,
    // and the dialog adds no "Responsion Error!" of its own.
    void deviceVanishingEndsTheSession_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("reading") << QByteArray("X");
        QTest::newRow("writing") << QByteArray("Y");
    }

    void deviceVanishingEndsTheSession()
    {
        QFETCH(QByteArray, command);
        InfoRig rig;
        rig.hangUpOn(command);
        DeviceInfoDialog dialog(rig.context);
        dialog.textEdit()->setPlainText(QStringLiteral("Rack 3"));
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        QVERIFY(rig.main.writes().constLast().startsWith("(07" + command));
        QCOMPARE(rig.observer.messages.constLast(), QString::fromLatin1(LinkText::PortLost));
        QVERIFY(!rig.observer.messages.contains(QString::fromLatin1(MemoryText::ResponseError)));
        QCOMPARE(rig.observer.failureTones(), 1);
        QCOMPARE(rig.observer.connectedChanges, QList<bool>{false});
        QCOMPARE(rig.observer.lines.constLast().right(18), QStringLiteral("------No Connected"));
        QVERIFY(!rig.session.connected);
        QVERIFY(!rig.main.isOpen());
    }

    void unchangedTextSendsNothing()
    {
        InfoRig rig;
        DeviceInfoDialog dialog(rig.context);
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        QCOMPARE(rig.main.writes(), QList<QByteArray>{"(07X"});
        // Nor does a text whose dots were taken away: filled, it is the same.
        dialog.textEdit()->setPlainText(QStringLiteral("Rack 2, left side"));
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        QCOMPARE(rig.main.writes(), QList<QByteArray>{"(07X"});
        QCOMPARE(dialog.textEdit()->toPlainText(), QString::fromLatin1(DeviceText));
    }

    void tenCharacterTextIsFilledShownAndWritten()
    {
        InfoRig rig;
        DeviceInfoDialog dialog(rig.context);
        dialog.textEdit()->clear();
        QTest::keyClicks(dialog.textEdit(), QStringLiteral("0123456789"));
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        const QByteArray padded = "0123456789" + QByteArray(246, '.');
        QCOMPARE(rig.main.writes(), (QList<QByteArray>{"(07X", "(07Y" + padded}));
        QCOMPARE(dialog.textEdit()->toPlainText(), QString::fromLatin1(padded));
        QCOMPARE(rig.deviceState().deviceInfo, padded);
        QCOMPARE(dialog.savedText(), padded);
        QCOMPARE(rig.observer.messages.constLast(), QString::fromLatin1(MemoryText::DeviceInfoModified));
        QCOMPARE(rig.observer.tones.constLast(), LinkObserver::Tone::Success);
        QVERIFY(rig.session.linkIdle);
        // A second confirm without a change sends nothing more.
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        QCOMPARE(rig.main.writes().size(), 2);
    }

    void parenthesesCannotBeTyped()
    {
        InfoRig rig;
        DeviceInfoDialog dialog(rig.context);
        dialog.textEdit()->clear();
        QTest::keyClicks(dialog.textEdit(), QStringLiteral("(Rack)"));
        QCOMPARE(dialog.textEdit()->toPlainText(), QStringLiteral("Rack"));
        QTest::keyClicks(dialog.textEdit(), QString(300, QLatin1Char('x')));
        QCOMPARE(dialog.textEdit()->toPlainText().size(), 256);
    }

    void withThePortClosedTheTextIsEmptyAndNothingIsSent()
    {
        InfoRig rig;
        rig.main.close();
        DeviceInfoDialog dialog(rig.context);
        QCOMPARE(dialog.textEdit()->toPlainText(), QString());
        QTest::keyClicks(dialog.textEdit(), QStringLiteral("abc"));
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        QVERIFY(rig.main.writes().isEmpty());
        QVERIFY(rig.observer.messages.isEmpty());
    }

    void silentDeviceGivesResponsionErrorAndTheTextIsStillKept()
    {
        InfoRig rig;
        rig.silenceDevice(true);
        DeviceInfoDialog dialog(rig.context);
        QCOMPARE(rig.observer.messages, QStringList{MemoryText::ResponseError});
        QCOMPARE(rig.observer.failureTones(), 1);
        QTest::keyClicks(dialog.textEdit(), QStringLiteral("abc"));
        QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
        QCOMPARE(rig.main.writes().size(), 2);
        QCOMPARE(rig.observer.failureTones(), 2);
        QCOMPARE(dialog.savedText(), "abc" + QByteArray(253, '.'));
        QCOMPARE(rig.waiter.now(), 2 * (50 + 300 * 10));
    }

    void enterDoesNothingAndCancelCloses()
    {
        InfoRig rig;
        DeviceInfoDialog dialog(rig.context);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.modifyButton()->setFocus();
        QTest::keyClick(dialog.modifyButton(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(rig.main.writes().size(), 1);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(rig.main.writes().size(), 1);
    }

    void placedBesideTheMainWindow()
    {
        InfoRig rig;
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 800, 600);
        mainWindow.show();
        DeviceInfoDialog dialog(rig.context, &mainWindow);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.pos(), mainWindow.pos() + QPoint(260, 348));
    }
};

QTEST_MAIN(TestDeviceInfoDialog)
#include "tst_deviceinfodialog.moc"
