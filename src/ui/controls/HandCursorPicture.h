#pragma once

#include <QPixmap>
#include <QWidget>

// A static picture that shows the pointing hand and reports clicks: the
// cells of the channel matrix and the band images of the equaliser panels.
// A click is a left press and a left release inside the picture; a press
// that is released outside does nothing.
class HandCursorPicture : public QWidget
{
    Q_OBJECT
public:
    explicit HandCursorPicture(QWidget *parent = nullptr);
    explicit HandCursorPicture(const QPixmap &pixmap, QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }

    // Whether the picture is stretched to the widget (the default) or drawn
    // at its own size in the top-left corner.
    void setScaledContents(bool on);
    bool hasScaledContents() const { return m_scaled; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_pixmap;
    bool m_scaled = true;
    bool m_pressed = false;
};
