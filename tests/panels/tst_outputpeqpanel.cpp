/*
 * Tests editing of an output's three equaliser bands from the widget event through to the image,
 * the band flags, the sent bodies and the graph. A test sets its bands, calls show() so the panel
 * reads them, picks a band with choose(), empties the sent list and then acts. Bodies name the
 * output in one digit and the band in two: $046, $047 and $048 carry one value for frequency,
 * level and Q, while $045 carries type, frequency, level and Q together. A value change on a band
 * that is off is followed by a $045 that switches it on.
 */
#include "EqualiserTestKit.h"
#include "PanelHost.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "response/ChannelResponse.h"
#include "ui/controls/DialogUnits.h"
#include "ui/panels/OutputPeqPanel.h"
#include "ui/panels/PanelFactory.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace EqualiserTestKit;

// The output equaliser panel on a fake link: three bands of the selected
// output (the lead output of its link group).
class TestOutputPeqPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so every panel is built with the skin already in place.
    void initTestCase() { QVERIFY(applyProgramSkin()); }
    void init();
    void cleanup();

    void placesItsControls();
    void qOfTheThirdBandOfOutputB();
    void typedFrequencyOfOutputD();
    void topArrowAfterTheBandWasSwitchedOff();
    void typeNoneSwitchesTheBandOff();
    void switchClicks();
    void switchClickEndsAnOpenEntryFirst();
    void entryTakenWhenTheWindowLosesTheFocus_data();
    void entryTakenWhenTheWindowLosesTheFocus();
    void sameValueOnOutputAThenOutputB();
    void linkedOutputsEditTheLead();
    void bandColumnShowsTheTypes();

private:
    OutputPeqPanel &panel() const { return *m_panel; }
    BandEditor &editor() const { return m_panel->editor(); }
    ProgramImage &image() const { return m_host->image(); }
    // Image and flags are fetched from the host at each call, because init() builds a new host for
    // every test.
    BandActiveFlags &flags() const { return m_host->bandFlags(); }
    // Output `output` picked, the panel refreshed for it.
    void show(int output);
    void setBand(int output, int band, const PeqBand &b, bool on = true);

    std::unique_ptr<PanelHost> m_host;
    OutputPeqPanel *m_panel = nullptr;
};

void TestOutputPeqPanel::init()
{
    m_host = std::make_unique<PanelHost>();
    EditorPanel *p = createPanel(EditorPanel::Kind::OutputPeq, *m_host, m_host->pageArea());
    // The factory returns the base type; the cast gives null if it built another kind of panel,
    // and the check then ends the test before it is used.
    m_panel = qobject_cast<OutputPeqPanel *>(p);
    QVERIFY(m_panel);
    m_panel->show();
    QVERIFY(activate(*m_host));
    m_host->goOnline();
}

void TestOutputPeqPanel::cleanup()
{
    m_panel = nullptr;
    m_host.reset();
}

void TestOutputPeqPanel::show(int output)
{
    // Only the picked output is set. The panel works out the selected one in refresh(), which may
    // be a different output when outputs are linked.
    m_host->selection().pickedOutput = output;
    panel().refresh(output);
}

void TestOutputPeqPanel::setBand(int output, int band, const PeqBand &b, bool on)
{
    // The band and its on/off flag live in two places, so both are set. Neither call updates the
    // panel, so this has to come before show().
    image().setOutputBand(output, band, b);
    flags().output[size_t(output)][size_t(band)] = on ? 1 : 0;
}

