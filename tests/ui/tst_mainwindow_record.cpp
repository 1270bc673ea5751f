/*
 * Runs the main window against a virtual device and checks the record it keeps of its serial
 * traffic. One rig is set up once, then started before and stopped after each test, so a test gets
 * a started window that is not yet connected. Dialogs are answered by a handler put into the rig's
 * prompts before the call that opens them. A finished record is parsed back into short strings, so
 * expectations read like lines of the record. The last test needs no device: it feeds argument
 * lists to the parser behind --record.
 */
#include "DeviceWindowRig.h"
#include "TestFiles.h"

#include "link/LineRecordFormat.h"
#include "link/SerialLink.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/main/Application.h"
#include "ui/main/MainMenus.h"
#include "ui/main/MainWindow.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using LineRecordFormat::Direction;

namespace {

// Upper limit in milliseconds for a wait that ends as soon as its condition holds, so the full
// time is spent only when the test is about to fail.
constexpr int LongWaitMs = 20000;

// "link dir bytes" of each frame written and each event, in order.
QStringList writtenIn(const QString &path)
{
    LineRecordFormat::Record record;
    QString problem;
    // A record that does not parse yields its problem text as the single entry, so the reason
    // shows up in the failed comparison of the caller.
    if (!LineRecordFormat::parse(readFile(path), &record, &problem))
        return {problem};
    // Answers from the device are left out, so they cannot shift the positions the tests compare.
    // A frame "(01hello" written on link "main" becomes "main > (01hello"; events carry '#' in
    // place of '>'.
    QStringList out;
    for (const LineRecordFormat::Entry &e : std::as_const(record.entries))
        if (e.direction != Direction::Received)
            out << QString::fromLatin1(e.link + ' ' + char(e.direction) + ' ' + e.bytes);
    return out;
}

} // namespace

// The window's record of the line against the virtual device: its own port
// and the program list's, from start to stop, and the program's --record.
class TestMainWindowRecord : public QObject
{
    Q_OBJECT

private:
    DeviceWindowRig m_rig{1};
    // Counts the starts of the rig, which gives each run its own link name: com1-1, com1-2 and so
    // on.
    int m_runs = 0;

private Q_SLOTS:
    void initTestCase() { m_rig.setUp(); }
    void init()
    {
        // QtTest calls init before every test function and again before every data row, so the
        // rows of startArguments use up numbers too.
        m_rig.start(DeviceState::factory(), {.linkName = QStringLiteral("com1-%1").arg(++m_runs), .activate = false});
    }
    void cleanup() { m_rig.stop(); }

    // The record starts before the connection and stops before the disconnection; that order is
    // what puts the hello into the file and keeps the bye out.
    void recordsBothPortsUntilStopped()
    {
        MainWindow &window = m_rig.window();
        const QString path = m_rig.filePath(QStringLiteral("line.txt"));
        QVERIFY(!window.isRecording());
        // startRecord answers with an empty string on success and with the reason otherwise, so a
        // failure prints that reason.
        QCOMPARE(window.startRecord(path), QString());
        QVERIFY(window.isRecording());
        QCOMPARE(window.recordPath(), path);

        m_rig.connectThroughTheDeviceList();
        // A failed check inside the helper returns from the helper only; without this test the
        // rest would run on a window that is not connected.
        if (QTest::currentTestFailed())
            return;
        // The program list reads the slots on a port of its own.
        bool listed = false;
        // The handler holds the dialog open until its list timer has stopped, then rejects it. A
        // dialog of another type leaves `listed` false and fails the check below.
        m_rig.prompts().onDialog = [&listed](QDialog &dialog) {
            if (auto *list = qobject_cast<ProgramListDialog *>(&dialog))
                listed = QTest::qWaitFor([list] { return !list->listTimer().isActive(); }, LongWaitMs);
            return int(QDialog::Rejected);
        };
        window.menuCommand(MainMenus::ProgramList);
        // The handler refers to a local variable, so it must not outlive this test in the shared
        // rig.
        m_rig.prompts().onDialog = nullptr;
        QVERIFY(listed);

        window.stopRecord();
        QVERIFY(!window.isRecording());
        QCOMPARE(window.recordPath(), QString());
        m_rig.disconnectThroughTheDeviceList(); // after the record: not in it

        const QStringList written = writtenIn(path);
        // value(0) gives an empty string for an empty list, so an empty record fails here without
        // an index out of range.
        QCOMPARE(written.value(0), QStringLiteral("main # watched"));
        QVERIFY2(written.contains(QStringLiteral("main > (01hello")), qPrintable(written.join('\n')));
        QVERIFY(written.contains(QStringLiteral("list > (01I000")));
        // Meaningful only after the two contains() checks: indexOf gives -1 for a missing entry,
        // which would pass as "earlier".
        QVERIFY(written.indexOf(QStringLiteral("main > (01hello")) < written.indexOf(QStringLiteral("list > (01I000")));
        QVERIFY(!written.contains(QStringLiteral("main > (01bye")));
        // The list's port was opened and closed in the record.
        QCOMPARE(written.filter(QRegularExpression(QStringLiteral("^list # (open|close) "))).size(), 2);
    }

