#include "EqualiserTestKit.h"
#include "PanelHost.h"
#include "PanelInput.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/panels/ActionScrollBar.h"
#include "ui/panels/CrossoverPanel.h"
#include "ui/panels/DelayPanel.h"
#include "ui/panels/GainPanel.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/LimiterPanel.h"
#include "ui/panels/OutputPeqPanel.h"
#include "ui/panels/PanelFactory.h"
#include "ui/panels/Selection.h"

#include <QApplication>
#include <QScrollBar>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// The bars of the seven panels.
enum class Bar {
    InputPeqLevel,
    OutputPeqFrequency,
    CrossoverHighPass,
    CrossoverLowPass,
    MasterDelay,
    OutputDelay,
    OutputGain,
    InputGain,
    LimiterList,
};

// A turn of the wheel over a widget, as the window system delivers it: to
// the widget under the pointer, moving the focus as the widgets ask.
void turnWheel(QWidget *over, int delta, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(over, &wheel);
}

} // namespace

Q_DECLARE_METATYPE(Bar)

// Every bar of every panel takes clicks and the wheel alike: a click takes
// the keyboard focus, which first ends an entry still open in a field; one
// wheel notch is one line step and sends what one arrow click sends.
class TestPanelBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(applyProgramSkin()); }
    void init();
    void cleanup();

    void clickTakesTheFocus_data();
    void clickTakesTheFocus();
    void oneWheelNotchIsOneLineStep_data() { clickTakesTheFocus_data(); }
    void oneWheelNotchIsOneLineStep();
    void fineTurnsAddUpToANotch();
    void heldOrDisabledBarIgnoresTheWheel();

private:
    // One panel shown with a value in the middle of `bar`'s range, as the
    // main window shows it; its bar, entry field (if it has one) and the
    // control that takes the focus of a click on the bar.
    struct Shown {
        EditorPanel *panel = nullptr;
        QAbstractSlider *bar = nullptr;
        QLineEdit *entry = nullptr;
        QWidget *focusOwner = nullptr;
    };
    Shown show(Bar bar);

    std::unique_ptr<PanelHost> m_host;
};

void TestPanelBars::init()
{
    m_host = std::make_unique<PanelHost>();
    QVERIFY(EqualiserTestKit::activate(*m_host));
    m_host->goOnline();
}

void TestPanelBars::cleanup()
{
    m_host.reset();
}

