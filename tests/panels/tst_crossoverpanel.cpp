/*
 * Drives the crossover panel with real clicks and keys and follows each edit to its four results:
 * the step in the program image, the text and bar position, the graph redraw and the command sent.
 * Each test starts from a new online host, and refresh() has to run after the image or the
 * selection is changed directly. Bars run against the steps, highest frequency at the top:
 * position is 121 - step for the high pass and 122 - step for the low pass. Since takeBodies()
 * hands out a command once, each check sees just what was sent after the one before it.
 */
#include "PanelHost.h"
#include "PanelInput.h"

#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/panels/ActionScrollBar.h"
#include "ui/panels/CrossoverPanel.h"
#include "ui/panels/TypedLengthLimit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using PanelInput::clickArrow;
using PanelInput::typeInto;
using Filter = CrossoverPanel::Filter;

// Lets the filter be the type of a test data column, which QFETCH reads back as the same type.
Q_DECLARE_METATYPE(CrossoverPanel::Filter)

// The crossover panel on a host with an online fake device: typed
// frequencies, the bars, the type lists, what is stored, shown, drawn and
// sent for the selected output.
class TestCrossoverPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAt20HzAnd1kHz();
    void refreshShowsTheSelectedOutput();
    void typedFrequency_data();
    void typedFrequency();
    void typedValueIsSentEvenWhenUnchanged();
    void fieldTakesFiveTypedCharacters();
    void barEndsAreOff_data();
    void barEndsAreOff();
    void heldThumbActsOnRelease();
    void typeChosenAgainRedrawsAndSends();
    void barActsOnEveryOutput_data();
    void barActsOnEveryOutput();
    void barActsAfterTheProgramIsReplaced();
    void offlineEditsAreStoredNotSent();

private:
    // Reads the step from the program image, not from the controls, so that a check on it proves
    // the edit was stored.
    int step(Filter f) const;
    void choose(Filter f, int type);

    std::unique_ptr<PanelHost> m_host;
    // Owned by the page area inside m_host, so it is never deleted here.
    CrossoverPanel *m_panel = nullptr;
};

// Runs before every test and every data row, so stored steps, sent commands and redraw counts
// never carry over. The window must be active before a test types, as focus changes are what end
// an entry.
void TestCrossoverPanel::init()
{
    m_host = std::make_unique<PanelHost>();
    m_host->goOnline();
    m_panel = new CrossoverPanel(*m_host, m_host->pageArea());
    m_panel->show();
    m_host->pageArea()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host->pageArea()));
}

void TestCrossoverPanel::cleanup()
{
    // Cleared first, because resetting the host deletes the page area and the panel with it.
    m_panel = nullptr;
    m_host.reset();
}

int TestCrossoverPanel::step(Filter f) const
{
    const int o = m_host->selection().selectedOutput;
    return f == CrossoverPanel::HighPass ? m_host->image().hpFreqIndex(o) : m_host->image().lpFreqIndex(o);
}

// Chooses a type in the open list with the mouse, as the operator does.
void TestCrossoverPanel::choose(Filter f, int type)
{
    QComboBox *list = m_panel->typeList(f);
    list->showPopup();
    QAbstractItemView *view = list->view();
    // Opening and closing the list may take a few turns of the event loop, so both are waited for;
    // the callers check the stored type as soon as this returns.
    QTRY_VERIFY(view->isVisible());
    const QRect r = view->visualRect(view->model()->index(type, 0));
    // Item views receive mouse events on their viewport, and visualRect() gives viewport
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTRY_VERIFY(!view->isVisible());
}

// Looks at a second panel that was never refreshed, so these are the values it is built with:
// high-pass step 1 at position 121 - 1 = 120 and low-pass step 69 at 122 - 69 = 53.
void TestCrossoverPanel::startsAt20HzAnd1kHz()
{
    CrossoverPanel panel(*m_host, m_host->pageArea());
    QCOMPARE(panel.frequencyBar(CrossoverPanel::HighPass)->value(), 120);
    QCOMPARE(panel.frequencyEdit(CrossoverPanel::HighPass)->text(), QStringLiteral("20.0Hz"));
    QCOMPARE(panel.frequencyBar(CrossoverPanel::LowPass)->value(), 53);
    QCOMPARE(panel.frequencyEdit(CrossoverPanel::LowPass)->text(), QStringLiteral("1.00kHz"));
    for (Filter f : {CrossoverPanel::HighPass, CrossoverPanel::LowPass}) {
        QComboBox *types = panel.typeList(f);
        QCOMPARE(types->count(), 12);
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(types->itemText(5), QStringLiteral("-12db Bessel"));
        QCOMPARE(types->itemText(11), QStringLiteral("-24dB LinkWitz-Riley"));
        QCOMPARE(panel.typedLimit(f).length(), 5);
        QCOMPARE(panel.frequencyBar(f)->maximum(), 121);
    }
    QCOMPARE(panel.titles(), (QStringList{" Output-A High Pass", " Output-A Low  Pass"}));
    panel.setTitles({" Output-E High Pass", " Output-E Low  Pass"});
    QCOMPARE(panel.titles(), (QStringList{" Output-E High Pass", " Output-E Low  Pass"}));
    QVERIFY(panel.findChildren<QPushButton *>().isEmpty());
}

