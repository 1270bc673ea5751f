/*
 * Lays out the frame, legend, picture and axis texts around the response graph, and paints the
 * graph itself. GraphView hands a graph on to its canvas, which keeps only a pointer and fetches
 * the picture anew at each paint, so pixel density and decoration are those of the moment. A graph
 * that has changed therefore needs another showGraph() call, or some other repaint, to appear.
 */
#include "GraphView.h"

#include "MainWindowLayout.h"
#include "WindowPieces.h"

#include "resources/Artwork.h"
#include "response/GraphAxisTexts.h"
#include "response/GraphPens.h"
#include "response/ResponseGraph.h"
#include "ui/controls/DialogUnits.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace L = MainWindowLayout;

namespace {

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

    m_picture = new GraphCanvas(this);
    m_picture->setObjectName(QStringLiteral("graph1259"));
    const QPoint origin = units.point(L::Graph.x(), L::Graph.y());
    m_picture->setGeometry(QRect(origin, QSize(ResponseGraph::Width, ResponseGraph::Height)));

    const int labelHeight = units.y(8);
    for (const GraphAxisTexts::DbText &d : GraphAxisTexts::DbTexts) {
        const int x = units.x(L::DbLabelX);
        // Half the height is taken off so that the text is centred on its grid row. The width
        // makes the label end 2 pixels left of the picture: with the picture at 40 and x at 10 it
        // is 28, ending at 38.
        axisLabel(d.text, Qt::AlignRight | Qt::AlignVCenter, this)
            ->setGeometry(x, origin.y() + d.row - labelHeight / 2, origin.x() - x - 2, labelHeight);
    }
    const int labelWidth = units.x(24);
    for (const GraphAxisTexts::HzText &h : GraphAxisTexts::HzTexts) {
        // The label is centred under its column, but held back where it would run past the frame's
        // right edge. With the picture at 40, column 100 and a width of 36, x is 122 and the
        // middle falls on 140.
        const int x = qMin(origin.x() + h.column - labelWidth / 2, frameRect.right() - labelWidth);
        axisLabel(h.text, Qt::AlignHCenter | Qt::AlignTop, this)
            ->setGeometry(x, origin.y() + ResponseGraph::Height + 2, labelWidth, labelHeight);
    }

    QRect area;
    // Only direct children count, because the geometry of deeper widgets is relative to their own
    // parents and would distort the rectangle.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        area |= w->geometry();
    // Moving the children back by the corner that the view itself then takes leaves them where
    // they were in the window. With the corner at (12, 300), a child at (20, 310) moves to (8,
    // 10).
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->move(w->pos() - area.topLeft());
    setGeometry(area);
}

void GraphView::showGraph(const ResponseGraph &graph)
{
    m_picture->showGraph(graph);
}

GraphCanvas::GraphCanvas(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted: a new picture repaints this control alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(ResponseGraph::Width, ResponseGraph::Height);
}

void GraphCanvas::showGraph(const ResponseGraph &graph)
{
    m_graph = &graph;
    update();
}

QImage GraphCanvas::shownPicture() const
{
    if (!m_graph)
        return {};
    // A screen with more pixels gets the picture drawn at its density; at
    // 1:1 the graph's own picture is shown as it is.
    const qreal ratio = devicePixelRatioF();
    QImage shown = ratio == 1.0 ? m_graph->image() : m_graph->imageAt(ratio);
    if (m_decoration) {
        // QImage shares its pixels until one copy is written to, so painting here detaches this
        // copy and the graph's own picture stays undecorated.
        QPainter painter(&shown);
        m_decoration(painter);
    }
    return shown;
}

void GraphCanvas::setDecoration(std::function<void(QPainter &)> paint)
{
    // An empty function removes the decoration, since shownPicture() tests it before calling.
    m_decoration = std::move(paint);
    update();
}

void GraphCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Before the first showGraph() the background must still be filled, because an opaque widget
    // is not cleared by Qt before painting.
    if (!m_graph) {
        p.fillRect(rect(), QColor(ResponseGraph::BackgroundColour));
        return;
    }
    p.drawImage(QPointF(0, 0), shownPicture());
}
