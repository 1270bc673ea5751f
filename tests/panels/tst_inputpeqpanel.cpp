/*
 * Checks the input equaliser panel end to end: each test stores bands in the program image,
 * chooses one, works its controls and then compares image, band switches, visible controls and
 * sent bodies. bandInUse() prepares a band and refreshes the panel, and choose() from the test kit
 * enables its fields. Most tests then call takeBodies() to empty the log, so that what they
 * compare comes from the edit alone. The scroll bars run against the stored values, with the
 * highest value at position 0: frequency is 121 - index, level 48 - index and Q 72 - index.
 */
#include "EqualiserTestKit.h"
#include "PanelHost.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "response/ChannelResponse.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/InputSwitches.h"
#include "ui/panels/PanelFactory.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace EqualiserTestKit;

namespace {

constexpr QRgb Yellow = 0xffffff00; // the total of IN-1

} // namespace

// The input equaliser panel on a fake link: the mouse and the keys on its
// controls, the program image and band switches afterwards, the bodies the
// device gets.
class TestInputPeqPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so every panel is built with the skin in place. If it
    // fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(applyProgramSkin()); }
    void init();
    void cleanup();

    void startsWithNothingChosen();
    void upArrowAtTheTopSendsNothing();
    void thumbDragSendsOnceOnRelease();
    void wheelStepsLinesAndPageClicksDoNothing();
    void typedFrequency_data();
    void typedFrequency();
    void typedQ_data();
    void typedQ();
    void typedLevel_data();
    void typedLevel();
    void focusKeysEndTheEntry_data();
    void focusKeysEndTheEntry();
    void entryTakenWhenTheWindowLosesTheFocus_data();
    void entryTakenWhenTheWindowLosesTheFocus();
    void typingStopsAtFiveCharacters();
    void typeNoneSwitchesTheBandOff();
    void typeShelfLeavesQAside();
    void editOfABandThatIsOffSwitchesItOn();
    void switchClicks();
    void bandChoiceRedrawsOnlyFromGreen();
    void resetByRightClickAndByThePressedSelector();
    void openEntryGoesToItsOwnBand();
    void refreshDropsAnOpenEntry();
    void thumbBackToTheOldPositionAfterATypedValue();
    void peqOffThenOnRestoresTheSwitches();
    void linkedInputsSendZeroAndHoldTheSameBytes();
    void offlineEditsAreStored();

private:
    // These shortcuts go through m_host and m_panel, so they may be used only between init() and
    // cleanup().
    InputPeqPanel &panel() const { return *m_panel; }
    BandEditor &editor() const { return m_panel->editor(); }
    ProgramImage &image() const { return m_host->image(); }
    BandActiveFlags &flags() const { return m_host->bandFlags(); }
    // Band `band` of IN-1 in use and switched on, "PEQ ON" on.
    void bandInUse(int band, const PeqBand &b, bool on = true);

    // Holds the page area the panel is created in, so it has to live as long as the panel is used.
    std::unique_ptr<PanelHost> m_host;
    InputPeqPanel *m_panel = nullptr;
};

// Both inputs start with PEQ on. The panel is built and refreshed before the link goes online, so
// the setup itself runs without a connected device.
void TestInputPeqPanel::init()
{
    m_host = std::make_unique<PanelHost>();
    image().setPeqOn(0, 1);
    image().setPeqOn(1, 1);
    EditorPanel *p = createPanel(EditorPanel::Kind::InputPeq, *m_host, m_host->pageArea());
    // The factory returns the base type. qobject_cast gives null if it built another kind of
    // panel, and the check below stops the test before the pointer is used.
    m_panel = qobject_cast<InputPeqPanel *>(p);
    QVERIFY(m_panel);
    m_panel->show();
    QVERIFY(activate(*m_host));
    // Unlike the gain panel, this one gets no channel number here: the input comes from the host's
    // selection, which is why the linked test sets selectedInput before making the same call.
    m_panel->refresh(-1);
    m_host->goOnline();
}

void TestInputPeqPanel::cleanup()
{
    m_panel = nullptr;
    m_host.reset();
}

// The band data and both switch arrays are written before refresh(), because the panel takes its
// picture from them. The saved switch gets the same value as the live one, so the two agree at the
// start as they do after an edit.
void TestInputPeqPanel::bandInUse(int band, const PeqBand &b, bool on)
{
    image().setInputBand(0, band, b);
    flags().input[0][size_t(band)] = on ? 1 : 0;
    flags().savedInput[0][size_t(band)] = on ? 1 : 0;
    panel().refresh(-1);
}