void TestOutputPeqPanel::placesItsControls()
{
    show(0);
    QCOMPARE(panel().size(), DialogUnits::standard().size(105, 152));
    QCOMPARE(panel().titles(), QStringList{QStringLiteral("Output A PEQ  (3 Bands)")});
    panel().setTitles({QStringLiteral("Output-C PEQ  (3 Bands)")});
    QCOMPARE(panel().findChild<QLabel *>(QStringLiteral("title1182"))->text(),
             QStringLiteral("Output-C PEQ  (3 Bands)"));
    const DialogUnits &u = DialogUnits::standard();
    for (int b = 0; b < 3; ++b) {
        QCOMPARE(editor().idleSelector(b)->pos(), u.point(69, 65 + 12 * b));
        QCOMPARE(editor().offSwitch(b)->pos(), u.point(85, 65 + 12 * b));
        // Names run in groups of three, one group per kind of picture: for band 2 the idle
        // selector is picture1192, the chosen one picture1195 and the on switch picture1204.
        QCOMPARE(editor().idleSelector(b)->objectName(), QStringLiteral("picture%1").arg(1190 + b));
        QCOMPARE(editor().chosenSelector(b)->objectName(), QStringLiteral("picture%1").arg(1193 + b));
        QCOMPARE(editor().inUseSelector(b)->objectName(), QStringLiteral("picture%1").arg(1196 + b));
        QCOMPARE(editor().offSwitch(b)->objectName(), QStringLiteral("picture%1").arg(1199 + b));
        QCOMPARE(editor().onSwitch(b)->objectName(), QStringLiteral("picture%1").arg(1202 + b));
    }
    QCOMPARE(editor().typeList()->objectName(), QStringLiteral("combo1183"));
    QCOMPARE(editor().edit(Field::Level)->objectName(), QStringLiteral("edit1188"));
    QCOMPARE(editor().bar(Field::Level)->objectName(), QStringLiteral("scroll1189"));
    // Nothing stands outside the page area or on another control.
    QList<QWidget *> shown;
    // Hidden controls must lie inside the panel too, but only visible ones are compared for
    // overlap, because the pictures for the states of one band take turns. Each visible control is
    // checked against those already collected, so every pair is met once.
    for (QWidget *c : panel().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(panel().rect().contains(c->geometry()), qPrintable(c->objectName()));
        if (c->isVisible()) {
            for (QWidget *other : shown)
                QVERIFY2(!other->geometry().intersects(c->geometry()),
                         qPrintable(other->objectName() + QLatin1Char('/') + c->objectName()));
            shown << c;
        }
    }
}

void TestOutputPeqPanel::qOfTheThirdBandOfOutputB()
{
    const PeqBand b{1, 69, 30, 46};
    // The band has a type but its flag is off, which is what makes the first step below send two
    // bodies.
    setBand(1, 2, b, false);
    show(1);
    QCOMPARE(m_host->linkGroupUpdates, QList<int>{1});
    QVERIFY(editor().offSwitch(2)->isVisible());
    choose(editor(), 2);
    m_host->takeBodies();
    const int drawn = m_host->graphShown;

    lineDown(editor().bar(Field::Q));
    // One line down takes Q from 46 to 45. $048102045 is output 1, band 02, value 045; the $045
    // body then gives type 001, frequency 069, level 030 and the new Q 045. The value goes first,
    // so the switch-on already carries it.
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$048102045", "$045102001069030045"}));
    QCOMPARE(image().outputBand(1, 2).qIndex, 45);
    QCOMPARE(flags().output[1][2], 1);
    QVERIFY(editor().onSwitch(2)->isVisible());
    // Value and switch-on together cause a single redraw.
    QCOMPARE(m_host->graphShown, drawn + 1);
    QCOMPARE(panel().selectedBand(), 2);

    // The band is on by now, so the next step sends its value alone.
    lineDown(editor().bar(Field::Q));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$048102044"});
}

void TestOutputPeqPanel::typedFrequencyOfOutputD()
{
    setBand(3, 0, PeqBand{3, 20, 30, 46});
    show(3);
    choose(editor(), 0);
    m_host->takeBodies();
    // 990 is not itself a step: index 68 is 950.0Hz and index 69 is 1.00kHz, and the entry takes
    // 69. The field then shows the stored step in place of the typed text.
    type(editor().edit(Field::Frequency), QStringLiteral("990"), Qt::Key_Return);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$046300069"});
    QCOMPARE(image().outputBand(3, 0).freqIndex, 69);
    QCOMPARE(editor().edit(Field::Frequency)->text(), QStringLiteral("1.00kHz"));
}

