/*
 * Keeps the current levels in m_bars and the levels on display in m_shown. setValues() writes the
 * first; showBars() copies them to the second, from setValues() itself until startFalloff() has
 * been called and from falloffTick() after that. showBars() redraws in the off-screen picture just
 * the bars whose Look differs, and paintEvent() copies that picture out, rebuilding it first when
 * it is invalid or its size or pixel ratio no longer fits. Changed settings merely mark the
 * picture invalid.
 */
#include "ui/controls/LevelMeter.h"

#include "ui/controls/ControlAccessibility.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
    , m_background(palette().color(QPalette::Active, QPalette::Button))
    , m_bars(8)
{
    // Every pixel is painted from the off-screen image; no erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Qt's default coarse timers may be about 5% off, which would make the fall uneven.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LevelMeter::falloffTick);
    ControlAccessibility::install();
}

void LevelMeter::setBarNames(const QStringList &names)
{
    m_barNames = names;
}

QString LevelMeter::barName(int index) const
{
    // value() returns an empty string past the end of the list, so index 2 without a name gives
    // "Bar 3".
    const QString name = m_barNames.value(index);
    return name.isEmpty() ? QStringLiteral("Bar %1").arg(index + 1) : name;
}

void LevelMeter::setColours(const QColor &low, const QColor &mid, const QColor &high)
{
    m_low = low;
    m_mid = mid;
    m_high = high;
    invalidatePicture();
}

void LevelMeter::setBackground(const QColor &colour)
{
    m_background = colour;
    invalidatePicture();
}

void LevelMeter::setGrid(bool on)
{
    m_grid = on;
    invalidatePicture();
}

void LevelMeter::setPeakLine(bool on)
{
    m_peakLine = on;
    invalidatePicture();
}

void LevelMeter::setHoldCount(int ticks)
{
    // Holds already running keep their count; the new one applies when a peak is next raised or
    // the bars are set up again.
    m_holdCount = qMax(0, ticks);
}

void LevelMeter::setBarsAndLeds(int bars, int leds)
{
    if (bars <= 0 || leds <= 0)
        return;
    m_leds = leds;
    // The bars take the threshold and hold count of this moment. If max is lowered from 100 to 90
    // afterwards, they still start at 100 and fall from there.
    m_bars.fill(Bar{m_maxThreshold, m_maxThreshold, m_holdCount}, bars);
    m_shown = m_bars;
    invalidatePicture();
}

void LevelMeter::setThresholds(int low, int mid, int max)
{
    // Every drawing and falloff rule divides by max.
    if (max <= 0)
        return;
    m_lowThreshold = low;
    m_midThreshold = mid;
    m_maxThreshold = max;
    invalidatePicture();
}

void LevelMeter::startFalloff(int periodMs)
{
    m_period = qMax(1, periodMs);
    // Stays set when the timer stops, which is how setValues() knows to start it again.
    m_falloffStarted = true;
    m_timer.start(m_period);
}

void LevelMeter::stopFalloff()
{
    // Only pauses the falloff: m_falloffStarted is kept, so the next setValues() restarts the
    // timer.
    m_timer.stop();
}

void LevelMeter::setValues(const QList<int> &values, int first, int count)
{
    if (first < 0 || values.isEmpty() || count <= 0)
        return;
    // The period begins anew with each call, so the tick that shows these values comes a full
    // period later.
    if (m_timer.isActive())
        m_timer.stop();
    const int n = int(qMin<qsizetype>(count, values.size()));
    for (int i = 0; i < n; ++i) {
        const int b = first + i;
        if (b >= m_bars.size())
            break;
        Bar &bar = m_bars[b];
        bar.value = values.at(i);
        // A value equal to the peak does not renew the hold.
        if (bar.peak < bar.value) {
            bar.peak = bar.value;
            bar.hold = m_holdCount;
        }
    }
    // A running falloff shows the new values on its next tick.
    if (m_falloffStarted)
        m_timer.start(m_period);
    else
        showBars(m_bars);
}

// Levels fall by about one LED per tick: with max 90 and 41 LEDs, 90 / 41 gives 2. With a single
// LED the step is a tenth of max, here 9.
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
    // Half the value step, but at least 1 so that the peak comes down: a step of 2 gives 1, and a
    // step of 1 also gives 1.
    return qMax(1, valueStep() / 2);
}