// The state before any band is chosen: fields and type list are disabled, although selectedBand()
// already answers 0. A band number alone therefore doesn't tell whether a band is chosen.
void TestInputPeqPanel::startsWithNothingChosen()
{
    QCOMPARE(panel().size(), DialogUnits::standard().size(105, 152));
    QCOMPARE(panel().titles(), QStringList{QStringLiteral("Input-1 PEQ  (11 Bands)")});
    panel().setTitles({QStringLiteral("Input-2 PEQ  (11 Bands)")});
    QCOMPARE(panel().findChild<QLabel *>(QStringLiteral("title1181"))->text(),
             QStringLiteral("Input-2 PEQ  (11 Bands)"));
    QCOMPARE(panel().selectedBand(), 0);
    QVERIFY(!editor().typeList()->isEnabled());
    for (Field f : {Field::Frequency, Field::Q, Field::Level}) {
        QVERIFY(!editor().edit(f)->isEnabled());
        QVERIFY(!editor().bar(f)->isEnabled());
    }
    // Every band of the start-up program is unused: grey, with a disabled "OFF".
    for (int b = 0; b < 11; ++b) {
        QVERIFY(editor().idleSelector(b)->isVisible());
        QVERIFY(!editor().inUseSelector(b)->isVisible());
        QVERIFY(editor().offSwitch(b)->isVisible());
        QVERIFY(!editor().offSwitch(b)->isEnabled());
        // The control numbers run on with the band: the idle selectors are 1125 to 1135, the "ON"
        // switches 1158 to 1168.
        QCOMPARE(editor().idleSelector(b)->objectName(), QStringLiteral("picture%1").arg(1125 + b));
        QCOMPARE(editor().onSwitch(b)->objectName(), QStringLiteral("picture%1").arg(1158 + b));
    }
    // The layout is given in dialog units, 12 per band row, so the last row starts at 21 + 12 * 10
    // = 141 within a panel 152 high. Variants of the same selector or switch share one position,
    // and which of them is visible shows the state.
    const DialogUnits &u = DialogUnits::standard();
    for (int b = 0; b < 11; ++b) {
        QCOMPARE(editor().idleSelector(b)->pos(), u.point(73, 21 + 12 * b));
        QCOMPARE(editor().chosenSelector(b)->pos(), u.point(73, 21 + 12 * b));
        QCOMPARE(editor().offSwitch(b)->pos(), u.point(89, 21 + 12 * b));
        QCOMPARE(editor().onSwitch(b)->pos(), u.point(89, 21 + 12 * b));
    }
    // Every control inside the page area, none over another.
    QList<QWidget *> shown;
    for (QWidget *c : panel().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(panel().rect().contains(c->geometry()), qPrintable(c->objectName()));
        // Hidden controls are left out, since the variants lying on top of each other would count
        // as overlaps. Comparing with those already listed checks each visible pair once.
        if (c->isVisible()) {
            for (QWidget *other : shown)
                QVERIFY2(!other->geometry().intersects(c->geometry()),
                         qPrintable(other->objectName() + QLatin1Char('/') + c->objectName()));
            shown << c;
        }
    }
    // The band labels count from 1, the code from 0, and a two-digit number takes one dash fewer.
    QCOMPARE(panel().findChild<QLabel *>(QStringLiteral("bandNumber1"))->text(), QStringLiteral("1--"));
    QCOMPARE(panel().findChild<QLabel *>(QStringLiteral("bandNumber10"))->text(), QStringLiteral("10-"));
    QVERIFY(panel().findChild<QWidget *>(QStringLiteral("edit1120")));
    QVERIFY(panel().findChild<QWidget *>(QStringLiteral("scroll1121")));
    // Enter never presses a button of the panel.
    for (QPushButton *b : panel().findChildren<QPushButton *>())
        QVERIFY(!b->autoDefault() && !b->isDefault());
}

// Index 121 is the highest frequency and puts the bar at 0. A step up can't change the value
// there, so no command may go out; a step down gives bar 1 and index 120.
void TestInputPeqPanel::upArrowAtTheTopSendsNothing()
{
    bandInUse(2, PeqBand{1, 121, 24, 46});
    choose(editor(), 2);
    m_host->takeBodies();
    BandScrollBar *bar = editor().bar(Field::Frequency);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(editor().edit(Field::Frequency)->text(), QStringLiteral("20.0kHz"));

    lineUp(bar);
    QCOMPARE(bar->value(), 0);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(image().inputBand(0, 2).freqIndex, 121);

    lineDown(bar);
    QCOMPARE(bar->value(), 1);
    // A field body is the command, the channel digit, two digits for the band and three for the
    // value: "$022", "1", "02", "120".
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$022102120"});
    QCOMPARE(image().inputBand(0, 2).freqIndex, 120);
    QCOMPARE(editor().edit(Field::Frequency)->text(), QStringLiteral("19.0kHz"));
    // The exchange was completed as well: the last message the observer got is the Ok.
    QCOMPARE(m_host->observer.messages.last(), QStringLiteral("Responsion..................[ Ok ]"));
}

