#pragma once

#include <QImage>
#include <QWidget>

// Shows a picture that is drawn elsewhere (the response graph, the routing
// lines) at its own size: its device-independent size, so that a picture
// drawn at the screen's pixel ratio shows pixel for pixel. It paints every
// pixel, so that showing a new picture repaints only this control and not
// the window behind it.
class PictureView : public QWidget
{
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