TestPanelBars::Shown TestPanelBars::show(Bar bar)
{
    ProgramImage &image = m_host->image();
    Selection &selection = m_host->selection();
    const PeqBand band{1, 69, 24, 46};
    const auto panelOf = [&](EditorPanel::Kind kind, Page page) {
        selection.activePage = page;
        EditorPanel *panel = createPanel(kind, *m_host, m_host->pageArea());
        panel->show();
        return panel;
    };
    Shown s;
    switch (bar) {
    case Bar::InputPeqLevel: {
        image.setPeqOn(0, 1);
        image.setInputBand(0, 0, band);
        m_host->bandFlags().input[0][0] = 1;
        auto *panel = static_cast<InputPeqPanel *>(panelOf(EditorPanel::Kind::InputPeq, Page::InputPeq));
        panel->refresh(-1);
        EqualiserTestKit::choose(panel->editor(), 0);
        s = {panel, panel->editor().bar(EqualiserBands::Field::Level),
             panel->editor().edit(EqualiserBands::Field::Level)};
        break;
    }
    case Bar::OutputPeqFrequency: {
        image.setOutputBand(0, 0, band);
        m_host->bandFlags().output[0][0] = 1;
        auto *panel = static_cast<OutputPeqPanel *>(panelOf(EditorPanel::Kind::OutputPeq, Page::OutputPeq));
        panel->refresh(0);
        EqualiserTestKit::choose(panel->editor(), 0);
        s = {panel, panel->editor().bar(EqualiserBands::Field::Frequency),
             panel->editor().edit(EqualiserBands::Field::Frequency)};
        break;
    }
    case Bar::CrossoverHighPass:
    case Bar::CrossoverLowPass: {
        image.setHpFreqIndex(0, 69);
        image.setLpFreqIndex(0, 69);
        auto *panel = static_cast<CrossoverPanel *>(panelOf(EditorPanel::Kind::Crossover, Page::Crossover));
        panel->refresh(-1);
        const auto f = bar == Bar::CrossoverHighPass ? CrossoverPanel::HighPass : CrossoverPanel::LowPass;
        s = {panel, panel->frequencyBar(f), panel->frequencyEdit(f)};
        break;
    }
    case Bar::MasterDelay:
    case Bar::OutputDelay: {
        image.setMasterDelay(0, 0);
        image.setDelaySteps(0, 0);
        const bool master = bar == Bar::MasterDelay;
        auto *panel = static_cast<DelayPanel *>(master ? panelOf(EditorPanel::Kind::MasterDelay, Page::InputDelay)
                                                       : panelOf(EditorPanel::Kind::OutputDelay, Page::OutputDelay));
        panel->refresh(master ? -1 : 0);
        s = {panel, panel->bar(), panel->entry()};
        break;
    }
    case Bar::OutputGain:
    case Bar::InputGain: {
        const bool input = bar == Bar::InputGain;
        image.setOutGain(0, 181);
        image.setInGain(0, 181);
        auto *panel
            = static_cast<GainPanel *>(panelOf(EditorPanel::Kind::Gain, input ? Page::InputGain : Page::OutputGain));
        panel->setInputMode(input);
        panel->refresh(input ? 6 : 0);
        s = {panel, input ? static_cast<QAbstractSlider *>(panel->inputSlider()) : panel->outputSlider()};
        break;
    }
    case Bar::LimiterList: {
        image.setLimiterIndex(0, 30);
        auto *panel = static_cast<LimiterPanel *>(panelOf(EditorPanel::Kind::Limiter, Page::Limiter));
        panel->refresh(0);
        s = {panel, panel->thresholdList()->verticalScrollBar(), nullptr, panel->thresholdList()};
        break;
    }
    }
    if (!s.focusOwner)
        s.focusOwner = s.bar;
    m_host->takeBodies();
    return s;
}

void TestPanelBars::clickTakesTheFocus_data()
{
    QTest::addColumn<Bar>("bar");
    QTest::addColumn<QString>("typed");        // into the panel's entry field, not ended
    QTest::addColumn<QByteArray>("typedBody"); // what taking that entry sends
    QTest::addColumn<QByteArray>("stepBody");  // what one line up sends

    QTest::newRow("input PEQ level") << Bar::InputPeqLevel << "0" << QByteArray("$023100024")
                                     << QByteArray("$023100025");
    QTest::newRow("output PEQ frequency")
        << Bar::OutputPeqFrequency << "1k" << QByteArray("$046000069") << QByteArray("$046000070");
    QTest::newRow("crossover high pass") << Bar::CrossoverHighPass << "1k" << QByteArray("$0420069")
                                         << QByteArray("$0420070");
    QTest::newRow("crossover low pass") << Bar::CrossoverLowPass << "1k" << QByteArray("$0440069")
                                        << QByteArray("$0440070");
    QTest::newRow("master delay") << Bar::MasterDelay << "0" << QByteArray("$0381000000") << QByteArray("$0381000001");
    QTest::newRow("output delay") << Bar::OutputDelay << "0" << QByteArray("$0510000000") << QByteArray("$0510000001");
    QTest::newRow("output gain") << Bar::OutputGain << QString() << QByteArray() << QByteArray("$0490182");
    QTest::newRow("input gain") << Bar::InputGain << QString() << QByteArray() << QByteArray("$0251182");
    // Scrolling the list chooses nothing.
    QTest::newRow("limiter list") << Bar::LimiterList << QString() << QByteArray() << QByteArray();
}