// While the button is held only the thumb moves; the value is stored, sent and drawn once, on
// release. This differs from the gain slider, which sends each position it passes.
void TestInputPeqPanel::thumbDragSendsOnceOnRelease()
{
    bandInUse(0, PeqBand{1, 69, 24, 46});
    choose(editor(), 0);
    m_host->takeBodies();
    const int drawn = m_host->graphShown;
    BandScrollBar *bar = editor().bar(Field::Frequency);
    const int before = bar->value();
    const QRect thumb = bar->partRect(QStyle::SC_ScrollBarSlider);
    const QRect groove = bar->partRect(QStyle::SC_ScrollBarGroove);
    QVERIFY(thumb.isValid());

    QPoint at = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    for (int i = 0; i < 6; ++i) {
        // The pointer goes down two pixels at a time and is held at the end of the groove, so a
        // short bar can't make it leave the track.
        at.ry() = qMin(at.y() + 2, groove.bottom());
        QTest::mouseMove(bar, at);
    }
    QVERIFY(bar->sliderPosition() > before); // the thumb moves ...
    QVERIFY(m_host->takeBodies().isEmpty()); // ... and nothing else happens
    QCOMPARE(image().inputBand(0, 0).freqIndex, 69);
    QCOMPARE(m_host->graphShown, drawn);

    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    // The distance dragged depends on the bar's size in pixels, so the expected index is worked
    // out from where the bar ended. Downwards means a lower frequency, hence less than the 69 it
    // started from.
    const int step = 121 - bar->value();
    QVERIFY(step < 69);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{fieldBody("$022", '1', 0, step)});
    QCOMPARE(image().inputBand(0, 0).freqIndex, step);
    // The stored index counts from 1 and the table of texts from 0, hence step - 1.
    QCOMPARE(editor().edit(Field::Frequency)->text(), Tables::frequencyWithUnit(step - 1));
    QCOMPARE(m_host->graphShown, drawn + 1);
}

void TestInputPeqPanel::wheelStepsLinesAndPageClicksDoNothing()
{
    bandInUse(1, PeqBand{1, 69, 24, 46});
    choose(editor(), 1);
    m_host->takeBodies();
    BandScrollBar *bar = editor().bar(Field::Level);
    QCOMPARE(bar->value(), 24);

    // One notch away from the user: one line up, +0.5 dB.
    const QPoint middle = bar->rect().center();
    // An angle delta of 120 is one notch of a standard wheel. The bar goes from 24 to 23, so the
    // level index becomes 48 - 23 = 25.
    QWheelEvent up(middle, bar->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &up);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$023101025"});
    QCOMPARE(editor().edit(Field::Level)->text(), QStringLiteral("0.5dB"));

    // Page areas above and below the thumb, and the keys that jump.
    const int value = bar->value();
    // Clicks beside the thumb must leave both the value and the slider position alone; a
    // difference between the two would show a thumb that moved without its value.
    for (QStyle::SubControl page : {QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage}) {
        const QRect r = bar->partRect(page);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
        QCOMPARE(bar->value(), value);
        QCOMPARE(bar->sliderPosition(), value);
    }
    bar->setFocus();
    for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(bar, key);
    QCOMPARE(bar->value(), value);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(image().inputBand(0, 1).levelIndex, 25);

    // The arrow keys are line steps.
    QTest::keyClick(bar, Qt::Key_Down);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$023101024"});
}

// Typed text goes to the nearest table entry, with ties going up: 975 lies halfway between 950 and
// 1000 and becomes 1.00kHz. Numbers beyond the table stop at its ends, and text without a number
// counts as 0 and gives the first entry. The column "entry" counts from 0.
void TestInputPeqPanel::typedFrequency_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1.5k") << "1.5k" << 75 << "1.50kHz";
    QTest::newRow("990 is nearer 1.00k") << "990" << 68 << "1.00kHz";
    QTest::newRow("975 midpoint goes up") << "975" << 68 << "1.00kHz";
    QTest::newRow("960 is nearer 950") << "960" << 67 << "950.0Hz";
    QTest::newRow("25k capped") << "25k" << 120 << "20.0kHz";
    QTest::newRow("0 is the first entry") << "0" << 0 << "20.0Hz";
    QTest::newRow("no number") << "k" << 0 << "20.0Hz";
}

void TestInputPeqPanel::typedFrequency()
{
    QFETCH(QString, typed);
    QFETCH(int, entry);
    QFETCH(QString, shown);
    // The band starts at index 30, which is no row's result, so an entry that was ignored can't
    // pass.
    bandInUse(4, PeqBand{1, 30, 24, 46});
    choose(editor(), 4);
    m_host->takeBodies();

    type(editor().edit(Field::Frequency), typed);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{fieldBody("$022", '1', 4, entry + 1)});
    // Table entry and stored index differ by one: "1.5k" is entry 75, stored and sent as 76, with
    // the bar at 120 - 75 = 45.
    QCOMPARE(int(image().inputBand(0, 4).freqIndex), entry + 1);
    QCOMPARE(editor().bar(Field::Frequency)->value(), 120 - entry);
    QCOMPARE(editor().edit(Field::Frequency)->text(), shown);
    // Ending the entry hands the focus to the panel itself, not to the next field.
    QVERIFY(panel().hasFocus());
}

