#pragma once

#include <QWidget>

#include <functional>

class DialogUnits;
class QPainter;
class ResponseGraph;

// The graph's picture, drawn at the screen's pixel density.
class GraphCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit GraphCanvas(QWidget *parent = nullptr);

    // Shows `graph`, which stays alive while it is shown.
    void showGraph(const ResponseGraph &graph);
    // Painted over the graph in its own 580 x 224 coordinates each time the
    // control paints (the equaliser bands' handles); not part of the graph
    // and not saved with it.
    void setDecoration(std::function<void(QPainter &)> paint);
    // What the control paints: the graph's 580 x 224 picture, or the same
    // picture drawn at the control's device pixel ratio, with the decoration.
    QImage shownPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ResponseGraph *m_graph = nullptr;
    std::function<void(QPainter &)> m_decoration;
};

// The response graph as the window shows it: the etched frame, the legend
// of the output colours, the picture that ResponseGraph draws, and the axis
// texts (dB beside the grid rows, frequencies under their columns). The
// picture keeps its own size of 580 x 224 (drawn with more pixels on a
// denser screen); everything else is placed in dialog units.
class GraphView : public QWidget
{
    Q_OBJECT

public:
    GraphView(const DialogUnits &units, QWidget *window);

    // Shows the graph's picture as the graph holds it now.
    void showGraph(const ResponseGraph &graph);
    // The picture itself (it takes the right clicks of the graph's menu).
    GraphCanvas *picture() const { return m_picture; }

private:
    GraphCanvas *m_picture = nullptr;
};
