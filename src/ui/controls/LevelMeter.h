#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// An LED bar meter: bars side by side, LEDs stacked from the bottom, each bar
// with a value, a peak and a hold count. Values fall away on the falloff
// tick; the peak stays for the hold count of ticks and then falls at half the
// speed. The falloff timer stops itself once every bar is at rest and starts
// again on the next setValues().
//
// The meter is drawn into a picture of its own size, at the screen's pixel
// ratio, and copied to the screen pixel for pixel. Once the falloff timer has been started, the tick is what shows
// new values: setValues() only restarts the timer, and each tick first
// brings the picture up to the values and then lets them fall. Only the bars
// whose lit LEDs or peak line moved are drawn again and repainted; a tick
// that moves nothing visible repaints nothing.
//
// The main window sets its two meters up as
//     meter->setColours(low, mid, high); meter->setBackground(QColor(0, 64, 64));
//     meter->setGrid(true); meter->setPeakLine(true); meter->setHoldCount(20);
//     meter->setBarsAndLeds(6, 41); meter->setThresholds(70, 85, 90);
//     meter->startFalloff(55);
// and feeds the levels with setValues(levels, 0, 6) (90 is the top of a bar).
//
// A screen reader reads each bar by its name with the level it shows, in dB
// below the top of the bar: "Output-A level meter, −12 dB".
class LevelMeter : public QWidget
{
    Q_OBJECT
public:
    struct Bar {
        int value = 0;
        int peak = 0;
        int hold = 0;
    };

    explicit LevelMeter(QWidget *parent = nullptr);

    void setColours(const QColor &low, const QColor &mid, const QColor &high);
    QColor lowColour() const { return m_low; }
    QColor midColour() const { return m_mid; }
    QColor highColour() const { return m_high; }

    void setBackground(const QColor &colour);
    QColor background() const { return m_background; }

    void setGrid(bool on);
    bool grid() const { return m_grid; }
    void setPeakLine(bool on);
    bool peakLine() const { return m_peakLine; }

    void setHoldCount(int ticks);
    int holdCount() const { return m_holdCount; }

    // Ignored when either count is 0 or less. Every bar starts full: value
    // and peak at the max threshold in force, hold at the hold count.
    void setBarsAndLeds(int bars, int leds);
    int barCount() const { return int(m_bars.size()); }
    // Names of the bars for a screen reader ("IN-1", "Output-A"); a bar
    // without one is "Bar 1", "Bar 2" ...
    void setBarNames(const QStringList &names);
    QString barName(int index) const;
    int ledCount() const { return m_leds; }

    // Thresholds in level units: the low colour up to low, the mid colour up
    // to mid; max is the top of a bar. Ignored unless max > 0.
    void setThresholds(int low, int mid, int max);
    int lowThreshold() const { return m_lowThreshold; }
    int midThreshold() const { return m_midThreshold; }
    int maxThreshold() const { return m_maxThreshold; }

    // Starts the falloff timer with the period (ms; at least 1).
    void startFalloff(int periodMs);
    void stopFalloff();
    int falloffPeriod() const { return m_period; }
    bool isFalloffRunning() const { return m_timer.isActive(); }

    // Sets the bars first ... first + count - 1 (those that exist) to
    // values[0 ...]; count is limited to the number of values. A bar whose
    // peak is below its new value takes it as peak and starts its hold.
    // Ignored when first is negative or there are no values.
    void setValues(const QList<int> &values, int first, int count);

    // One falloff step (what the timer runs). Returns whether any bar
    // changed; when none did, the timer stops.
    bool falloffTick();

    // Drop per falloff tick of the values and of the peaks.
    int valueStep() const;
    int peakStep() const;

    const Bar &bar(int index) const { return m_bars.at(index); }
    // Number of lit LEDs of a bar for its current value.
    int litLeds(int index) const;

    // The meter at its current values, drawn at the given size (the
    // widget's own size by default) and pixel ratio.
    QImage render(QSize size = QSize(), qreal ratio = 1.0) const;
    // The bar as the picture on the screen shows it (the values of the last
    // falloff tick, or of the last setValues() while the timer was never
    // started).
    const Bar &shownBar(int index) const { return m_shown.at(index); }

    static QColor darkened(const QColor &colour, int by);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a bar looks like on the screen: its lit LEDs and its peak line.
    struct Look {
        int lit = -1;
        int peakY = 0;
        bool operator==(const Look &) const = default;
    };
    struct Geometry {
        int width = 0;
        int height = 0;
        int leds = 1;
        int barWidth = 0;
        int ledHeight = 0;
    };

    int effectiveLeds() const;
    Geometry geometryFor(QSize size) const;
    Look lookOf(const Bar &bar, const Geometry &g) const;
    void drawBar(QPainter &painter, int index, const Bar &bar, const Geometry &g) const;
    static QImage newPicture(QSize size, qreal ratio);
    void drawAll(QImage &image, QSize size, const QList<Bar> &bars) const;
    // Brings the picture on the screen up to `bars`.
    void showBars(const QList<Bar> &bars);
    // Tells a screen reader of the bars whose shown level changed.
    void announceLevels(const QList<Bar> &before);
    // Settings or size changed: the whole picture is drawn again.
    void invalidatePicture();

    QColor m_low{0, 255, 0};
    QColor m_mid{255, 255, 0};
    QColor m_high{255, 0, 0};
    QColor m_background;
    bool m_grid = false;
    bool m_peakLine = true;
    int m_holdCount = 10;
    int m_leds = 8;
    int m_lowThreshold = 60;
    int m_midThreshold = 80;
    int m_maxThreshold = 100;
    int m_period = 10;
    bool m_falloffStarted = false;
    QList<Bar> m_bars;
    QList<Bar> m_shown;  // the values the picture shows
    QList<Look> m_looks; // and how each bar looks in it
    QStringList m_barNames;
    QImage m_picture;
    QSize m_pictureSize; // in the widget's pixels
    bool m_pictureValid = false;
    QTimer m_timer;
};