// Q uses its table index as it is, from 0 to 72, without the offset the frequency has. Four
// characters are read, so "1.035" counts as 1.03.
void TestInputPeqPanel::typedQ_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("25 capped") << "25" << 72 << "19.4(0.052)";
    QTest::newRow("4.3") << "4.3" << 46 << "4.33(0.23)";
    QTest::newRow("0.1 below the table") << "0.1" << 0 << "0.31(3.26)";
    QTest::newRow("first four characters") << "1.035" << 21 << "1.03(0.97)";
}

void TestInputPeqPanel::typedQ()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, shown);
    // Index 10 is none of the results below, so each row has to change the stored Q.
    bandInUse(7, PeqBand{1, 69, 24, 10});
    choose(editor(), 7);
    m_host->takeBodies();

    type(editor().edit(Field::Q), typed);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{fieldBody("$024", '1', 7, index)});
    QCOMPARE(int(image().inputBand(0, 7).qIndex), index);
    QCOMPARE(editor().bar(Field::Q)->value(), 72 - index);
    QCOMPARE(editor().edit(Field::Q)->text(), shown);
}

// Levels go in half-dB steps from index 0 at -12 dB to 48 at +12 dB, so index = 24 + 2 * dB: -3
// gives 18. 0.25 lies halfway between 0.0 and 0.5 and goes up.
void TestInputPeqPanel::typedLevel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-20 floored") << "-20" << 0 << "-12.0dB";
    QTest::newRow("0.2 to 0.0") << "0.2" << 24 << "0.0dB";
    QTest::newRow("0.25 midpoint goes up") << "0.25" << 25 << "0.5dB";
    QTest::newRow("13 capped") << "13" << 48 << "12.0dB";
    QTest::newRow("-3") << "-3" << 18 << "-3.0dB";
}

void TestInputPeqPanel::typedLevel()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, shown);
    // A shelf leaves the level field enabled though it disables Q, and band 10 covers a band
    // number of two digits in the body.
    bandInUse(10, PeqBand{4, 69, 30, 46}); // Lo-Shelf
    choose(editor(), 10);
    m_host->takeBodies();

    type(editor().edit(Field::Level), typed);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{fieldBody("$023", '1', 10, index)});
    QCOMPARE(int(image().inputBand(0, 10).levelIndex), index);
    QCOMPARE(editor().bar(Field::Level)->value(), 48 - index);
    QCOMPARE(editor().edit(Field::Level)->text(), shown);
}

// Escape is in this list because it takes the entry like the other keys; it doesn't cancel it.
void TestInputPeqPanel::focusKeysEndTheEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestInputPeqPanel::focusKeysEndTheEntry()
{
    QFETCH(int, key);
    bandInUse(3, PeqBand{1, 69, 24, 46});
    choose(editor(), 3);
    m_host->takeBodies();
    FilteredEdit *edit = editor().edit(Field::Level);

    click(edit);
    QTest::keyClicks(edit, QStringLiteral("6"));
    QVERIFY(edit->hasFocus());
    QVERIFY(m_host->takeBodies().isEmpty()); // nothing until the entry ends
    QTest::keyClick(edit, Qt::Key(key));
    QVERIFY(panel().hasFocus());
    // 6 dB is index 24 + 12 = 36.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$023103036"});

    // Leaving the field without typing sends the value again.
    click(edit);
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$023103036"});
}

// Two ways of losing the focus, with values inside and beyond the tables. The "stored" column
// holds the index as the image keeps it, so for frequency it is one more than the table entry.
void TestInputPeqPanel::entryTakenWhenTheWindowLosesTheFocus_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("body");
    const int other = int(FocusLoss::OtherWindow);
    const int dialog = int(FocusLoss::ModalDialog);
    QTest::newRow("frequency, another window")
        << other << int(Field::Frequency) << "1.5k" << 76 << "1.50kHz" << QByteArray("$022102076");
    QTest::newRow("frequency past 20 kHz, dialog")
        << dialog << int(Field::Frequency) << "25k" << 121 << "20.0kHz" << QByteArray("$022102121");
    QTest::newRow("Q past the last entry, dialog")
        << dialog << int(Field::Q) << "25" << 72 << "19.4(0.052)" << QByteArray("$024102072");
    QTest::newRow("level below -12, dialog")
        << dialog << int(Field::Level) << "-20" << 0 << "-12.0dB" << QByteArray("$023102000");
}