bool LevelMeter::falloffTick()
{
    // Shown before falling, so new values appear at full height. When the last bar drops to 0,
    // changed is still true; one more tick shows the zeros, finds nothing to do and stops the
    // timer.
    showBars(m_bars);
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
        // Tested after the countdown, so a hold of 20 lets the peak drop in the 20th tick, which
        // becomes visible in the 21st.
        if (bar.hold == 0 && bar.peak > 0) {
            bar.peak = qMax(0, bar.peak - fall);
            changed = true;
        }
    }
    if (!changed)
        m_timer.stop();
    return changed;
}

// A single-LED meter is drawn as a stack of segments, one per tenth of max counted in level units:
// max 90 gives 9.
int LevelMeter::effectiveLeds() const
{
    if (m_leds > 1)
        return m_leds;
    return qMax(1, m_maxThreshold * 10 / 100);
}

int LevelMeter::litLeds(int index) const
{
    // Rounds down: 41 LEDs at value 45 of 90 give 20. The divisor is above 0 because
    // setThresholds() refuses anything else.
    return effectiveLeds() * m_bars.at(index).value / m_maxThreshold;
}

QColor LevelMeter::darkened(const QColor &colour, int by)
{
    // Each channel stops at 0: (0, 64, 64) darkened by 60 becomes (0, 4, 4).
    return QColor(qMax(0, colour.red() - by), qMax(0, colour.green() - by), qMax(0, colour.blue() - by));
}

// Whole pixels only. A 60 x 133 meter with 6 bars of 41 LEDs gets bars 10 wide and LEDs 3 high;
// the stack is 123 high, and the 10 rows above it stay background.
LevelMeter::Geometry LevelMeter::geometryFor(QSize size) const
{
    Geometry g;
    g.width = size.width();
    g.height = size.height();
    g.leds = effectiveLeds();
    g.barWidth = m_bars.isEmpty() ? 0 : g.width / int(m_bars.size());
    g.ledHeight = g.height / g.leds;
    return g;
}

// Must follow the same formulas as drawBar(), because showBars() skips a bar whose Look is
// unchanged; anything new that is drawn from a bar's values belongs in here too. With height 133,
// 41 LEDs of 3 pixels and a peak of 45 of 90, peakY is 133 - 61 = 72.
LevelMeter::Look LevelMeter::lookOf(const Bar &bar, const Geometry &g) const
{
    Look look;
    look.lit = qBound(0, g.leds * bar.value / m_maxThreshold, g.leds);
    // Lines outside the picture all look alike: none.
    look.peakY = m_peakLine ? qBound(-1, g.height - g.leds * g.ledHeight * bar.peak / m_maxThreshold, g.height) : 0;
    return look;
}

void LevelMeter::drawBar(QPainter &painter, int index, const Bar &bar, const Geometry &g) const
{
    const int n = g.leds;
    const int h = g.height;
    // With 41 LEDs and thresholds 70, 85 and 90, lowEnd is 31 and midEnd 38: LEDs 0 to 30 get the
    // low colour, 31 to 37 the mid colour and 38 to 40 the high colour.
    const int lowEnd = n * m_lowThreshold / m_maxThreshold;
    const int midEnd = n * m_midThreshold / m_maxThreshold;
    const int insetX = m_bars.size() > 1 ? 1 : 0;
    const int insetTop = n > 1 ? 1 : 0;
    const QColor unlit = m_grid ? darkened(m_background, 15) : m_background;
    const QColor gridColour = darkened(m_background, 15);
    const int left = index * g.barWidth;

    // Lines are drawn as fills one pixel high: a fill keeps to its own
    // pixels at every pixel ratio, where a line at a ratio of 2 would spread
    // over the device pixels above it.
    painter.fillRect(QRect(left, 0, g.barWidth, h), m_background);
    const int lit = n * bar.value / m_maxThreshold;
    for (int i = 0; i < n; ++i) {
        // LED 0 is the lowest; y grows downwards, so higher LEDs have smaller tops.
        const QRect led(left, h - (i + 1) * g.ledHeight, g.barWidth, g.ledHeight);
        if (m_grid && (i == lowEnd || i == n - 1)) {
            // Only the ends in the gaps beside the LED stay visible.
            const int y = led.top() + g.ledHeight / 2;
            painter.fillRect(QRect(led.left(), y, led.width(), 1), gridColour);
        }
        QColor colour = unlit;
        if (i < lit)
            colour = i < lowEnd ? m_low : (i < midEnd ? m_mid : m_high);
        painter.fillRect(led.adjusted(insetX, insetTop, -insetX, 0), colour);
    }
    if (m_peakLine) {
        // A peak of 0 gives y = h, one row below the picture, so a bar at rest shows no line.
        const int y = h - n * g.ledHeight * bar.peak / m_maxThreshold;
        painter.fillRect(QRect(left + insetX, y, qMax(0, g.barWidth - 2 * insetX), 1), darkened(m_background, 60));
    }
}