// High-pass Off is step 0 and puts the bar at its lower end, 121; low-pass step 68 gives 122 - 68
// = 54. Showing stored values must ask for the link group once and send nothing, or each change of
// output would write to the device.
void TestCrossoverPanel::refreshShowsTheSelectedOutput()
{
    ProgramImage &image = m_host->image();
    image.setHpType(3, 7);
    image.setHpFreqIndex(3, HighPassOff);
    image.setLpType(3, 11);
    image.setLpFreqIndex(3, 68);
    m_host->selection().selectedOutput = 3;
    m_panel->refresh(-1);
    QCOMPARE(m_host->linkGroupUpdates, QList<int>{3});
    QCOMPARE(m_panel->typeList(CrossoverPanel::HighPass)->currentIndex(), 7);
    QCOMPARE(m_panel->typeList(CrossoverPanel::LowPass)->currentIndex(), 11);
    QCOMPARE(m_panel->frequencyEdit(CrossoverPanel::HighPass)->text(), QStringLiteral("Off"));
    QCOMPARE(m_panel->frequencyBar(CrossoverPanel::HighPass)->value(), 121);
    QCOMPARE(m_panel->frequencyEdit(CrossoverPanel::LowPass)->text(), QStringLiteral("950.0Hz"));
    QCOMPARE(m_panel->frequencyBar(CrossoverPanel::LowPass)->value(), 54);
    QVERIFY(m_host->takeBodies().isEmpty());
}

// A body is "$04", a digit for the setting (2 high-pass frequency, 4 low-pass frequency), the
// output counted from 0 and three digits of step. So "$0442076" sets the low pass of output 2 to
// step 76, 1.50 kHz. Return, Tab and Escape all end an entry and store it.
void TestCrossoverPanel::typedFrequency_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("endKey");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("body");

    const Filter hp = CrossoverPanel::HighPass;
    const Filter lp = CrossoverPanel::LowPass;
    QTest::newRow("hp off") << hp << "off" << int(Qt::Key_Return) << 0 << "Off" << QByteArray("$0422000");
    QTest::newRow("hp OFF") << hp << "OFF" << int(Qt::Key_Tab) << 0 << "Off" << QByteArray("$0422000");
    QTest::newRow("hp F") << hp << "F" << int(Qt::Key_Escape) << 0 << "Off" << QByteArray("$0422000");
    QTest::newRow("lp off") << lp << "off" << int(Qt::Key_Return) << 122 << "Off" << QByteArray("$0442122");
    QTest::newRow("lp OFF") << lp << "OFF" << int(Qt::Key_Tab) << 122 << "Off" << QByteArray("$0442122");
    QTest::newRow("lp f") << lp << "f" << int(Qt::Key_Escape) << 122 << "Off" << QByteArray("$0442122");
    QTest::newRow("hp 0") << hp << "0" << int(Qt::Key_Return) << 0 << "Off" << QByteArray("$0422000");
    QTest::newRow("hp 10") << hp << "10" << int(Qt::Key_Return) << 0 << "Off" << QByteArray("$0422000");
    QTest::newRow("hp 20") << hp << "20" << int(Qt::Key_Return) << 1 << "20.0Hz" << QByteArray("$0422001");
    QTest::newRow("lp 25k") << lp << "25k" << int(Qt::Key_Return) << 122 << "Off" << QByteArray("$0442122");
    QTest::newRow("lp 30000") << lp << "30000" << int(Qt::Key_Return) << 122 << "Off" << QByteArray("$0442122");
    QTest::newRow("lp 20k") << lp << "20k" << int(Qt::Key_Return) << 121 << "20.0kHz" << QByteArray("$0442121");
    QTest::newRow("hp 20k") << hp << "20k" << int(Qt::Key_Return) << 121 << "20.0kHz" << QByteArray("$0422121");
    QTest::newRow("hp 990") << hp << "990" << int(Qt::Key_Return) << 69 << "1.00kHz" << QByteArray("$0422069");
    QTest::newRow("lp 990") << lp << "990" << int(Qt::Key_Return) << 69 << "1.00kHz" << QByteArray("$0442069");
    QTest::newRow("lp 1.5k") << lp << "1.5k" << int(Qt::Key_Return) << 76 << "1.50kHz" << QByteArray("$0442076");
    QTest::newRow("hp 1.5k") << hp << "1.5k" << int(Qt::Key_Return) << 76 << "1.50kHz" << QByteArray("$0422076");
    // Letters the field refuses never arrive; the background click ends it.
    QTest::newRow("hp 5x0 click") << hp << "5x0" << int(Qt::Key_unknown) << 17 << "50.0Hz" << QByteArray("$0422017");
}