void TestOutputPeqPanel::topArrowAfterTheBandWasSwitchedOff()
{
    const PeqBand b{1, 121, 30, 46};
    setBand(0, 1, b);
    show(0);
    choose(editor(), 1);
    m_host->takeBodies();

    // Switching off sends the band with type 0, but the image keeps type 1. The switch-on at the
    // end of this test relies on that to send 001 again.
    click(editor().onSwitch(1));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$045", '0', 1, 0, b)});
    QCOMPARE(flags().output[0][1], 0);

    // At the top already: nothing is sent, and the switch goes on telling
    // the truth: the band is off.
    BandScrollBar *bar = editor().bar(Field::Frequency);
    // The bar runs against the index, with position = 121 - index, so the highest frequency, 121,
    // stands at position 0.
    QCOMPARE(bar->value(), 0);
    lineUp(bar);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(bar->value(), 0);
    QVERIFY(editor().offSwitch(1)->isVisible());
    QVERIFY(!editor().onSwitch(1)->isVisible());
    QCOMPARE(flags().output[0][1], 0);
    // The band no longer shapes the curve, so every point lies on the same row.
    const ResponseCurve total = Response::outputTotal(image(), flags(), 0, m_host->graph().crossoverResponse());
    for (int row : total.rows)
        QCOMPARE(row, 56);

    // A step that changes the value switches the band on.
    lineDown(bar);
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$046001120", "$045001001120030046"}));
    QVERIFY(editor().onSwitch(1)->isVisible());
    QCOMPARE(flags().output[0][1], 1);
}

void TestOutputPeqPanel::typeNoneSwitchesTheBandOff()
{
    const PeqBand b{5, 40, 24, 60};
    setBand(4, 2, b);
    show(4);
    choose(editor(), 2);
    m_host->takeBodies();
    QComboBox *types = editor().typeList();
    QCOMPARE(types->currentText(), QStringLiteral(" Notch"));
    QVERIFY(!editor().edit(Field::Level)->isEnabled());
    // Home picks the first entry, None. Unlike a click on the switch, this stores type 0 in the
    // image, so there is no type left to switch on and the switch and bars are disabled.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$045", '4', 2, 0, b)});
    QCOMPARE(flags().output[4][2], 0);
    QCOMPARE(image().outputBand(4, 2).type, 0);
    QVERIFY(editor().offSwitch(2)->isVisible());
    QVERIFY(!editor().offSwitch(2)->isEnabled());
    for (Field f : {Field::Frequency, Field::Q, Field::Level})
        QVERIFY(!editor().bar(f)->isEnabled());

    // Back to a type: the band is on again.
    QTest::keyClick(types, Qt::Key_Down);
    // Frequency 40, level 24 and Q 60 have survived the time without a type and go out again with
    // type 1. Level, disabled for Notch, can be edited with this type.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$045", '4', 2, 1, b)});
    QCOMPARE(flags().output[4][2], 1);
    QVERIFY(editor().onSwitch(2)->isVisible());
    QVERIFY(editor().edit(Field::Level)->isEnabled());
}

void TestOutputPeqPanel::switchClicks()
{
    const PeqBand b{4, 30, 10, 46};
    setBand(5, 0, b);
    show(5);
    const int drawn = m_host->graphShown;
    // No band was chosen beforehand: the click on the switch also selects its band and loads the
    // type list from it.
    click(editor().onSwitch(0));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$045", '5', 0, 0, b)});
    QCOMPARE(flags().output[5][0], 0);
    QCOMPARE(panel().selectedBand(), 0);
    QVERIFY(editor().chosenSelector(0)->isVisible());
    QCOMPARE(editor().typeList()->currentText(), QStringLiteral(" Lo-Shelf"));
    QCOMPARE(m_host->graphShown, drawn + 1);
    click(editor().offSwitch(0));
    // The full body carries type 4 again, taken from the image, since switching off changed just
    // the flag.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$045", '5', 0, 4, b)});
    QCOMPARE(flags().output[5][0], 1);
    QCOMPARE(m_host->graphShown, drawn + 2);
}