QImage LevelMeter::newPicture(QSize size, qreal ratio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    // Rounded to whole device pixels: 10 x 133 at a ratio of 1.5 becomes 15 x 200. With the ratio
    // set on the image, painters go on using widget pixels.
    QImage image(qMax(1, qRound(logical.width() * ratio)), qMax(1, qRound(logical.height() * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

void LevelMeter::drawAll(QImage &image, QSize size, const QList<Bar> &bars) const
{
    // Also covers the strips that the rounded-down bar widths and LED heights leave free.
    image.fill(m_background);
    if (bars.isEmpty())
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Geometry g = geometryFor(size);
    for (int b = 0; b < bars.size(); ++b)
        drawBar(painter, b, bars.at(b), g);
}

// Draws m_bars, not m_shown, so the result can be ahead of the screen until the next tick; the
// cached picture is not touched.
QImage LevelMeter::render(QSize size, qreal ratio) const
{
    if (!size.isValid())
        size = this->size();
    size = size.expandedTo(QSize(1, 1));
    QImage image = newPicture(size, ratio > 0 ? ratio : 1.0);
    drawAll(image, size, m_bars);
    return image;
}

void LevelMeter::invalidatePicture()
{
    // The drawing waits for paintEvent(), so several setters in a row cost one redraw.
    m_pictureValid = false;
    update();
}

// Expects m_shown to hold the new levels already. A bar with no counterpart in before counts as
// changed.
void LevelMeter::announceLevels(const QList<Bar> &before)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *meter = QAccessible::queryAccessibleInterface(this);
    if (!meter)
        return;
    for (int b = 0; b < m_shown.size() && b < meter->childCount(); ++b) {
        if (b < before.size() && before.at(b).value == m_shown.at(b).value)
            continue;
        QAccessibleValueChangeEvent event(meter->child(b),
                                          ControlAccessibility::levelText(m_shown.at(b).value, m_maxThreshold));
        QAccessible::updateAccessibility(&event);
    }
}

void LevelMeter::showBars(const QList<Bar> &bars)
{
    const QList<Bar> before = m_shown;
    m_shown = bars;
    announceLevels(before);
    // There is nothing valid to patch; paintEvent() will draw the whole picture from m_shown.
    if (!m_pictureValid || m_looks.size() != bars.size()) {
        invalidatePicture();
        return;
    }
    const Geometry g = geometryFor(m_pictureSize);
    QPainter painter;
    for (int b = 0; b < bars.size(); ++b) {
        const Look look = lookOf(bars.at(b), g);
        if (look == m_looks.at(b))
            continue;
        // Opened at the first bar that differs, so a tick without visible change leaves the
        // picture untouched.
        if (!painter.isActive()) {
            painter.begin(&m_picture);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        drawBar(painter, b, bars.at(b), g);
        m_looks[b] = look;
        update(QRect(b * g.barWidth, 0, g.barWidth, g.height));
    }
}

QSize LevelMeter::sizeHint() const
{
    // Ten pixels per bar: 6 bars ask for 60 x 133.
    return QSize(qMax(1, barCount()) * 10, 133);
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    // The picture has the screen's pixels: drawn at the widget's pixel
    // ratio, it is copied without scaling (and drawn again on a screen of
    // another ratio).
    const QSize logical = size().expandedTo(QSize(1, 1));
    const qreal ratio = devicePixelRatioF();
    if (!m_pictureValid || m_pictureSize != logical || m_picture.devicePixelRatio() != ratio) {
        m_pictureSize = logical;
        m_picture = newPicture(logical, ratio);
        drawAll(m_picture, logical, m_shown);
        const Geometry g = geometryFor(logical);
        // Recorded together with the full drawing, so the next showBars() compares with what the
        // picture really contains.
        m_looks.clear();
        for (const Bar &bar : std::as_const(m_shown))
            m_looks << lookOf(bar, g);
        m_pictureValid = true;
    }
    // Only the region being painted reaches the screen.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

void LevelMeter::resizeEvent(QResizeEvent *)
{
    // No update() is needed, as Qt follows a resize of a visible widget with a paint event.
    m_pictureValid = false;
}