void TestCrossoverPanel::typedFrequency()
{
    QFETCH(Filter, filter);
    QFETCH(QString, typed);
    QFETCH(int, endKey);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, body);

    m_host->selection().selectedOutput = 2;
    m_panel->refresh(-1);
    // Taken after refresh(), so that the count below covers the typed entry alone.
    const int drawn = m_host->graphShown;
    FilteredEdit *edit = m_panel->frequencyEdit(filter);
    typeInto(edit, typed, Qt::Key(endKey));
    // This row has no end key: the field keeps the focus and nothing may be sent until a click on
    // the bare panel takes the focus away.
    if (endKey == Qt::Key_unknown) {
        QVERIFY(edit->hasFocus());
        QVERIFY(m_host->takeBodies().isEmpty());
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(3, 3));
    }
    QVERIFY(!edit->hasFocus());
    QCOMPARE(step(filter), stored);
    QCOMPARE(edit->text(), shown);
    // The bar has to follow the text: 990 is stored as step 69, which is position 52 on the
    // high-pass bar and 53 on the low-pass bar.
    const int position = filter == CrossoverPanel::HighPass ? 121 - stored : 122 - stored;
    QCOMPARE(m_panel->frequencyBar(filter)->value(), position);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body});
    QCOMPARE(m_host->graphShown, drawn + 1);
    // goOnline() left the link idle, and it must be idle again once the command has been dealt
    // with, ready for the next one.
    QVERIFY(m_host->session.linkIdle);
}

// Ending an entry counts as an edit even if the step stays at 69, so the device gets the value
// again each time.
void TestCrossoverPanel::typedValueIsSentEvenWhenUnchanged()
{
    FilteredEdit *edit = m_panel->frequencyEdit(CrossoverPanel::LowPass);
    typeInto(edit, QStringLiteral("1k"));
    typeInto(edit, QStringLiteral("1k"));
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$0440069", "$0440069"}));
    // A click into the field and away again sends once more.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0440069"});
}