void TestInputPeqPanel::entryTakenWhenTheWindowLosesTheFocus()
{
    QFETCH(int, how);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, body);
    const Field f = Field(field);
    bandInUse(2, PeqBand{1, 69, 24, 46});
    choose(editor(), 2);
    m_host->takeBodies();
    FilteredEdit *edit = editor().edit(f);
    click(edit);
    QTest::keyClicks(edit, typed);
    QVERIFY(m_host->takeBodies().isEmpty());

    // The window loses the focus with the entry still open: it is taken then.
    QList<QByteArray> sentWhileAway;
    PeqBand storedWhileAway;
    loseWindowFocus(*m_host, FocusLoss(how), [&] {
        sentWhileAway = m_host->takeBodies();
        storedWhileAway = image().inputBand(0, 2);
    });
    QCOMPARE(sentWhileAway, QList<QByteArray>{body});
    QCOMPARE(EqualiserBands::fieldOf(storedWhileAway, f), stored);
    QCOMPARE(edit->text(), shown);
    QVERIFY(editor().onSwitch(2)->isVisible());
    // Back in the window nothing more goes out while the field has the focus.
    QVERIFY(edit->hasFocus());
    // The return of the focus must not send the value a second time.
    QVERIFY(m_host->takeBodies().isEmpty());

    // Exactly what Enter takes for the same text.
    type(edit, typed, Qt::Key_Return);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body});
    // Entering the same text again, now ended with Enter, must leave the same band, so both routes
    // give the same result.
    QCOMPARE(image().inputBand(0, 2), storedWhileAway);
}

// The limit of five characters holds for typing, not for text the panel sets itself, which can be
// ten characters long.
void TestInputPeqPanel::typingStopsAtFiveCharacters()
{
    bandInUse(3, PeqBand{1, 69, 24, 46});
    choose(editor(), 3);
    FilteredEdit *edit = editor().edit(Field::Q);
    QCOMPARE(edit->text(), QStringLiteral("4.33(0.23)")); // the program shows more
    click(edit);
    QTest::keyClicks(edit, QStringLiteral("1.2345"));
    QCOMPARE(edit->text(), QStringLiteral("1.234"));
    // A long text shown by the program can still be shortened.
    editor().edit(Field::Frequency)->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("1.22(0.82)"));
    // A click selects the text, so typing would replace it. End drops the selection first, and
    // Backspace then removes just the last character.
    click(edit);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1.22(0.82"));
    // Nine characters are left, still over the limit, so the new digit is refused.
    QTest::keyClicks(edit, QStringLiteral("5"));
    QCOMPARE(edit->text(), QStringLiteral("1.22(0.82"));
}

// Type None takes the band out of use: both switches are cleared and the fields are disabled, and
// the "OFF" switch is shown but can't be pressed. The body still carries the band's frequency,
// level and Q, with type 0.
void TestInputPeqPanel::typeNoneSwitchesTheBandOff()
{
    const PeqBand b{1, 80, 30, 40};
    bandInUse(3, b);
    choose(editor(), 3);
    m_host->takeBodies();
    QVERIFY(editor().onSwitch(3)->isVisible());

    QComboBox *types = editor().typeList();
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home); // " None"
    QCOMPARE(types->currentText(), QStringLiteral(" None"));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$021", '1', 3, 0, b)});
    QCOMPARE(image().inputBand(0, 3).type, 0);
    QCOMPARE(flags().input[0][3], 0);
    QCOMPARE(flags().savedInput[0][3], 0);
    for (Field f : {Field::Frequency, Field::Q, Field::Level}) {
        QVERIFY(!editor().edit(f)->isEnabled());
        QVERIFY(!editor().bar(f)->isEnabled());
    }
    QVERIFY(!editor().onSwitch(3)->isVisible());
    QVERIFY(editor().offSwitch(3)->isVisible());
    QVERIFY(!editor().offSwitch(3)->isEnabled());
}

// Giving an unused band a type also switches it on. The fields then depend on the type: a shelf
// has frequency and level but no Q. The values stored while the band was unused are kept and
// shown.
void TestInputPeqPanel::typeShelfLeavesQAside()
{
    const PeqBand b{0, 80, 30, 40};
    image().setInputBand(0, 8, b);
    panel().refresh(-1);
    choose(editor(), 8); // grey: a band of type None
    QVERIFY(!editor().edit(Field::Frequency)->isEnabled());
    m_host->takeBodies();

    QComboBox *types = editor().typeList();
    types->setFocus();
    QTest::keyClick(types, Qt::Key_End); // " Notch"
    QTest::keyClick(types, Qt::Key_Up);  // " Lo-Shelf"
    const QList<QByteArray> bodies = m_host->takeBodies();
    // Each key changes the list and sends a whole band, so passing Notch costs a body of its own;
    // the last one is the type that stays.
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(bodies.last(), bandBody("$021", '1', 8, 4, b));
    QCOMPARE(image().inputBand(0, 8).type, 4);
    QCOMPARE(flags().input[0][8], 1);
    QVERIFY(editor().edit(Field::Frequency)->isEnabled());
    QCOMPARE(editor().edit(Field::Frequency)->text(), QStringLiteral("1.90kHz"));
    QVERIFY(!editor().edit(Field::Q)->isEnabled());
    QVERIFY(!editor().bar(Field::Q)->isEnabled());
    QVERIFY(editor().edit(Field::Level)->isEnabled());
    QCOMPARE(editor().edit(Field::Level)->text(), QStringLiteral("3.0dB"));
    QVERIFY(editor().onSwitch(8)->isVisible());
}

