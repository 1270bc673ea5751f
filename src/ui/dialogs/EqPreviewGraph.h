#pragma once

#include <QPen>
#include <QWidget>

#include <vector>

// A small response graph for the equaliser import: two curves in dB on a
// logarithmic frequency axis from 20 Hz to 20 kHz (the points of
// EqFit::frequencies()), the file's response and what the device's bands
// make of it, each in a pen of its own with a legend. The dB scale is
// +10 .. -20 dB, widened in 10 dB steps when a curve goes beyond it (at
// most +30 .. -60 dB; what lies further is cut at the edge).
class EqPreviewGraph : public QWidget
{
    Q_OBJECT

public:
    static const QString FileLegend;
    static const QString DeviceLegend;

    explicit EqPreviewGraph(QWidget *parent = nullptr);

    // Both curves hold one dB value per point of EqFit::frequencies().
    void setCurves(std::vector<double> file, std::vector<double> device);

    const std::vector<double> &fileCurve() const { return m_file; }
    const std::vector<double> &deviceCurve() const { return m_device; }
    int topDb() const { return m_topDb; }
    int bottomDb() const { return m_bottomDb; }

    // The two pens: the file's wide and light, the device's narrow and
    // strong on top of it, so that both stay visible where they meet.
    static QPen filePen();
    static QPen devicePen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect plotArea() const;
    double xOf(double hz, const QRect &area) const;
    double yOf(double db, const QRect &area) const;
    void drawCurve(QPainter &painter, const std::vector<double> &curve, const QRect &area) const;
    void drawLegend(QPainter &painter, const QRect &area) const;

    std::vector<double> m_file;
    std::vector<double> m_device;
    int m_topDb = 10;
    int m_bottomDb = -20;
};
