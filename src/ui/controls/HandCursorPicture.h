#pragma once

#include <QPixmap>
#include <QWidget>

// A static picture that shows the pointing hand and reports clicks: the
// cells of the channel matrix and the band images of the equaliser panels.
// A click is a left press and a left release inside the picture; a press
// that is released outside does nothing.
//
// The picture keeps its device-independent size on every screen; one drawn
// at the screen's pixel ratio is shown pixel for pixel.
//
// A screen reader reads it as a button: its accessible name, then its
// accessible value, what the picture shows ("on", "off").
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

    // What the picture stands for, read after the name; empty for none.
    void setAccessibleValue(const QString &value);
    QString accessibleValue() const { return m_accessibleValue; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The picture as this screen shows it.
    QPixmap shownPixmap(qreal ratio) const;

    QPixmap m_pixmap;
    mutable QPixmap m_shown;
    mutable qint64 m_shownKey = 0;
    bool m_scaled = true;
    bool m_pressed = false;
    QString m_accessibleValue;
};
