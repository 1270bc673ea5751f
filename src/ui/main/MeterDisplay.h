#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QWidget>

class DialogUnits;
class LevelMeter;
class MeterLamps;
struct MeterReading;

// One over-level lamp: a dark or a red picture at one place. It swaps its
// picture instead of hiding one of two, so that a lamp going on or off
// repaints the lamp alone.
class Lamp : public QWidget
{
    Q_OBJECT

public:
    Lamp(const QPixmap &dark, const QPixmap &red, QWidget *parent);
    void setLit(bool lit);
    bool isLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_dark;
    QPixmap m_red;
    bool m_lit = false;
};

// The two LED bar meters (IN-1 / IN-2 and A .. F), their scales and the
// sixteen lamps above the bars.
class MeterDisplay : public QObject
{
    Q_OBJECT

public:
    MeterDisplay(QWidget *window, const DialogUnits &units);

    LevelMeter *inputMeter() const { return m_input; }
    LevelMeter *outputMeter() const { return m_output; }

    // Lower row: IN-1, IN-2, A .. F; upper row: IN-1, IN-2 (always dark), A .. F.
    Lamp *lowerLamp(int bar) const { return m_lower[bar]; }
    Lamp *upperLamp(int bar) const { return m_upper[bar]; }

    // Levels of one meter frame (90 = the top of a bar) and the lamps.
    void show(const MeterReading &reading, const MeterLamps &lamps);

private:
    LevelMeter *m_input;
    LevelMeter *m_output;
    QList<Lamp *> m_lower;
    QList<Lamp *> m_upper;
};
