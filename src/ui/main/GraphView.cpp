#include "GraphView.h"

#include "MainWindowLayout.h"
#include "PictureView.h"
#include "WindowPieces.h"

#include "resources/Artwork.h"
#include "response/GraphPens.h"
#include "response/ResponseGraph.h"
#include "ui/controls/DialogUnits.h"

#include <QFrame>
#include <QLabel>

namespace L = MainWindowLayout;

namespace {

struct DbLabel {
    const char *text;
    int row; // picture pixels from the top
};
constexpr DbLabel DbLabels[] = {{"+20", 1}, {"0", 56}, {"-20", 112}, {"-40", 168}, {"-60", 221}};

struct HzLabel {
    const char *text;
    int column; // picture pixels from the left
};
constexpr HzLabel HzLabels[] = {{"20Hz", 0},   {"50Hz", 77},  {"100Hz", 135}, {"200Hz", 193}, {"500Hz", 270},
                                {"1kHz", 328}, {"2kHz", 387}, {"5kHz", 464},  {"20kHz", 579}};

QLabel *axisLabel(const char *text, Qt::Alignment alignment, QWidget *parent)
{
    auto *l = new QLabel(QLatin1String(text), parent);
    l->setProperty("role", QStringLiteral("axis"));
    l->setAlignment(alignment);
    return l;
}

} // namespace

GraphView::GraphView(const DialogUnits &units, QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("graphView"));
    // Everything is placed in the window's coordinates first; the view then
    // takes the smallest rectangle around it.
    const QRect frameRect = WindowPieces::addEtchedFrame(this, units, L::GraphFrame)->geometry();
    WindowPieces::addLabel(this, units, QStringLiteral("Legend"), L::LegendLabel);
    auto *legend = new QLabel(this);
    const QRect legendRect = units.rect(L::Legend);
    QList<QColor> colours;
    for (int k = 0; k < 6; ++k)
        colours << graphPenColour(outputPen(k));
    legend->setPixmap(Artwork::graphLegend(legendRect.size(), colours));
    legend->setGeometry(legendRect);

    m_picture = new PictureView(this);
    m_picture->setObjectName(QStringLiteral("graph1259"));
    const QPoint origin = units.point(L::Graph.x(), L::Graph.y());
    m_picture->setGeometry(QRect(origin, QSize(ResponseGraph::Width, ResponseGraph::Height)));

    const int labelHeight = units.y(8);
    for (const DbLabel &d : DbLabels) {
        const int x = units.x(L::DbLabelX);
        axisLabel(d.text, Qt::AlignRight | Qt::AlignVCenter, this)
            ->setGeometry(x, origin.y() + d.row - labelHeight / 2, origin.x() - x - 2, labelHeight);
    }
    const int labelWidth = units.x(24);
    for (const HzLabel &h : HzLabels) {
        const int x = qMin(origin.x() + h.column - labelWidth / 2, frameRect.right() - labelWidth);
        axisLabel(h.text, Qt::AlignHCenter | Qt::AlignTop, this)
            ->setGeometry(x, origin.y() + ResponseGraph::Height + 2, labelWidth, labelHeight);
    }

    QRect area;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        area |= w->geometry();
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->move(w->pos() - area.topLeft());
    setGeometry(area);
}

void GraphView::setImage(const QImage &image)
{
    m_picture->setImage(image);
}