void TestOutputPeqPanel::switchClickEndsAnOpenEntryFirst()
{
    const PeqBand second{1, 40, 24, 46};
    setBand(0, 0, PeqBand{1, 69, 24, 46});
    setBand(0, 1, second);
    show(0);
    choose(editor(), 0);
    m_host->takeBodies();
    FilteredEdit *edit = editor().edit(Field::Level);
    click(edit);
    QTest::keyClicks(edit, QStringLiteral("3"));

    // The entry belongs to band 0; band 1 is switched off and stays off.
    click(editor().onSwitch(1));
    // The order matters: the open entry is stored for band 0 before the click selects band 1, or
    // the 3 dB would land in the wrong band. Level has 0.5 dB steps with 0 dB at 24, so 3 dB is 24
    // + 6 = 30. Band 0 was on, so no switch-on follows its value.
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$047000030", bandBody("$045", '0', 1, 0, second)}));
    QCOMPARE(image().outputBand(0, 0).levelIndex, 30);
    QCOMPARE(image().outputBand(0, 1), second);
    QCOMPARE(flags().output[0][1], 0);
    QVERIFY(editor().offSwitch(1)->isVisible());
    // The field now belongs to band 1, whose level 24 reads 0.0dB.
    QCOMPARE(edit->text(), QStringLiteral("0.0dB"));
    QVERIFY(panel().hasFocus());
}

void TestOutputPeqPanel::entryTakenWhenTheWindowLosesTheFocus_data()
{
    // The two enums travel as int, which QTest can store in a column without further registration;
    // the test casts them back.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("body");
    const int other = int(FocusLoss::OtherWindow);
    const int dialog = int(FocusLoss::ModalDialog);
    QTest::newRow("frequency, another window")
        << other << int(Field::Frequency) << "990" << 69 << "1.00kHz" << QByteArray("$046401069");
    QTest::newRow("frequency, dialog") << dialog << int(Field::Frequency) << "990" << 69 << "1.00kHz"
                                       << QByteArray("$046401069");
    // 20 dB is past the end of the range and is held at 12.0 dB, index 24 + 2 * 12 = 48.
    QTest::newRow("level past +12, dialog")
        << dialog << int(Field::Level) << "20" << 48 << "12.0dB" << QByteArray("$047401048");
}

void TestOutputPeqPanel::entryTakenWhenTheWindowLosesTheFocus()
{
    QFETCH(int, how);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, body);
    const Field f = Field(field);
    const PeqBand band{1, 20, 30, 46};
    setBand(4, 1, band, false);
    show(4);
    choose(editor(), 1);
    m_host->takeBodies();
    FilteredEdit *edit = editor().edit(f);
    click(edit);
    QTest::keyClicks(edit, typed);

    // The entry is taken when the window loses the focus; the band was off,
    // so the switch-on follows as after any value change.
    QList<QByteArray> sentWhileAway;
    PeqBand storedWhileAway;
    // The results are collected while the focus is still away. Checked after its return, they
    // could not tell an entry taken on leaving from one taken on coming back.
    loseWindowFocus(*m_host, FocusLoss(how), [&] {
        sentWhileAway = m_host->takeBodies();
        storedWhileAway = image().outputBand(4, 1);
    });
    // The conditional picks one of three fields of the same type and is itself assignable, so just
    // the edited field of the expected band changes.
    PeqBand expected = band;
    (f == Field::Frequency ? expected.freqIndex
     : f == Field::Q       ? expected.qIndex
                           : expected.levelIndex)
        = quint8(stored);
    QCOMPARE(sentWhileAway, (QList<QByteArray>{body, bandBody("$045", '4', 1, 1, expected)}));
    QCOMPARE(storedWhileAway, expected);
    QCOMPARE(flags().output[4][1], 1);
    QCOMPARE(edit->text(), shown);
    QVERIFY(edit->hasFocus());
    // The return of the focus must not take the same entry a second time.
    QVERIFY(m_host->takeBodies().isEmpty());

    // Exactly what Enter takes for the same text.
    type(edit, typed, Qt::Key_Return);
    // Enter sends the value even though it equals the stored one. The band is on already, so no
    // $045 follows.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body});
    QCOMPARE(image().outputBand(4, 1), expected);
}

