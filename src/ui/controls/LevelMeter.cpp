#include "ui/controls/LevelMeter.h"

#include <QPainter>

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
    , m_background(palette().color(QPalette::Active, QPalette::Button))
    , m_bars(8)
{
    // Every pixel is painted from the off-screen image; no erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LevelMeter::falloffTick);
}

void LevelMeter::setColours(const QColor &low, const QColor &mid, const QColor &high)
{
    m_low = low;
    m_mid = mid;
    m_high = high;
    update();
}

void LevelMeter::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

void LevelMeter::setGrid(bool on)
{
    m_grid = on;
    update();
}

void LevelMeter::setPeakLine(bool on)
{
    m_peakLine = on;
    update();
}

void LevelMeter::setHoldCount(int ticks)
{
    m_holdCount = qMax(0, ticks);
}

void LevelMeter::setBarsAndLeds(int bars, int leds)
{
    if (bars <= 0 || leds <= 0)
        return;
    m_leds = leds;
    m_bars.fill(Bar {m_maxThreshold, m_maxThreshold, m_holdCount}, bars);
    update();
}

void LevelMeter::setThresholds(int low, int mid, int max)
{
    // Every drawing and falloff rule divides by max.
    if (max <= 0)
        return;
    m_lowThreshold = low;
    m_midThreshold = mid;
    m_maxThreshold = max;
    update();
}

void LevelMeter::startFalloff(int periodMs)
{
    m_period = qMax(1, periodMs);
    m_falloffStarted = true;
    m_timer.start(m_period);
}

void LevelMeter::stopFalloff()
{
    m_timer.stop();
}

void LevelMeter::setValues(const QList<int> &values, int first, int count)
{
    if (first < 0 || values.isEmpty() || count <= 0)
        return;
    if (m_timer.isActive())
        m_timer.stop();
    const int n = int(qMin<qsizetype>(count, values.size()));
    for (int i = 0; i < n; ++i) {
        const int b = first + i;
        if (b >= m_bars.size())
            break;
        Bar &bar = m_bars[b];
        bar.value = values.at(i);
        if (bar.peak < bar.value) {
            bar.peak = bar.value;
            bar.hold = m_holdCount;
        }
    }
    if (m_falloffStarted)
        m_timer.start(m_period);
    update();
}

int LevelMeter::valueStep() const
{
    const int step = m_leds < 2 ? m_maxThreshold * 10 / 100 : m_maxThreshold / m_leds;
    // A meter with more LEDs than level units would otherwise never fall.
    return qMax(1, step);
}

int LevelMeter::peakStep() const
{
    if (m_leds < 2)
        return 5;
    return qMax(1, valueStep() / 2);
}

bool LevelMeter::falloffTick()
{
    update();
    const int step = valueStep();
    const int fall = peakStep();
    bool changed = false;
    for (Bar &bar : m_bars) {
        if (bar.value > 0) {
            bar.value = qMax(0, bar.value - step);
            changed = true;
        }
        if (bar.hold > 0) {
            --bar.hold;
            changed = true;
        }
        if (bar.hold == 0 && bar.peak > 0) {
            bar.peak = qMax(0, bar.peak - fall);
            changed = true;
        }
    }
    if (!changed)
        m_timer.stop();
    return changed;
}

int LevelMeter::effectiveLeds() const
{
    if (m_leds > 1)
        return m_leds;
    return qMax(1, m_maxThreshold * 10 / 100);
}

int LevelMeter::litLeds(int index) const
{
    return effectiveLeds() * m_bars.at(index).value / m_maxThreshold;
}

QColor LevelMeter::darkened(const QColor &colour, int by)
{
    return QColor(qMax(0, colour.red() - by), qMax(0, colour.green() - by), qMax(0, colour.blue() - by));
}

QImage LevelMeter::render(QSize size) const
{
    if (!size.isValid())
        size = this->size();
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(m_background);
    if (m_bars.isEmpty())
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int w = size.width();
    const int h = size.height();
    const int n = effectiveLeds();
    const int lowEnd = n * m_lowThreshold / m_maxThreshold;
    const int midEnd = n * m_midThreshold / m_maxThreshold;
    const int bars = int(m_bars.size());
    const int barWidth = w / bars;
    const int ledHeight = h / n;
    const int insetX = bars > 1 ? 1 : 0;
    const int insetTop = n > 1 ? 1 : 0;
    const QColor unlit = m_grid ? darkened(m_background, 15) : m_background;
    const QColor gridColour = darkened(m_background, 15);

    for (int b = 0; b < bars; ++b) {
        const int left = b * barWidth;
        const int lit = n * m_bars.at(b).value / m_maxThreshold;
        for (int i = 0; i < n; ++i) {
            const QRect led(left, h - (i + 1) * ledHeight, barWidth, ledHeight);
            if (m_grid && (i == lowEnd || i == n - 1)) {
                // Only the ends in the gaps beside the LED stay visible.
                painter.setPen(gridColour);
                const int y = led.top() + ledHeight / 2;
                painter.drawLine(led.left(), y, led.right(), y);
            }
            QColor colour = unlit;
            if (i < lit)
                colour = i < lowEnd ? m_low : (i < midEnd ? m_mid : m_high);
            painter.fillRect(led.adjusted(insetX, insetTop, -insetX, 0), colour);
        }
        if (m_peakLine) {
            const int y = h - n * ledHeight * m_bars.at(b).peak / m_maxThreshold;
            painter.setPen(darkened(m_background, 60));
            painter.drawLine(left + insetX, y, left + barWidth - 1 - insetX, y);
        }
    }
    return image;
}

QSize LevelMeter::sizeHint() const
{
    return QSize(qMax(1, barCount()) * 10, 133);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, render(size()));
}