// An edit on a band that is switched off sends two bodies in this order: the changed field, then
// the whole band with its type, which switches it on. That second body already holds the new
// level, 025.
void TestInputPeqPanel::editOfABandThatIsOffSwitchesItOn()
{
    bandInUse(5, PeqBand{1, 69, 24, 46}, false);
    QVERIFY(editor().offSwitch(5)->isVisible());
    QVERIFY(editor().offSwitch(5)->isEnabled());
    choose(editor(), 5);
    m_host->takeBodies();

    lineUp(editor().bar(Field::Level));
    // A whole-band body lists channel, band, type, frequency, level and Q: "1", "05", "001",
    // "069", "025", "046".
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$023105025", "$021105001069025046"}));
    QVERIFY(editor().onSwitch(5)->isVisible());
    QVERIFY(!editor().offSwitch(5)->isVisible());
    QCOMPARE(flags().input[0][5], 1);
    QCOMPARE(flags().savedInput[0][5], 1);

    // Once on, an edit sends its field only.
    lineUp(editor().bar(Field::Level));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$023105026"});
}

// A switch works on its own band whichever one is chosen, and chooses it too: band 1 is chosen,
// the click goes to 6, and the fields then show 6.
void TestInputPeqPanel::switchClicks()
{
    const PeqBand b{2, 50, 24, 30};
    bandInUse(6, b);
    bandInUse(1, PeqBand{1, 69, 24, 46});
    choose(editor(), 1);
    m_host->takeBodies();
    const int drawn = m_host->graphShown;

    click(editor().onSwitch(6));
    // Off is sent as type 0 while the image keeps type 2. This is how the click on "OFF" further
    // down can send the real type again.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$021", '1', 6, 0, b)});
    QCOMPARE(panel().selectedBand(), 6);
    QCOMPARE(flags().input[0][6], 0);
    QCOMPARE(flags().savedInput[0][6], 0);
    QCOMPARE(image().inputBand(0, 6).type, 2); // the type stays
    QVERIFY(editor().offSwitch(6)->isVisible());
    QVERIFY(editor().offSwitch(6)->isEnabled());
    QVERIFY(!editor().onSwitch(6)->isVisible());
    // The band whose values the fields show is the one marked chosen.
    QVERIFY(editor().chosenSelector(6)->isVisible());
    QVERIFY(!editor().chosenSelector(1)->isVisible());
    QCOMPARE(editor().typeList()->currentText(), QStringLiteral(" Bandpass"));
    QCOMPARE(editor().edit(Field::Q)->text(), Tables::qTexts()[30]);
    // A bandpass has no level, just as a shelf has no Q.
    QVERIFY(!editor().edit(Field::Level)->isEnabled());
    QCOMPARE(m_host->graphShown, drawn + 1);

    click(editor().offSwitch(6));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{bandBody("$021", '1', 6, 2, b)});
    QCOMPARE(flags().input[0][6], 1);
    QCOMPARE(flags().savedInput[0][6], 1);
    QVERIFY(editor().onSwitch(6)->isVisible());
    QCOMPARE(m_host->graphShown, drawn + 2);
}

// Choosing a band sends nothing to the device. Whether it redraws the graph depends on the band
// clicked: an unused one doesn't, one in use does.
void TestInputPeqPanel::bandChoiceRedrawsOnlyFromGreen()
{
    // The level of +6 dB, index 36, matters for the last check: a band at 0 dB would be drawn
    // along row 56 and leave no pixels off it.
    bandInUse(0, PeqBand{1, 69, 36, 46}, false); // in use, switched off
    const int drawn = m_host->graphShown;

    click(editor().idleSelector(1));
    QCOMPARE(panel().selectedBand(), 1);
    QCOMPARE(m_host->graphShown, drawn); // a grey band waits for the next redraw
    QVERIFY(editor().chosenSelector(1)->isVisible());
    QVERIFY(!editor().idleSelector(1)->isVisible());
    QVERIFY(editor().typeList()->isEnabled());
    QCOMPARE(editor().typeList()->currentText(), QStringLiteral(" None"));
    QVERIFY(!editor().edit(Field::Frequency)->isEnabled());
    QVERIFY(panel().hasFocus());

    click(editor().inUseSelector(0));
    QCOMPARE(panel().selectedBand(), 0);
    QCOMPARE(m_host->graphShown, drawn + 1);
    QVERIFY(editor().chosenSelector(0)->isVisible());
    QVERIFY(!editor().chosenSelector(1)->isVisible());
    QVERIFY(editor().idleSelector(1)->isVisible());
    QCOMPARE(editor().edit(Field::Level)->text(), QStringLiteral("6.0dB"));
    QCOMPARE(editor().bar(Field::Level)->value(), 12);
    QVERIFY(m_host->takeBodies().isEmpty());
    // The graph shows band 1 highlighted in dark green, though it is off.
    QVERIFY(pixelsOffRow(m_host->graph().image(), qRgb(0, 128, 0), 56) > 20);
}

