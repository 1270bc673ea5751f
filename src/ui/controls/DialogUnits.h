#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

// Window layouts are given in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down. This turns
// them into pixels for one font, so that every window scales with it.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font);
    DialogUnits(int baseX, int baseY)
        : m_baseX(baseX)
        , m_baseY(baseY)
    { }

    // The font every main-window layout is measured in (the 8-point dialog font).
    static QFont dialogFont();
    static const DialogUnits &standard();

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

    int x(int units) const { return scale(units, m_baseX, 4); }
    int y(int units) const { return scale(units, m_baseY, 8); }
    QPoint point(int ux, int uy) const { return {x(ux), y(uy)}; }
    QSize size(int uw, int uh) const { return {x(uw), y(uh)}; }
    QRect rect(int ux, int uy, int uw, int uh) const { return {point(ux, uy), size(uw, uh)}; }
    QRect rect(const QRect &units) const { return rect(units.x(), units.y(), units.width(), units.height()); }

private:
    static int scale(int units, int base, int divisor);

    int m_baseX;
    int m_baseY;
};