// The limit of five holds for typing, not for the text the panel shows, which can be longer:
// "12.5kHz" has seven characters. 12345 is stored as the nearest table frequency, 12.5 kHz.
void TestCrossoverPanel::fieldTakesFiveTypedCharacters()
{
    FilteredEdit *edit = m_panel->frequencyEdit(CrossoverPanel::HighPass);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("123456"));
    QCOMPARE(edit->text(), QStringLiteral("12345"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("12.5kHz"));

    // The longer text shown takes no more characters, but can be shortened.
    QTest::mouseClick(edit, Qt::LeftButton);
    // The click selected the whole text; End drops the selection, so that the next key adds to the
    // text and does not replace it.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("9"));
    QCOMPARE(edit->text(), QStringLiteral("12.5kHz"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Three Backspaces left "12.5", four characters, so the k still fits as the fifth and the 9 is
    // refused.
    QTest::keyClicks(edit, QStringLiteral("k9"));
    QCOMPARE(edit->text(), QStringLiteral("12.5k"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_host->image().hpFreqIndex(0), 113);
    QCOMPARE(edit->text(), QStringLiteral("12.5kHz"));
}

// The two Off ends lie opposite each other: step 0 at the bottom of the high-pass bar and step 122
// at the top of the low-pass bar. The next step inwards is the first or last real frequency.
void TestCrossoverPanel::barEndsAreOff_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<int>("offStep");
    QTest::addColumn<bool>("towardsOffIsUp");
    QTest::addColumn<int>("nextStep");
    QTest::addColumn<QString>("nextText");
    QTest::newRow("high-pass at the bottom") << CrossoverPanel::HighPass << 0 << false << 1 << "20.0Hz";
    QTest::newRow("low-pass at the top") << CrossoverPanel::LowPass << 122 << true << 121 << "20.0kHz";
}

void TestCrossoverPanel::barEndsAreOff()
{
    QFETCH(Filter, filter);
    QFETCH(int, offStep);
    QFETCH(bool, towardsOffIsUp);
    QFETCH(int, nextStep);
    QFETCH(QString, nextText);

    const char digit = filter == CrossoverPanel::HighPass ? '2' : '4';
    // Builds the expected command for output 0; digit 2 and step 1 give "$0420001".
    const auto body
        = [digit](int s) { return QByteArray("$04") + digit + '0' + QByteArray::number(s).rightJustified(3, '0'); };
    if (filter == CrossoverPanel::HighPass)
        m_host->image().setHpFreqIndex(0, offStep);
    else
        m_host->image().setLpFreqIndex(0, offStep);
    m_panel->refresh(-1);
    ActionScrollBar *bar = m_panel->frequencyBar(filter);
    QCOMPARE(bar->value(), towardsOffIsUp ? 0 : 121);
    QCOMPARE(m_panel->frequencyEdit(filter)->text(), QStringLiteral("Off"));

    // At the Off end the arrow towards it changes and sends nothing.
    clickArrow(bar, towardsOffIsUp);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(step(filter), offStep);

    const int drawn = m_host->graphShown;
    clickArrow(bar, !towardsOffIsUp);
    QCOMPARE(step(filter), nextStep);
    QCOMPARE(m_panel->frequencyEdit(filter)->text(), nextText);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body(nextStep)});
    QCOMPARE(m_host->graphShown, drawn + 1);

    // Stepping back onto Off is a real change and is sent, unlike the click above that was already
    // at the end.
    clickArrow(bar, towardsOffIsUp);
    QCOMPARE(step(filter), offStep);
    QCOMPARE(m_panel->frequencyEdit(filter)->text(), QStringLiteral("Off"));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body(offStep)});
}

void TestCrossoverPanel::heldThumbActsOnRelease()
{
    ActionScrollBar *bar = m_panel->frequencyBar(CrossoverPanel::LowPass);
    bar->resize(bar->width(), 400); // room for the thumb to travel
    m_panel->refresh(-1);
    QCOMPARE(bar->value(), 53);
    int bodiesWhileHeld = 0;
    // Called after each of the six moves of 10 pixels. takeBodies() empties the list each time, so
    // a command sent during the drag is counted here and cannot be taken for the one sent on
    // release.
    PanelInput::dragThumb(bar, 60, 10, [&] { bodiesWhileHeld += int(m_host->takeBodies().size()); });
    QCOMPARE(bodiesWhileHeld, 0);
    // How far 60 pixels move the bar depends on the style's thumb and groove, so the step is
    // worked out from the position reached: position 60 would mean step 122 - 60 = 62 and
    // "$0440062".
    const int position = bar->value();
    QVERIFY(position > 53);
    QCOMPARE(step(CrossoverPanel::LowPass), 122 - position);
    QCOMPARE(m_panel->frequencyEdit(CrossoverPanel::LowPass)->text(),
             CrossoverPanel::frequencyText(CrossoverPanel::LowPass, 122 - position));
    QCOMPARE(m_host->takeBodies(),
             QList<QByteArray>{"$0440" + QByteArray::number(122 - position).rightJustified(3, '0')});
}

void TestCrossoverPanel::typeChosenAgainRedrawsAndSends()
{
    m_host->selection().selectedOutput = 4;
    m_panel->refresh(-1);
    int drawn = m_host->graphShown;
    choose(CrossoverPanel::HighPass, 6);
    QCOMPARE(m_host->image().hpType(4), 6);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0414006"});
    QCOMPARE(m_host->graphShown, ++drawn);

    // The list's index does not change this time, so a panel that listened only for index changes
    // would miss the choice. It must redraw and send "$0414006" again: setting 1, output 4, type
    // 6.
    choose(CrossoverPanel::HighPass, 6);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0414006"});
    QCOMPARE(m_host->graphShown, ++drawn);

    // The keyboard chooses too.
    QComboBox *lowPass = m_panel->typeList(CrossoverPanel::LowPass);
    // From type 0, one press of Down chooses type 1 without opening the list; setting 3 in the
    // body is the low-pass type.
    lowPass->setFocus();
    QTest::keyClick(lowPass, Qt::Key_Down);
    QCOMPARE(m_host->image().lpType(4), 1);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0434001"});
    QCOMPARE(m_host->graphShown, ++drawn);
}