// Two ways back to the state with no band chosen: a right click on the panel, then a click on the
// selector already marked as chosen. Both empty and disable the fields, send nothing and leave the
// band in use.
void TestInputPeqPanel::resetByRightClickAndByThePressedSelector()
{
    bandInUse(4, PeqBand{1, 69, 24, 46});
    for (int round = 0; round < 2; ++round) {
        choose(editor(), 4);
        QVERIFY(editor().edit(Field::Frequency)->isEnabled());
        if (round == 0)
            QTest::mouseClick(&panel(), Qt::RightButton, {}, QPoint(2, panel().height() - 2));
        else
            click(editor().chosenSelector(4));
        QVERIFY(!editor().chosenSelector(4)->isVisible());
        QVERIFY(editor().inUseSelector(4)->isVisible());
        QVERIFY(!editor().typeList()->isEnabled());
        QCOMPARE(editor().typeList()->currentText(), QStringLiteral(" None"));
        for (Field f : {Field::Frequency, Field::Q, Field::Level}) {
            QVERIFY(editor().edit(f)->text().isEmpty());
            QVERIFY(!editor().edit(f)->isEnabled());
        }
        QCOMPARE(panel().selectedBand(), 4); // kept
    }
    QVERIFY(m_host->takeBodies().isEmpty());
}

// An entry still open belongs to the band it was typed for. It has to be taken before the chosen
// band changes, or 2k would land in band 1, whose index 40 must stay.
void TestInputPeqPanel::openEntryGoesToItsOwnBand()
{
    bandInUse(0, PeqBand{1, 69, 24, 46});
    bandInUse(1, PeqBand{1, 40, 24, 46});
    choose(editor(), 0);
    m_host->takeBodies();

    // Typed, not ended: choosing another band ends it for band 0 first.
    FilteredEdit *edit = editor().edit(Field::Frequency);
    click(edit);
    QTest::keyClicks(edit, QStringLiteral("2k"));
    choose(editor(), 1);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$022100081"});
    QCOMPARE(image().inputBand(0, 0).freqIndex, 81);
    QCOMPARE(image().inputBand(0, 1).freqIndex, 40);
    QCOMPARE(edit->text(), QStringLiteral("190.0Hz"));

    // A right click ends it too, and never stores the emptied field.
    click(edit);
    QTest::keyClicks(edit, QStringLiteral("500"));
    QTest::mouseClick(&panel(), Qt::RightButton, {}, QPoint(2, panel().height() - 2));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$022101057"});
    QCOMPARE(image().inputBand(0, 1).freqIndex, 57);
    QVERIFY(edit->text().isEmpty());
}

// A refresh is the exception to the rule that losing the focus takes the entry: the typed 9
// belongs to the old program. It must be dropped before the focus moves, or it would overwrite the
// level just loaded.
void TestInputPeqPanel::refreshDropsAnOpenEntry()
{
    bandInUse(0, PeqBand{1, 69, 24, 46});
    choose(editor(), 0);
    m_host->takeBodies();
    FilteredEdit *edit = editor().edit(Field::Level);
    click(edit);
    QTest::keyClicks(edit, QStringLiteral("9"));

    // A new program arrives while the operator is typing.
    image().setInputBand(0, 0, PeqBand{1, 20, 10, 5});
    panel().refresh(-1);
    QVERIFY(panel().hasFocus());
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(image().inputBand(0, 0), (PeqBand{1, 20, 10, 5}));
}

// The bar's handler last dealt with position 53, and the typed value then moved the bar to 40 by
// another route. Going back to 53 is a real change, so a remembered last position must not make
// the panel ignore it.
void TestInputPeqPanel::thumbBackToTheOldPositionAfterATypedValue()
{
    bandInUse(0, PeqBand{1, 69, 24, 46});
    choose(editor(), 0);
    BandScrollBar *bar = editor().bar(Field::Frequency);
    // A scroll handles step 68, then the operator types 2k.
    lineDown(bar);
    QCOMPARE(bar->value(), 53);
    type(editor().edit(Field::Frequency), QStringLiteral("2k"));
    QCOMPARE(bar->value(), 40);
    m_host->takeBodies();

    // The thumb is dragged back to where the scroll left it and released.
    bar->setSliderDown(true);
    bar->setSliderPosition(53);
    bar->setSliderDown(false);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$022100068"});
    QCOMPARE(image().inputBand(0, 0).freqIndex, 68);
    QCOMPARE(editor().edit(Field::Frequency)->text(), QStringLiteral("950.0Hz"));
}

