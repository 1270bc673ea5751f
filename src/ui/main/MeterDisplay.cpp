#include "MeterDisplay.h"

#include "MainWindowLayout.h"
#include "ui/controls/DialogUnits.h"

#include "link/MeterFrame.h"
#include "resources/Artwork.h"
#include "ui/controls/LevelMeter.h"

#include <QLabel>
#include <QPainter>

namespace L = MainWindowLayout;

namespace {

void configure(LevelMeter *meter, int bars)
{
    meter->setColours(QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0));
    meter->setBackground(QColor(0, 64, 64));
    meter->setGrid(true);
    meter->setPeakLine(true);
    meter->setHoldCount(20);
    meter->setBarsAndLeds(bars, 41);
    meter->setThresholds(70, 85, 90);
    meter->startFalloff(55);
}

} // namespace

Lamp::Lamp(const QPixmap &dark, const QPixmap &red, QWidget *parent)
    : QWidget(parent)
    , m_dark(dark)
    , m_red(red)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lamps change with every meter frame: paint every pixel, so that only
    // the lamp repaints and not the window behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Lamp::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawPixmap(0, 0, m_lit ? m_red : m_dark);
}

MeterDisplay::MeterDisplay(QWidget *window, const DialogUnits &units)
    : QObject(window)
{
    m_input = new LevelMeter(window);
    m_input->setObjectName(QStringLiteral("meter1345"));
    m_input->setGeometry(
        units.rect(L::InputMeter.x(), L::InputMeter.y(), L::InputMeter.width(), L::InputMeter.height()));
    m_output = new LevelMeter(window);
    m_output->setObjectName(QStringLiteral("meter1344"));
    m_output->setGeometry(
        units.rect(L::OutputMeter.x(), L::OutputMeter.y(), L::OutputMeter.width(), L::OutputMeter.height()));
    for (LevelMeter *m : {m_input, m_output})
        m->setAttribute(Qt::WA_OpaquePaintEvent);
    configure(m_input, 2);
    configure(m_output, 6);
    // What a screen reader reads: "Output-A level meter, −12 dB".
    m_input->setAccessibleName(QStringLiteral("Input level meters"));
    m_input->setBarNames({QStringLiteral("IN-1"), QStringLiteral("IN-2")});
    m_output->setAccessibleName(QStringLiteral("Output level meters"));
    QStringList outputs;
    for (char k = 'A'; k <= 'F'; ++k)
        outputs << QStringLiteral("Output-%1").arg(QChar(k));
    m_output->setBarNames(outputs);

    const QStringList left{"0-", "10-", "20-", "30-", "45-", "60-"};
    const QStringList right{"-0", "-10", "-20", "-30", "-45", "-60"};
    for (int i = 0; i < left.size(); ++i) {
        const int y = L::ScaleTopY + L::ScaleStepY * i;
        auto *l = new QLabel(left[i], window);
        l->setProperty("role", QStringLiteral("scale"));
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setGeometry(units.rect(L::ScaleLeftX - 2, y - 3, L::InputMeter.x() - L::ScaleLeftX + 1, 8));
        auto *r = new QLabel(right[i], window);
        r->setProperty("role", QStringLiteral("scale"));
        r->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        r->setGeometry(units.rect(L::ScaleRightX, y - 3, 12, 8));
    }

    // Lamps sit centred over their bars: two bars in the input meter, six in
    // the output meter.
    const QSize lampSize = units.size(L::LampWidth, L::LampHeight);
    const QPixmap dark = Artwork::lamp(false, lampSize);
    const QPixmap red = Artwork::lamp(true, lampSize);
    auto lampX = [&](int bar) {
        const QRect meter = bar < 2 ? m_input->geometry() : m_output->geometry();
        const int bars = bar < 2 ? 2 : 6;
        const int index = bar < 2 ? bar : bar - 2;
        const int barWidth = meter.width() / bars;
        return meter.x() + index * barWidth + (barWidth - lampSize.width()) / 2;
    };
    // Ids of the dark pictures: lower 1635 .. 1642, upper 1626, 1627, 1629 .. 1634.
    const int upperIds[8] = {1626, 1627, 1629, 1630, 1631, 1632, 1633, 1634};
    for (int bar = 0; bar < 8; ++bar) {
        auto *lower = new Lamp(dark, red, window);
        lower->setObjectName(QStringLiteral("lamp%1").arg(1635 + bar));
        lower->setGeometry(QRect(QPoint(lampX(bar), units.y(L::LampLowerY)), lampSize));
        m_lower << lower;
        auto *upper = new Lamp(dark, red, window);
        upper->setObjectName(QStringLiteral("lamp%1").arg(upperIds[bar]));
        upper->setGeometry(QRect(QPoint(lampX(bar), units.y(L::LampUpperY)), lampSize));
        m_upper << upper;
    }
}

void MeterDisplay::show(const MeterReading &reading, const MeterLamps &lamps)
{
    m_input->setValues({reading.inputLevels[0], reading.inputLevels[1]}, 0, 2);
    QList<int> outputs;
    for (int level : reading.outputLevels)
        outputs << level;
    m_output->setValues(outputs, 0, 6);
    for (int i = 0; i < 2; ++i)
        m_lower[i]->setLit(lamps.inputLower(i));
    for (int k = 0; k < 6; ++k) {
        m_lower[2 + k]->setLit(lamps.outputLower(k));
        m_upper[2 + k]->setLit(lamps.outputUpper(k));
    }
}