void TestPanelBars::clickTakesTheFocus()
{
    QFETCH(Bar, bar);
    QFETCH(QString, typed);
    QFETCH(QByteArray, typedBody);
    QFETCH(QByteArray, stepBody);
    const Shown s = show(bar);
    if (s.entry) {
        QTest::mouseClick(s.entry, Qt::LeftButton, {}, s.entry->rect().center());
        QTest::keyClicks(s.entry, typed);
        QVERIFY(s.entry->hasFocus());
    } else {
        s.panel->setFocus();
    }
    QVERIFY(m_host->takeBodies().isEmpty());

    // A track bar has no arrows; a click on its handle moves nothing.
    const bool scrollBar = qobject_cast<QScrollBar *>(s.bar) != nullptr;
    const int before = s.bar->value();
    const QRect part = PanelInput::partRect(s.bar, scrollBar ? QStyle::SC_ScrollBarSubLine : QStyle::SC_SliderHandle);
    QTest::mouseClick(s.bar, Qt::LeftButton, {}, part.center());

    QVERIFY(s.focusOwner->hasFocus());
    QList<QByteArray> expected;
    if (s.entry)
        expected << typedBody; // the entry is taken before the bar moves
    if (scrollBar && !stepBody.isEmpty())
        expected << stepBody;
    QCOMPARE(m_host->takeBodies(), expected);
    QCOMPARE(s.bar->value(), scrollBar ? before - 1 : before);
}

void TestPanelBars::oneWheelNotchIsOneLineStep()
{
    QFETCH(Bar, bar);
    QFETCH(QByteArray, stepBody);
    const Shown s = show(bar);
    s.panel->setFocus();
    const int before = s.bar->value();
    QVERIFY(before > s.bar->minimum() + 1);

    // Over a bar without the focus: one line up, at once, the focus stays.
    turnWheel(s.bar, 120);
    QCOMPARE(s.bar->value(), before - 1);
    QCOMPARE(s.bar->sliderPosition(), before - 1);
    QCOMPARE(m_host->takeBodies(), stepBody.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{stepBody});
    QVERIFY(s.panel->hasFocus());

    // A notch with Ctrl or Shift is no page; a notch back is one line down.
    turnWheel(s.bar, 120, Qt::ControlModifier);
    QCOMPARE(s.bar->value(), before - 2);
    turnWheel(s.bar, -120, Qt::ShiftModifier);
    QCOMPARE(s.bar->value(), before - 1);
    QCOMPARE(m_host->takeBodies().size(), stepBody.isEmpty() ? 0 : 2);
}

void TestPanelBars::fineTurnsAddUpToANotch()
{
    const Shown s = show(Bar::CrossoverLowPass);
    const int before = s.bar->value();

    turnWheel(s.bar, 60);
    QCOMPARE(s.bar->value(), before);
    turnWheel(s.bar, 60);
    QCOMPARE(s.bar->value(), before - 1);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0440070"});

    // Turning back drops what was added the other way.
    turnWheel(s.bar, 90);
    turnWheel(s.bar, -60);
    turnWheel(s.bar, 90);
    QCOMPARE(s.bar->value(), before - 1);
    QVERIFY(m_host->takeBodies().isEmpty());

    // Two notches at once are two steps, each sent.
    turnWheel(s.bar, -240);
    QCOMPARE(s.bar->value(), before + 1);
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$0440069", "$0440068"}));
}

void TestPanelBars::heldOrDisabledBarIgnoresTheWheel()
{
    const Shown s = show(Bar::InputPeqLevel);
    const int before = s.bar->value();

    s.bar->setSliderDown(true);
    s.bar->setSliderPosition(before + 5);
    turnWheel(s.bar, 120);
    QCOMPARE(s.bar->sliderPosition(), before + 5);
    QVERIFY(m_host->takeBodies().isEmpty());
    s.bar->setSliderDown(false); // released: one step to where the thumb is
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$023100019"});

    s.bar->setEnabled(false);
    turnWheel(s.bar, -120);
    QCOMPARE(s.bar->value(), before + 5);
    QVERIFY(m_host->takeBodies().isEmpty());
}

QTEST_MAIN(TestPanelBars)
#include "tst_panelbars.moc"