void TestInputPeqPanel::peqOffThenOnRestoresTheSwitches()
{
    for (int b : {0, 2, 9})
        bandInUse(b, PeqBand{1, quint8(30 + 20 * b % 90), 40, 46});
    // Written without touching the switches, so this band is in use but off. It must still be off
    // after PEQ comes back on.
    image().setInputBand(0, 5, PeqBand{1, 69, 40, 46}); // in use, switched off
    panel().refresh(-1);
    const auto before = flags().input[0];
    choose(editor(), 2);
    m_host->takeBodies();
    OwnerDrawButton *peqOn = panel().switches().peqOnBox();
    QVERIFY(peqOn->isChecked());
    QVERIFY(pixelsOffRow(m_host->graph().image(), Yellow, 56) > 50);

    const int drawn = m_host->graphShown;
    click(peqOn);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0261000"});
    QCOMPARE(image().peqOn(0), 0);
    QCOMPARE(peqOn->text(), QStringLiteral("PEQ OFF"));
    QVERIFY(panel().switches().greyLamp()->isVisible());
    for (int b = 0; b < 11; ++b) {
        QCOMPARE(flags().input[0][size_t(b)], 0);
        QVERIFY(editor().offSwitch(b)->isVisible());
    }
    // The total is flat: drawn along the 0 dB row only.
    QVERIFY(m_host->graphShown > drawn);
    const QImage &graph = m_host->graph().image();
    QCOMPARE(pixelsOffRow(graph, Yellow, 56), 0);
    QVERIFY(pixelsOnRow(graph, Yellow, 56) > 500);
    // Works the curve out from image and switches as well, so the flat total is checked in the
    // data and not just in the drawn pixels.
    const ResponseCurve total = Response::inputTotal(image(), flags(), 0);
    for (int row : total.rows)
        QCOMPARE(row, 56);

    click(peqOn);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0261001"});
    QVERIFY(flags().input[0] == before);
    for (int b = 0; b < 11; ++b)
        QCOMPARE(editor().onSwitch(b)->isVisible(), b == 0 || b == 2 || b == 9);
    QVERIFY(pixelsOffRow(m_host->graph().image(), Yellow, 56) > 50);
}

// Linked inputs are edited as one: bodies carry channel digit 0, and each edit is stored for both.
// IN-1 starts with other bands than IN-2 to show that the link really copies them.
void TestInputPeqPanel::linkedInputsSendZeroAndHoldTheSameBytes()
{
    m_host->selection().selectedInput = 1;
    image().setInputBand(1, 3, PeqBand{1, 90, 30, 20});
    image().setInputBand(0, 3, PeqBand{5, 10, 10, 10});
    image().setInputBand(0, 7, PeqBand{2, 11, 12, 13});
    flags().input[1][3] = 1;
    panel().setTitles({QStringLiteral("Input-2 PEQ  (11 Bands)")});
    panel().refresh(-1);

    click(panel().switches().linkBox());
    // Digit 2 names IN-2, the selected input, as the source of the copy.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0202001"});

    choose(editor(), 3);
    lineDown(editor().bar(Field::Frequency));
    type(editor().edit(Field::Level), QStringLiteral("-4"));
    choose(editor(), 7);
    QComboBox *types = editor().typeList();
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down); // " Peaking"
    lineUp(editor().bar(Field::Q));
    click(editor().onSwitch(7));
    click(editor().offSwitch(7));

    const QList<QByteArray> bodies = m_host->takeBodies();
    QCOMPARE(bodies.size(), 6);
    QCOMPARE(bodies[0], QByteArray("$022003089"));
    QCOMPARE(bodies[1], QByteArray("$023003016"));
    // The values are those IN-2 had in this band, not the 11, 12 and 13 that IN-1 held before the
    // link was made.
    QCOMPARE(bodies[2], QByteArray("$021007001069024046"));
    QCOMPARE(bodies[3], QByteArray("$024007047"));
    QCOMPARE(bodies[4], QByteArray("$021007000069024047"));
    QCOMPARE(bodies[5], QByteArray("$021007001069024047"));
    for (const QByteArray &body : bodies)
        QCOMPARE(body.at(4), '0');
    for (int b = 0; b < 11; ++b)
        QCOMPARE(image().inputBand(0, b), image().inputBand(1, b));
    QVERIFY(flags().input[0] == flags().input[1]);
    QVERIFY(flags().savedInput[0][7] == 1 && flags().savedInput[1][7] == 1);
    // Index 90 went down by one step to 89 and -4 dB became 24 - 8 = 16, while Q kept its 20.
    QCOMPARE(image().inputBand(1, 3), (PeqBand{1, 89, 16, 20}));
}

// Without a link the edits take the same path into the image and the switches, including switching
// on a band that was off; only the sending is left out.
void TestInputPeqPanel::offlineEditsAreStored()
{
    m_host->link.close();
    bandInUse(2, PeqBand{1, 69, 24, 46}, false);
    choose(editor(), 2);
    lineDown(editor().bar(Field::Frequency));
    type(editor().edit(Field::Q), QStringLiteral("2"));
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(image().inputBand(0, 2), (PeqBand{1, 68, 24, 33}));
    QCOMPARE(flags().input[0][2], 1);
    QVERIFY(editor().onSwitch(2)->isVisible());
    // No command went out, so the session must not be left waiting for an answer.
    QVERIFY(m_host->session.linkIdle);
}

QTEST_MAIN(TestInputPeqPanel)
#include "tst_inputpeqpanel.moc"
