#include "ui/dialogs/EqPreviewGraph.h"

#include "files/EqFit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double LowHz = 20.0;
constexpr double HighHz = 20000.0;
constexpr int DefaultTopDb = 10;
constexpr int DefaultBottomDb = -20;
constexpr int HighestTopDb = 30;
constexpr int LowestBottomDb = -60;
constexpr int GridStepDb = 10;

const QColor Background(0, 0, 0);
const QColor Grid(70, 70, 70);
const QColor ZeroLine(140, 140, 140);
const QColor LabelColour(200, 200, 200);

// Frequencies with a grid line; those with a caption too.
constexpr double GridHz[] = {20,  30,  40,  50,   60,   70,   80,   90,   100,  200,  300,  400,  500,   600,
                             700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
struct Caption {
    double hz;
    const char *text;
};
constexpr Caption FrequencyCaptions[] = {{20, "20"},   {50, "50"},   {100, "100"}, {200, "200"},   {500, "500"},
                                         {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};

// The scale's ends: the default, widened in whole grid steps to take in
// both curves, within the outer limits.
std::pair<int, int> scaleFor(const std::vector<double> &a, const std::vector<double> &b)
{
    double high = DefaultTopDb;
    double low = DefaultBottomDb;
    for (const std::vector<double> *curve : {&a, &b})
        for (double db : *curve) {
            if (!std::isfinite(db))
                continue;
            high = std::max(high, db);
            low = std::min(low, db);
        }
    const int top = std::min(HighestTopDb, int(std::ceil(high / GridStepDb)) * GridStepDb);
    const int bottom = std::max(LowestBottomDb, int(std::floor(low / GridStepDb)) * GridStepDb);
    return {top, bottom};
}

} // namespace

const QString EqPreviewGraph::FileLegend = QStringLiteral("File");
const QString EqPreviewGraph::DeviceLegend = QStringLiteral("Device bands");

EqPreviewGraph::EqPreviewGraph(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Response of the file and of the device's bands"));
}

void EqPreviewGraph::setCurves(std::vector<double> file, std::vector<double> device)
{
    m_file = std::move(file);
    m_device = std::move(device);
    std::tie(m_topDb, m_bottomDb) = scaleFor(m_file, m_device);
    update();
}

QPen EqPreviewGraph::filePen()
{
    QPen pen(QColor(255, 200, 0), 3.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen EqPreviewGraph::devicePen()
{
    QPen pen(QColor(0, 230, 255), 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QRect EqPreviewGraph::plotArea() const
{
    const QFontMetrics m(font());
    const int left = m.horizontalAdvance(QStringLiteral("-60 dB")) + 8;
    const int bottom = m.height() + 4;
    const int top = m.height() / 2 + 2;
    return rect().adjusted(left, top, -10, -bottom);
}

double EqPreviewGraph::xOf(double hz, const QRect &area) const
{
    const double t = std::log(hz / LowHz) / std::log(HighHz / LowHz);
    return area.left() + t * area.width();
}

double EqPreviewGraph::yOf(double db, const QRect &area) const
{
    const double t = (m_topDb - db) / double(m_topDb - m_bottomDb);
    return area.top() + t * area.height();
}

void EqPreviewGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    const QRect area = plotArea();
    if (area.width() < 10 || area.height() < 10)
        return;
    const QFontMetrics m(font());

    painter.setPen(Grid);
    for (double hz : GridHz) {
        const int x = qRound(xOf(hz, area));
        painter.drawLine(x, area.top(), x, area.bottom());
    }
    painter.setPen(LabelColour);
    for (const Caption &c : FrequencyCaptions) {
        const QString text = QLatin1String(c.text);
        const int x = qRound(xOf(c.hz, area));
        const int w = m.horizontalAdvance(text);
        const int left = std::clamp(x - w / 2, 0, width() - w);
        painter.drawText(left, area.bottom() + 2 + m.ascent(), text);
    }
    for (int db = m_topDb; db >= m_bottomDb; db -= GridStepDb) {
        const int y = qRound(yOf(db, area));
        painter.setPen(db == 0 ? ZeroLine : Grid);
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(LabelColour);
        const QString text = db > 0 ? QStringLiteral("+%1 dB").arg(db) : QStringLiteral("%1 dB").arg(db);
        painter.drawText(area.left() - 4 - m.horizontalAdvance(text), y - m.height() / 2 + m.ascent(), text);
    }

    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(filePen());
    drawCurve(painter, m_file, area);
    painter.setPen(devicePen());
    drawCurve(painter, m_device, area);
    painter.restore();
    drawLegend(painter, area);
}

void EqPreviewGraph::drawCurve(QPainter &painter, const std::vector<double> &curve, const QRect &area) const
{
    const std::vector<double> &hz = EqFit::frequencies();
    const size_t n = std::min(hz.size(), curve.size());
    if (n < 2)
        return;
    // Values beyond the scale are held just outside it, so the line leaves
    // the picture at the edge rather than somewhere far off.
    const double above = m_topDb + 1.0;
    const double below = m_bottomDb - 1.0;
    QPainterPath path;
    for (size_t i = 0; i < n; ++i) {
        double db = curve[i];
        if (std::isnan(db))
            db = 0.0;
        db = std::clamp(db, below, above);
        const QPointF p(xOf(hz[i], area), yOf(db, area));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.drawPath(path);
}

void EqPreviewGraph::drawLegend(QPainter &painter, const QRect &area) const
{
    const QFontMetrics m(font());
    const int sample = 24;
    const int gap = 6;
    const int rowHeight = m.height() + 2;
    const int textWidth = std::max(m.horizontalAdvance(FileLegend), m.horizontalAdvance(DeviceLegend));
    const QRect box(area.right() - (sample + gap + textWidth + 16), area.top() + 6, sample + gap + textWidth + 12,
                    2 * rowHeight + 8);
    painter.setPen(Grid);
    painter.setBrush(Background);
    painter.drawRect(box);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const struct {
        QPen pen;
        const QString &text;
    } rows[] = {{filePen(), FileLegend}, {devicePen(), DeviceLegend}};
    int y = box.top() + 4;
    for (const auto &row : rows) {
        const int mid = y + rowHeight / 2;
        painter.setPen(row.pen);
        painter.drawLine(QPointF(box.left() + 6, mid), QPointF(box.left() + 6 + sample, mid));
        painter.setPen(LabelColour);
        painter.drawText(box.left() + 6 + sample + gap, y + (rowHeight - m.height()) / 2 + m.ascent(), row.text);
        y += rowHeight;
    }
}
