#pragma once

#include <QWidget>

class DialogUnits;
class PictureView;

// The response graph as the window shows it: the etched frame, the legend
// of the output colours, the picture that ResponseGraph draws, and the axis
// texts (dB beside the grid rows, frequencies under their columns). The
// picture keeps its own size; everything else is placed in dialog units.
class GraphView : public QWidget
{
    Q_OBJECT

public:
    GraphView(const DialogUnits &units, QWidget *window);

    void setImage(const QImage &image);
    // The picture itself (it takes the right clicks of the graph's menu).
    PictureView *picture() const { return m_picture; }

private:
    PictureView *m_picture = nullptr;
};