    // A file that is there stays as it was; the window goes on without a
    // record and can start one elsewhere.
    void anExistingFileIsRefused()
    {
        MainWindow &window = m_rig.window();
        const QString path = m_rig.filePath(QStringLiteral("notes.txt"));
        writeFile(path, "keep me\n");
        const QString problem = window.startRecord(path);
        QVERIFY2(problem.contains(QLatin1String("there is a file of that name already")), qPrintable(problem));
        QVERIFY(!window.isRecording());
        QCOMPARE(readFile(path), QByteArray("keep me\n"));
        // Asking for a record while offline must not open the port as a side effect.
        QVERIFY(!window.link().isOpen());

        // The refusal must leave no state behind that blocks a second start under a free name.
        const QString other = m_rig.filePath(QStringLiteral("other.txt"));
        QCOMPARE(window.startRecord(other), QString());
        QVERIFY(window.isRecording());
    }

    // The Connect dialog's record button starts a record in the file the
    // operator names and stops it again; a name that is taken is refused
    // with the reason.
    void connectDialogStartsAndStops()
    {
        MainWindow &window = m_rig.window();
        const QString path = m_rig.filePath(QStringLiteral("support.txt"));
        QString caption;
        // One handler serves all three openings below: each time it clicks the button once, notes
        // the caption after the click and closes the dialog.
        auto clickRecord = [&caption](QDialog &dialog) {
            auto *connect = qobject_cast<ConnectDialog *>(&dialog);
            if (!connect)
                return int(QDialog::Rejected);
            // A child widget counts as visible only once its window is shown, so this must come
            // before the visibility check and the click.
            connect->show();
            if (!connect->recordButton()->isVisible())
                return int(QDialog::Rejected);
            QTest::mouseClick(connect->recordButton(), Qt::LeftButton);
            caption = connect->recordButton()->text();
            connect->reject();
            return connect->result();
        };
        // The answer to the question for a file name. It stays set, which is why the third opening
        // asks for the same, by then existing, file.
        m_rig.prompts().savePath = path;
        m_rig.prompts().onDialog = clickRecord;
        window.openConnectDialog(1);
        // The dialog is closed by now, so the record has to outlive the dialog that started it.
        QVERIFY(window.isRecording());
        QCOMPARE(window.recordPath(), path);
        QCOMPARE(caption, QStringLiteral("Stop record"));

        // The second click stops the record, and the caption turns back to the one that offers a
        // start.
        window.openConnectDialog(1);
        QVERIFY(!window.isRecording());
        QCOMPARE(caption, QStringLiteral("Record..."));
        QCOMPARE(writtenIn(path).value(0), QStringLiteral("main # watched"));

        // The same name again: the record there stays, nothing starts.
        const QByteArray kept = readFile(path);
        window.openConnectDialog(1);
        m_rig.prompts().onDialog = nullptr;
        QVERIFY(!window.isRecording());
        QCOMPARE(readFile(path), kept);
        // Exactly one message over all three openings: the start and the stop raised none.
        QCOMPARE(m_rig.prompts().messages.size(), 1);
        QVERIFY(m_rig.prompts().messages.first().text.contains(QLatin1String("there is a file of that name already")));
    }

    void startArguments_data()
    {
        using Kind = Application::StartRequest::Kind;
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("problem");
        // Both spellings, with a space and with '=', must give the same request.
        QTest::newRow("--record FILE") << QStringList{"--record", "line.txt"} << Kind::Run << "line.txt"
                                       << "";
        QTest::newRow("--record=FILE") << QStringList{"--record=line.txt"} << Kind::Run << "line.txt"
                                       << "";
        QTest::newRow("among toolkit options")
            << QStringList{"-platform", "offscreen", "--record", "a b.txt", "-reverse"} << Kind::Run << "a b.txt"
            << "";
        QTest::newRow("no file") << QStringList{"--record"} << Kind::Unknown << ""
                                 << "--record needs a file name";
        QTest::newRow("empty file") << QStringList{"--record="} << Kind::Unknown << ""
                                    << "--record needs a file name";
        // A word that begins with a dash is not taken as the file name, so "-platform" here leaves
        // --record without one.
        QTest::newRow("an option for a file")
            << QStringList{"--record", "-platform", "offscreen"} << Kind::Unknown << ""
            << "--record needs a file name";
        // Taken alone, --record would lack its file here; the request for help outranks that
        // problem and leaves the problem text empty.
        QTest::newRow("help still wins") << QStringList{"--record", "--help"} << Kind::Help << ""
                                         << "";
        QTest::newRow("twice") << QStringList{"--record", "a", "--record", "b"} << Kind::Unknown << "a"
                               << "--record given twice";
    }

    void startArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(Application::StartRequest::Kind, kind);
        QFETCH(QString, record);
        QFETCH(QString, problem);
        const Application::StartRequest request = Application::readArguments(args);
        QCOMPARE(request.kind, kind);
        QCOMPARE(request.problem, problem);
        // The path matters only for a request that runs; for the other kinds the column is not
        // compared.
        if (kind == Application::StartRequest::Kind::Run)
            QCOMPARE(request.recordPath, record);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included below it for
// the test to link.
QTEST_MAIN(TestMainWindowRecord)
#include "tst_mainwindow_record.moc"