void TestOutputPeqPanel::sameValueOnOutputAThenOutputB()
{
    setBand(0, 0, PeqBand{1, 69, 24, 46});
    setBand(1, 0, PeqBand{1, 69, 24, 46});
    show(0);
    choose(editor(), 0);
    // Index 69 stands at bar position 52, and one line down gives position 53, index 68.
    lineDown(editor().bar(Field::Frequency));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$046000068"});

    // Output B's bar makes the same step: it is a change for output B.
    show(1);
    choose(editor(), 0);
    BandScrollBar *bar = editor().bar(Field::Frequency);
    // If refresh() left the bar at output A's 53, this step would go on to 54. It has to start
    // from output B's own 52 and end at the same 53 as before.
    lineDown(bar);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$046100068"});
    QCOMPARE(image().outputBand(1, 0).freqIndex, 68);
    QCOMPARE(editor().edit(Field::Frequency)->text(), QStringLiteral("950.0Hz"));
    QCOMPARE(bar->value(), 120 - 67);
}

void TestOutputPeqPanel::linkedOutputsEditTheLead()
{
    // Equal masks put outputs 0 and 1 in one group, led by output 0. The two get different bands
    // so that the checks can tell whose are shown and edited.
    image().setLinkMask(0, 0x30);
    image().setLinkMask(1, 0x30);
    setBand(0, 1, PeqBand{2, 50, 24, 20});
    setBand(1, 1, PeqBand{0, 69, 24, 46}, false);
    show(1);
    QCOMPARE(m_host->selection().selectedOutput, 0);
    // Output A's bands show.
    QVERIFY(editor().inUseSelector(1)->isVisible());
    QVERIFY(editor().onSwitch(1)->isVisible());
    choose(editor(), 1);
    QCOMPARE(editor().typeList()->currentText(), QStringLiteral(" Bandpass"));
    m_host->takeBodies();

    lineUp(editor().bar(Field::Q));
    type(editor().edit(Field::Frequency), QStringLiteral("2k"));
    // Output 1 was picked, yet both bodies carry digit 0. Q goes from 20 to 21 and 2k becomes
    // index 81; output 1's own band in the image stays as it was.
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$048001021", "$046001081"}));
    QCOMPARE(image().outputBand(0, 1), (PeqBand{2, 81, 24, 21}));
    QCOMPARE(image().outputBand(1, 1), (PeqBand{0, 69, 24, 46}));
}

void TestOutputPeqPanel::bandColumnShowsTheTypes()
{
    // Band 0 in use and on, band 1 in use and off, band 2 of type None with
    // its switch on (the switch alone does not make a band in use here).
    setBand(2, 0, PeqBand{1, 69, 24, 46});
    setBand(2, 1, PeqBand{1, 69, 24, 46}, false);
    setBand(2, 2, PeqBand{0, 69, 24, 46});
    show(2);
    QVERIFY(editor().inUseSelector(0)->isVisible());
    QVERIFY(editor().onSwitch(0)->isVisible());
    QVERIFY(editor().inUseSelector(1)->isVisible());
    QVERIFY(editor().offSwitch(1)->isVisible());
    QVERIFY(editor().offSwitch(1)->isEnabled());
    QVERIFY(editor().idleSelector(2)->isVisible());
    QVERIFY(editor().offSwitch(2)->isVisible());
    QVERIFY(!editor().offSwitch(2)->isEnabled());
    // Showing an output selects no band by itself; that takes a click on a selector or a switch.
    for (int b = 0; b < 3; ++b)
        QVERIFY(!editor().chosenSelector(b)->isVisible());
    QVERIFY(m_panel->hasFocus());
}

QTEST_MAIN(TestOutputPeqPanel)
#include "tst_outputpeqpanel.moc"
