/*
 * Asks real widgets for their accessibility interfaces and compares the role, name, value and
 * state they report. The band switch tests build an equaliser panel on a PanelHost, set the image,
 * flags and selection, and let refresh() carry them to the controls before asking. The meter and
 * button tests need no host and set up a single widget directly. Interfaces are kept across
 * changes on purpose, to show that answers follow the widget's present state.
 */
#include "EqualiserTestKit.h"
#include "PanelHost.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/OutputPeqPanel.h"
#include "ui/panels/PanelFactory.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QTest>

#include <memory>

using namespace EqualiserTestKit;

// What a screen reader gets from the controls that draw themselves, asked
// of the real widgets the way an assistive tool asks.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots; if the skin does not load, Qt Test runs none of them.
    void initTestCase() { QVERIFY(applyProgramSkin()); }
    void bandSwitchReadsChannelBandAndState_data();
    void bandSwitchReadsChannelBandAndState();
    void switchNameFollowsTheSelectedChannel();
    void meterBarReadsItsLevelInDb_data();
    void meterBarReadsItsLevelInDb();
    void meterBarsFollowTheBarCount();
    void ownerDrawButtonReadsItsKindAndCheck_data();
    void ownerDrawButtonReadsItsKindAndCheck();
};

namespace {

// The panel must be one of the two equaliser kinds, because the result of the second cast is used
// without a check.
BandEditor &editorOf(EditorPanel *panel)
{
    if (auto *input = qobject_cast<InputPeqPanel *>(panel))
        return input->editor();
    return qobject_cast<OutputPeqPanel *>(panel)->editor();
}

// A missing interface yields a marker text, so callers can pass a query result straight in and a
// comparison fails with a readable message.
QString nameOf(QAccessibleInterface *iface)
{
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString valueOf(QAccessibleInterface *iface)
{
    return iface ? iface->text(QAccessible::Value) : QStringLiteral("<no interface>");
}

} // namespace

// Channel and band are counted from 0 but read out from 1: band 2 is read as "band 3", and output
// channel 2 as "Output-C".
void TestAccessibility::bandSwitchReadsChannelBandAndState_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("name");

    QTest::newRow("IN-1, band 3") << true << 0 << 2 << "IN-1 band 3 switch";
    QTest::newRow("IN-2, band 11") << true << 1 << 10 << "IN-2 band 11 switch";
    QTest::newRow("output C, band 2") << false << 2 << 1 << "Output-C band 2 switch";
}

void TestAccessibility::bandSwitchReadsChannelBandAndState()
{
    QFETCH(bool, input);
    QFETCH(int, channel);
    QFETCH(int, band);
    QFETCH(QString, name);

    PanelHost host;
    const PeqBand inUse{2, 50, 24, 30};
    if (input) {
        // Everything is stored before the panel is made and refreshed, since refresh() is what
        // brings the stored state to the switches.
        host.image().setPeqOn(channel, 1);
        host.image().setInputBand(channel, band, inUse);
        host.bandFlags().input[size_t(channel)][size_t(band)] = 1;
        host.selection().selectedInput = channel;
    } else {
        host.image().setOutputBand(channel, band, inUse);
        host.bandFlags().output[size_t(channel)][size_t(band)] = 1;
        host.selection().selectedOutput = channel;
    }
    EditorPanel *panel
        = createPanel(input ? EditorPanel::Kind::InputPeq : EditorPanel::Kind::OutputPeq, host, host.pageArea());
    QVERIFY(panel);
    panel->show();
    QVERIFY(activate(host));
    panel->refresh(input ? -1 : channel); // an output panel follows the output it is given
    BandEditor &editor = editorOf(panel);

    // On and off are two separate widgets for one band, of which one shows at a time. Both carry
    // the same name, so a listener hears one switch whose value changes.
    QAccessibleInterface *on = QAccessible::queryAccessibleInterface(editor.onSwitch(band));
    QVERIFY(on);
    QCOMPARE(on->role(), QAccessible::Button);
    QCOMPARE(nameOf(on), name);
    QCOMPARE(valueOf(on), QStringLiteral("on"));
    QVERIFY(!on->state().invisible);

    // Pressing it through the screen reader is a click: the band goes off.
    QAccessibleActionInterface *action = on->actionInterface();
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());

    QAccessibleInterface *off = QAccessible::queryAccessibleInterface(editor.offSwitch(band));
    QVERIFY(off);
    QCOMPARE(nameOf(off), name);
    QCOMPARE(valueOf(off), QStringLiteral("off"));
    QVERIFY(!off->state().invisible);
    // The interface taken before the press still belongs to the on switch, which is now hidden
    // behind the off switch's turn.
    QVERIFY(on->state().invisible);
    // Checks the flag the host shares with the panel, so the press must have changed the band
    // itself and not just swapped the two widgets.
    if (input)
        QCOMPARE(host.bandFlags().input[size_t(channel)][size_t(band)], 0);
    else
        QCOMPARE(host.bandFlags().output[size_t(channel)][size_t(band)], 0);
}

