#pragma once

#include "ui/controls/BmpMenuModel.h"

#include <QPointer>
#include <QWidget>

class CBmpMenu;

// The popup window of a CBmpMenu: a raised frame, the side picture strip and
// one row per item. It only draws, hit-tests and passes the operator's input
// on to its CBmpMenu, which decides.
class BmpMenuPopup : public QWidget
{
    Q_OBJECT
public:
    BmpMenuPopup(CBmpMenu *menu, const BmpMenuModel &items, int sideWidth, const QPixmap &sidePicture, bool stretch);

    // Called when the CBmpMenu goes away before the popup.
    void detachMenu() { m_menu = nullptr; }

    QRect itemRect(int position) const;
    int itemAt(const QPoint &pos) const;
    int highlighted() const { return m_highlight; }
    void setHighlighted(int position);
    // Next or previous choosable item after position, going round; -1 if none.
    int nextChoosable(int from, int direction) const;

    QSize sizeHint() const override;

    // The picture recoloured for a row: black, dark grey, light grey and
    // white become the palette's text, shadow, row background and light.
    static QImage recoloured(const QImage &picture, const QPalette &palette, const QColor &rowBackground);
    // The embossed monochrome picture of a disabled item.
    static QImage embossed(const QImage &picture, const QPalette &palette, const QColor &rowBackground);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void layoutRows();
    BmpMenuPopup *ancestorAt(const QPoint &globalPos) const;
    void hoverAt(const QPoint &globalPos);

    QPointer<CBmpMenu> m_menu;
    BmpMenuModel m_items;
    int m_sideWidth;
    QPixmap m_sidePicture;
    bool m_stretch;
    QList<QRect> m_rows;
    int m_rowHeight = 22;
    QSize m_size;
    int m_highlight = -1;
    bool m_pressedInside = false;

    friend class CBmpMenu;
};
