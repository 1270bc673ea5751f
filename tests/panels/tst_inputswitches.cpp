/*
 * Checks the input PEQ and link switches at two levels: functions that change a program image and
 * its band flags and return the command body, and the pair of controls that does the same through
 * a host and sends the body. A body is four characters of command, one input digit and three
 * digits of value, so $0261000 is $026, first input, value 0. The digit is 1 for input 0, 2 for
 * input 1, and 0 while the inputs are linked. init() resets image and flags, so no test depends on
 * another.
 */
#include "PanelHost.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "ui/panels/InputSwitches.h"

#include "ui/controls/OwnerDrawButton.h"

#include <QLabel>
#include <QTest>

// The "PEQ ON" and link logic that the input equaliser panel and the gain
// panel share.
class TestInputSwitches : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void peqOffThenOnRestoresTheSwitches();
    void peqSwitchesOnlyTheSelectedInput();
    void linkedPeqActsOnBothInputs();
    void linkOnCopiesTheSelectedInput();
    void linkOffCopiesNothing();
    void replacementByRecallKeepsTheSavedCopies();
    void controlsSendAndShowTheSwitch();

private:
    ProgramImage m_image;
    BandActiveFlags m_flags;
};

void TestInputSwitches::init()
{
    m_image.resetToDefaults();
    m_flags = BandActiveFlags();
}

void TestInputSwitches::peqOffThenOnRestoresTheSwitches()
{
    m_image.setPeqOn(0, 1);
    // A mixed pattern, so that a switch-on which merely set every flag to 1 would fail the
    // comparison with the copy taken below.
    m_flags.input[0] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1};
    const auto before = m_flags.input[0];

    QCOMPARE(InputSwitches::switchPeq(m_image, m_flags, 0, false), QByteArray("$0261000"));
    QCOMPARE(m_image.peqOn(0), 0);
    for (int f : m_flags.input[0])
        QCOMPARE(f, 0);

    QCOMPARE(InputSwitches::switchPeq(m_image, m_flags, 0, true), QByteArray("$0261001"));
    QCOMPARE(m_image.peqOn(0), 1);
    QVERIFY(m_flags.input[0] == before);
}

void TestInputSwitches::peqSwitchesOnlyTheSelectedInput()
{
    m_image.setPeqOn(0, 1);
    m_image.setPeqOn(1, 1);
    m_flags.input[0].fill(1);
    m_flags.input[1].fill(1);
    QCOMPARE(InputSwitches::switchPeq(m_image, m_flags, 1, false), QByteArray("$0262000"));
    QCOMPARE(m_image.peqOn(0), 1);
    QCOMPARE(m_image.peqOn(1), 0);
    QCOMPARE(m_flags.input[0][5], 1);
    QCOMPARE(m_flags.input[1][5], 0);
}

void TestInputSwitches::linkedPeqActsOnBothInputs()
{
    m_image.setInputLink(true);
    m_flags.input[0].fill(1);
    m_flags.input[1].fill(1);
    // Input 1 is passed, yet the digit is 0 and both inputs go off, because the link was set
    // before the call.
    QCOMPARE(InputSwitches::switchPeq(m_image, m_flags, 1, false), QByteArray("$0260000"));
    QCOMPARE(m_image.peqOn(0), 0);
    QCOMPARE(m_image.peqOn(1), 0);
    QCOMPARE(m_flags.input[0][0], 0);
    QCOMPARE(m_flags.input[1][10], 0);
    // Switching on through the other input must still restore both inputs, each from its own saved
    // flags.
    InputSwitches::switchPeq(m_image, m_flags, 0, true);
    QCOMPARE(m_flags.input[0][0], 1);
    QCOMPARE(m_flags.input[1][10], 1);
}