// Nothing is stored first, so the band is idle and the selection is still the first input. The
// same interface is asked before and after the selection changes, which proves that the name is
// not fixed when the interface is created.
void TestAccessibility::switchNameFollowsTheSelectedChannel()
{
    PanelHost host;
    EditorPanel *panel = createPanel(EditorPanel::Kind::InputPeq, host, host.pageArea());
    QVERIFY(panel);
    panel->show();
    panel->refresh(-1);
    BandEditor &editor = editorOf(panel);
    QAccessibleInterface *off = QAccessible::queryAccessibleInterface(editor.offSwitch(4));
    QCOMPARE(nameOf(off), QStringLiteral("IN-1 band 5 switch"));

    host.selection().selectedInput = 1;
    panel->refresh(-1);
    QCOMPARE(nameOf(off), QStringLiteral("IN-2 band 5 switch"));
    QCOMPARE(nameOf(QAccessible::queryAccessibleInterface(editor.idleSelector(4))), QStringLiteral("IN-2 band 5"));
    // A band that cannot be switched on from here says so.
    QVERIFY(off->state().disabled);
}

// The reading is the level minus 90: 78 gives -12 dB and 93 gives +3 dB. The text uses the true
// minus sign U+2212, not a hyphen, and puts a plus before positive values; the number is checked
// separately.
void TestAccessibility::meterBarReadsItsLevelInDb_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("db");

    QTest::newRow("below the top") << 78 << QStringLiteral("\u221212 dB") << -12;
    QTest::newRow("at the top") << 90 << QStringLiteral("0 dB") << 0;
    QTest::newRow("silence") << 0 << QStringLiteral("\u221290 dB") << -90;
    QTest::newRow("over the top") << 93 << QStringLiteral("+3 dB") << 3;
}

void TestAccessibility::meterBarReadsItsLevelInDb()
{
    QFETCH(int, level);
    QFETCH(QString, value);
    QFETCH(int, db);

    // Set up as the main window sets up its output meter, without the
    // falloff, so that the bars show the values at once.
    LevelMeter meter;
    meter.setBarsAndLeds(6, 41);
    meter.setThresholds(70, 85, 90);
    meter.setAccessibleName(QStringLiteral("Output level meters"));
    meter.setBarNames({"Output-A", "Output-B", "Output-C", "Output-D", "Output-E", "Output-F"});
    meter.resize(60, 82);
    meter.show();
    // The first bar gets 50, which must read as 50 - 90 = -40 dB, and the second gets the row's
    // level. Two different values show that each child reads its own bar.
    meter.setValues({50, level}, 0, 2);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&meter);
    QVERIFY(iface);
    QCOMPARE(nameOf(iface), QStringLiteral("Output level meters"));
    QCOMPARE(iface->childCount(), 6);
    QAccessibleInterface *b = iface->child(1);
    QVERIFY(b);
    QCOMPARE(nameOf(b), QStringLiteral("Output-B level meter"));
    QCOMPARE(valueOf(b), value);
    // Parent, child and index have to agree in both directions, because assistive tools walk the
    // tree both ways.
    QCOMPARE(b->parent(), iface);
    QCOMPARE(iface->indexOfChild(b), 1);
    QVERIFY(b->valueInterface());
    QCOMPARE(b->valueInterface()->currentValue().toInt(), db);
    QCOMPARE(valueOf(iface->child(0)), QStringLiteral("\u221240 dB"));
    // The bar's own place on the screen finds it.
    QCOMPARE(iface->childAt(b->rect().center().x(), b->rect().center().y()), b);
}

// Bars without names of their own are numbered from 1. Reducing the count on a living meter must
// be seen through the same interface, and an index past the last bar gives null.
void TestAccessibility::meterBarsFollowTheBarCount()
{
    LevelMeter meter;
    meter.setBarsAndLeds(2, 41);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&meter);
    QCOMPARE(iface->childCount(), 2);
    QCOMPARE(nameOf(iface->child(1)), QStringLiteral("Bar 2 level meter"));
    QVERIFY(!iface->child(2));

    meter.setBarsAndLeds(1, 41);
    QCOMPARE(iface->childCount(), 1);
    QVERIFY(!iface->child(1));
}

// The enumerators travel as int, so the columns need no type registration of their own.
void TestAccessibility::ownerDrawButtonReadsItsKindAndCheck_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("checked");

    QTest::newRow("check box, checked") << int(OwnerDrawButton::CheckBox) << int(OwnerDrawButton::Checked)
                                        << int(QAccessible::CheckBox) << true;
    QTest::newRow("check box, unchecked")
        << int(OwnerDrawButton::CheckBox) << int(OwnerDrawButton::Unchecked) << int(QAccessible::CheckBox) << false;
    QTest::newRow("radio button, checked")
        << int(OwnerDrawButton::RadioButton) << int(OwnerDrawButton::Checked) << int(QAccessible::RadioButton) << true;
    QTest::newRow("push button") << int(OwnerDrawButton::PushButton) << int(OwnerDrawButton::Unchecked)
                                 << int(QAccessible::Button) << false;
}

void TestAccessibility::ownerDrawButtonReadsItsKindAndCheck()
{
    QFETCH(int, kind);
    QFETCH(int, check);
    QFETCH(int, role);
    QFETCH(bool, checked);

    QWidget panel;
    auto *button = new OwnerDrawButton(OwnerDrawButton::Kind(kind), QStringLiteral("PEQ ON"), &panel);
    // Gives a check box or radio button the look of a push button; the role reported below must
    // still follow the kind, not the look.
    button->setPushLike(true);
    button->setCheck(check);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(nameOf(iface), QStringLiteral("PEQ ON"));
    // The state members are bit fields of an integer type, so the cast gives both sides of the
    // comparison the same type.
    QCOMPARE(bool(iface->state().checked), checked);
    QCOMPARE(bool(iface->state().checkable), kind != OwnerDrawButton::PushButton);
}

// Widgets need an application object, which this main creates before running the slots.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
