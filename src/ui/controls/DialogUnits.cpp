#include "ui/controls/DialogUnits.h"

#include <QFontMetricsF>

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetricsF m(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = qMax(1, qRound(m.horizontalAdvance(letters) / letters.size()));
    m_baseY = qMax(1, qRound(m.height()));
}

QFont DialogUnits::dialogFont()
{
    // The layouts were drawn for an 8-point sans-serif dialog font whose
    // characters are 6 pixels wide on average and 13 pixels high: DejaVu Sans
    // Condensed at 11 pixels has exactly those measures.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(11);
    return f;
}

const DialogUnits &DialogUnits::standard()
{
    static const DialogUnits units(dialogFont());
    return units;
}

int DialogUnits::scale(int units, int base, int divisor)
{
    // rounded like the platform's multiply-then-divide
    const int product = units * base;
    return product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
}