void TestInputSwitches::linkOnCopiesTheSelectedInput()
{
    // IN-2 selected: its settings go to IN-1.
    const PeqBand band{1, 80, 30, 20};
    m_image.setInputBand(1, 4, band);
    m_image.setInGain(1, 150);
    m_image.setPeqOn(1, 1);
    m_flags.input[1][4] = 1;

    // The digit is 2 because the inputs are not yet linked when the body is built; it names the
    // input that is copied from.
    QCOMPARE(InputSwitches::switchLink(m_image, m_flags, 1, true), QByteArray("$0202001"));
    QVERIFY(m_image.inputLink());
    QCOMPARE(m_image.inputBand(0, 4), band);
    QCOMPARE(m_image.inGain(0), 150);
    QCOMPARE(m_image.peqOn(0), 1);
    QCOMPARE(m_flags.input[0][4], 1);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_image.inputBand(0, b), m_image.inputBand(1, b));
}

void TestInputSwitches::linkOffCopiesNothing()
{
    // Linking first copies input 1's default gain of 181 to input 0. The 20 is then written
    // straight to the image, which does not mirror it, so a copy made at link-off would show as 20
    // instead of 181.
    InputSwitches::switchLink(m_image, m_flags, 1, true);
    m_image.setInGain(1, 20);
    // The digit is taken while the inputs are still linked.
    QCOMPARE(InputSwitches::switchLink(m_image, m_flags, 1, false), QByteArray("$0200000"));
    QVERIFY(!m_image.inputLink());
    QCOMPARE(m_image.inGain(0), 181);
}

void TestInputSwitches::replacementByRecallKeepsTheSavedCopies()
{
    m_image.setInputBand(0, 2, PeqBand{1, 69, 30, 46});
    m_flags.savedInput[0][7] = 1;
    // Recall rebuilds the current flags from the bands but leaves the saved ones as they were;
    // FileOpen below overwrites both, so the 1 at index 7 goes.
    m_flags.setFromImage(m_image, ProgramReplacement::Recall);
    QCOMPARE(m_flags.input[0][2], 1);
    QCOMPARE(m_flags.savedInput[0][2], 0);
    QCOMPARE(m_flags.savedInput[0][7], 1);
    m_flags.setFromImage(m_image, ProgramReplacement::FileOpen);
    QCOMPARE(m_flags.savedInput[0][2], 1);
    QCOMPARE(m_flags.savedInput[0][7], 0);
}

void TestInputSwitches::controlsSendAndShowTheSwitch()
{
    PanelHost host;
    host.goOnline();
    host.image().setPeqOn(1, 1);
    host.selection().selectedInput = 1;
    InputSwitchControls controls(host, host.pageArea());
    controls.peqOnBox()->setGeometry(0, 0, 60, 20);
    controls.linkBox()->setGeometry(0, 30, 14, 14);
    controls.setLampGeometry(QRect(70, 0, 12, 12));
    controls.refresh();
    QVERIFY(controls.peqOnBox()->isChecked());
    // isVisibleTo() tells whether the lamp would show if the page area did, so no window has to be
    // on screen.
    QVERIFY(controls.greenLamp()->isVisibleTo(host.pageArea()));

    QList<bool> switched;
    connect(&controls, &InputSwitchControls::peqSwitched, this, [&](bool on) {
        // The panel hears of the change before the command goes out.
        QCOMPARE(host.takeBodies().size(), 0);
        switched << on;
    });
    QTest::mouseClick(controls.peqOnBox(), Qt::LeftButton);
    QCOMPARE(switched, QList<bool>{false});
    QCOMPARE(host.takeBodies(), QList<QByteArray>{"$0262000"});
    QCOMPARE(controls.peqOnBox()->text(), QStringLiteral("PEQ OFF"));
    QVERIFY(controls.greyLamp()->isVisibleTo(host.pageArea()));
    QVERIFY(!controls.greenLamp()->isVisibleTo(host.pageArea()));

    QTest::mouseClick(controls.linkBox(), Qt::LeftButton);
    QCOMPARE(host.takeBodies(), QList<QByteArray>{"$0202001"});
    // Input 1 is still selected and was just switched off, so linking carries its 0 over to input
    // 0.
    QCOMPARE(host.image().peqOn(0), 0);
    QTest::mouseClick(controls.linkBox(), Qt::LeftButton);
    QCOMPARE(host.takeBodies(), QList<QByteArray>{"$0200000"});
}

QTEST_MAIN(TestInputSwitches)
#include "tst_inputswitches.moc"