// Both filters and both directions are tried, as each bar handles its own values.
void TestCrossoverPanel::barActsOnEveryOutput_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<bool>("up");
    QTest::newRow("high-pass down") << CrossoverPanel::HighPass << false;
    QTest::newRow("high-pass up") << CrossoverPanel::HighPass << true;
    QTest::newRow("low-pass down") << CrossoverPanel::LowPass << false;
    QTest::newRow("low-pass up") << CrossoverPanel::LowPass << true;
}

// One step on output A, then the same step on output B from the same
// start: B's bar lands on the value A's bar handled last, and it must still
// be shown, stored and sent for B.
void TestCrossoverPanel::barActsOnEveryOutput()
{
    QFETCH(Filter, filter);
    QFETCH(bool, up);
    const QByteArray code = filter == CrossoverPanel::HighPass ? "$042" : "$044";
    for (int output : {0, 1}) {
        m_host->selection().selectedOutput = output;
        m_panel->refresh(-1);
        const int before = step(filter);
        clickArrow(m_panel->frequencyBar(filter), up);
        const int after = step(filter);
        // An arrow up lowers the position and so raises the step: the low pass goes from position
        // 53 to 52, step 69 to 70.
        QCOMPARE(after, up ? before + 1 : before - 1);
        QCOMPARE(m_panel->frequencyEdit(filter)->text(), CrossoverPanel::frequencyText(filter, after));
        QCOMPARE(m_host->takeBodies(),
                 QList<QByteArray>{code + char('0' + output) + QByteArray::number(after).rightJustified(3, '0')});
    }
    // The selection is still output B here. Equal steps on A and B confirm that both bars really
    // ended on the same value, which is the case this test is about.
    QCOMPARE(step(filter),
             filter == CrossoverPanel::HighPass ? m_host->image().hpFreqIndex(0) : m_host->image().lpFreqIndex(0));
}

// The bar reaches position 54 twice, with a new program in between. The second arrival must count
// as a new edit although 54 was also the last value handled before the reset.
void TestCrossoverPanel::barActsAfterTheProgramIsReplaced()
{
    ActionScrollBar *bar = m_panel->frequencyBar(CrossoverPanel::LowPass);
    m_panel->refresh(-1);
    clickArrow(bar, false);
    QCOMPARE(m_host->image().lpFreqIndex(0), 68);
    // Throws away the first command, so that the last check sees only the one sent after the
    // reset.
    m_host->takeBodies();
    // A whole new program (a file, an upload) puts 1.00 kHz back.
    m_host->image().resetToDefaults();
    m_panel->refresh(-1);
    QCOMPARE(m_panel->frequencyEdit(CrossoverPanel::LowPass)->text(), QStringLiteral("1.00kHz"));
    clickArrow(bar, false);
    QCOMPARE(m_host->image().lpFreqIndex(0), 68);
    QCOMPARE(m_panel->frequencyEdit(CrossoverPanel::LowPass)->text(), QStringLiteral("950.0Hz"));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0440068"});
}

// Uses a host of its own that never goes online. The panel is declared after it and is therefore
// destroyed first, leaving the page area before the host deletes that area's children.
void TestCrossoverPanel::offlineEditsAreStoredNotSent()
{
    PanelHost offline;
    CrossoverPanel panel(offline, offline.pageArea());
    panel.show();
    panel.refresh(-1);
    clickArrow(panel.frequencyBar(CrossoverPanel::HighPass), true);
    QCOMPARE(offline.image().hpFreqIndex(0), panel.frequencyBar(CrossoverPanel::HighPass)->maximum()
                                                 - panel.frequencyBar(CrossoverPanel::HighPass)->value());
    QCOMPARE(offline.graphShown, 1);
    // Looks at the raw writes and not at takeBodies(), which leaves out meter requests: nothing at
    // all may reach the link while offline.
    QVERIFY(offline.link.writes().isEmpty());
}

QTEST_MAIN(TestCrossoverPanel)
#include "tst_crossoverpanel.moc"
