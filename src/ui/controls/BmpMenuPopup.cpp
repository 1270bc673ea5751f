/*
 * Turns a list of menu items into a window of rows, and mouse and key events into calls on the
 * owning menu. The constructor copies the items and computes the row rectangles once; painting and
 * hit tests then share them by item position. Input handlers close nothing themselves: they call
 * m_menu, whose teardown detaches this popup, so the pointer can be null in later events. While
 * submenus are open, mouse events outside this popup are handed to the ancestor popup under the
 * pointer.
 */
#include "ui/controls/BmpMenuPopup.h"

#include "ui/controls/CBmpMenu.h"
#include "ui/controls/PixelArt.h"
#include "ui/controls/PixelLines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int Frame = 3; // raised frame around the rows, each side
constexpr int SeparatorHeight = 6;
constexpr int ArrowSpace = 12; // room for the submenu triangle
constexpr int TextFlags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter | Qt::AlignLeft;

QPixmap shownPicture(const BmpMenuItem &item)
{
    if (item.checked && !item.checkedPicture.isNull())
        return item.checkedPicture;
    return item.picture;
}

} // namespace

BmpMenuPopup::BmpMenuPopup(CBmpMenu *menu, const BmpMenuModel &items, int sideWidth, const QPixmap &sidePicture,
                           bool stretch)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_menu(menu)
    , m_items(items)
    , m_sideWidth(qMax(0, sideWidth))
    , m_sidePicture(sidePicture)
    , m_stretch(stretch)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, move events would come only with a button held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(QApplication::font("QMenu"));
    setObjectName(QStringLiteral("BitmapMenu"));
    // Runs after setFont(), since the row sizes are measured with font().
    layoutRows();
}

// Goes over the items twice: first for the common row height and width, then to stack the
// rectangles from top to bottom. Separators get a rectangle too, so an index into m_rows is also a
// position in m_items.
void BmpMenuPopup::layoutRows()
{
    const QFontMetrics fm(font());
    int pictureHeight = 16;
    int textWidth = 0;
    bool anySubmenu = false;
    for (const BmpMenuItem &item : m_items.items()) {
        if (item.separator)
            continue;
        const QPixmap picture = shownPicture(item);
        if (!picture.isNull())
            pictureHeight = qMax(pictureHeight, picture.deviceIndependentSize().toSize().height());
        textWidth = qMax(textWidth, fm.size(Qt::TextShowMnemonic, item.text).width());
        anySubmenu = anySubmenu || item.hasSubmenu();
    }
    // With a 15 pixel font and no picture above 16 pixels this is 16 + 6 = 22. A single 32 pixel
    // picture makes every row but the separators 38 high.
    m_rowHeight = qMax(fm.height(), pictureHeight) + 6;
    const int checkMark = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // The widest item plus a check mark, beside its picture square.
    const int rowWidth = m_rowHeight + 2 + textWidth + checkMark + (anySubmenu ? ArrowSpace : 0) + 4;

    m_rows.clear();
    int y = Frame;
    for (const BmpMenuItem &item : m_items.items()) {
        const int h = item.separator ? SeparatorHeight : m_rowHeight;
        m_rows.append(QRect(Frame + m_sideWidth, y, rowWidth, h));
        y += h;
    }
    m_size = QSize(Frame + m_sideWidth + rowWidth + Frame, y + Frame);
    // An empty menu still gets a small visible frame: with 22 pixel rows it is 6 + 11 = 17 high.
    if (m_items.isEmpty())
        m_size = QSize(2 * Frame + m_sideWidth + rowWidth, 2 * Frame + m_rowHeight / 2);
}

QSize BmpMenuPopup::sizeHint() const
{
    return m_size;
}

QRect BmpMenuPopup::itemRect(int position) const
{
    if (position < 0 || position >= m_rows.size())
        return QRect();
    return m_rows.at(position);
}

// Takes popup coordinates. The frame and the side strip belong to no row and give -1, but a
// separator returns its position, so callers check isChoosable() themselves.
int BmpMenuPopup::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).contains(pos))
            return i;
    }
    return -1;
}

void BmpMenuPopup::setHighlighted(int position)
{
    if (m_highlight == position)
        return;
    m_highlight = position;
    update();
}

// Tries n positions and ends with the starting one, so a sole choosable item finds itself again. A
// negative start is moved just outside the list: with 5 items, going down begins at 0 and going up
// at 5 - 1 = 4.
int BmpMenuPopup::nextChoosable(int from, int direction) const
{
    const int n = m_items.count();
    if (n == 0)
        return -1;
    int start = from;
    if (start < 0)
        start = direction > 0 ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        // Adding n before the second remainder keeps the index from going negative, as C++
        // remainders can: one step up from 0 in 5 items is -1 % 5 + 5 = 4.
        const int i = ((start + direction * step) % n + n) % n;
        if (m_items.item(i).isChoosable())
            return i;
    }
    return -1;
}

// ---- input ----

BmpMenuPopup *BmpMenuPopup::ancestorAt(const QPoint &globalPos) const
{
    // Searches from the nearest parent menu outwards, so where parent popups overlap the deeper
    // one wins. Callers test their own rect() first, since a parent may lie beneath this popup.
    if (!m_menu)
        return nullptr;
    for (CBmpMenu *menu = m_menu->m_parentMenu; menu; menu = menu->m_parentMenu) {
        BmpMenuPopup *popup = menu->m_popup;
        if (popup && popup->isVisible() && popup->geometry().contains(globalPos))
            return popup;
    }
    return nullptr;
}

void BmpMenuPopup::hoverAt(const QPoint &globalPos)
{
    if (!m_menu)
        return;
    const int row = itemAt(mapFromGlobal(globalPos));
    if (row < 0) {
        if (!m_menu->m_child)
            m_menu->setHighlight(-1);
        return;
    }
    const BmpMenuItem &item = m_items.item(row);
    m_menu->setHighlight(item.isChoosable() ? row : -1);
    // Resting on an item opens its submenu, or closes the submenu of another.
    if (m_menu->m_child && m_menu->m_childPosition != row)
        m_menu->closeChild();
    if (m_menu && item.isChoosable() && item.hasSubmenu())
        m_menu->openSubmenu(row, false);
}

void BmpMenuPopup::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (rect().contains(event->position().toPoint()))
        hoverAt(global);
    else if (BmpMenuPopup *ancestor = ancestorAt(global))
        ancestor->hoverAt(global);
    event->accept();
}

void BmpMenuPopup::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_menu)
        return;
    if (rect().contains(event->position().toPoint())) {
        m_pressedInside = true;
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (BmpMenuPopup *ancestor = ancestorAt(global)) {
        // A press on a parent menu closes the submenus below it.
        QPointer<BmpMenuPopup> target(ancestor);
        // This tears down the menu of the popup handling the event as well. Both are deleted
        // later, from the event loop, so the handler can still return normally.
        if (ancestor->m_menu)
            ancestor->m_menu->closeChild();
        if (target)
            target->hoverAt(global);
        return;
    }
    // A press anywhere else closes the whole chain without a command.
    m_menu->cancel();
}

void BmpMenuPopup::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_menu)
        return;
    m_pressedInside = false;
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos))
        return;
    const int row = itemAt(pos);
    // Acts on the release alone, so a button pressed elsewhere and released over an item chooses
    // it. Disabled items and separators leave the menu open.
    if (row >= 0 && m_items.item(row).isChoosable())
        m_menu->choose(row);
}

void BmpMenuPopup::leaveEvent(QEvent *event)
{
    // Going into an open submenu also leaves this window, and the item that opened it must stay
    // highlighted.
    if (m_menu && !m_menu->m_child)
        m_menu->setHighlight(-1);
    QWidget::leaveEvent(event);
}

void BmpMenuPopup::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!m_menu)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        // cancel() closes the whole chain, even from a submenu; Left is the key that goes back one
        // level.
        m_menu->cancel();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int next = nextChoosable(m_highlight, event->key() == Qt::Key_Down ? +1 : -1);
        if (next >= 0)
            m_menu->setHighlight(next);
        return;
    }
    case Qt::Key_Right:
        if (m_highlight >= 0 && m_items.item(m_highlight).hasSubmenu())
            m_menu->openSubmenu(m_highlight, true);
        return;
    case Qt::Key_Left:
        if (m_menu->m_parentMenu)
            m_menu->closeThis();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_highlight >= 0)
            m_menu->choose(m_highlight);
        return;
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return;
    const QChar ch = text.at(0).toCaseFolded();
    QList<int> matches;
    for (int i = 0; i < m_items.count(); ++i) {
        const BmpMenuItem &item = m_items.item(i);
        if (item.isChoosable() && !item.mnemonic().isNull() && item.mnemonic().toCaseFolded() == ch)
            matches.append(i);
    }
    if (matches.isEmpty()) {
        m_menu->unmatchedMnemonic(text.at(0));
    } else if (matches.size() == 1) {
        m_menu->choose(matches.first());
    } else {
        // Several matches only move the highlight, to the next one below it or round to the first:
        // with matches 1, 4 and 6, a highlight at 4 goes to 6 and one at 6 goes to 1.
        int next = matches.first();
        for (int i : std::as_const(matches)) {
            if (i > m_highlight) {
                next = i;
                break;
            }
        }
        m_menu->setHighlight(next);
    }
}

// tearDown() detaches the menu before hiding the popup, so m_menu is still set here only when
// something else hid the window.
void BmpMenuPopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_menu)
        m_menu->popupHidden();
}

// ---- drawing ----

QImage BmpMenuPopup::recoloured(const QImage &picture, const QPalette &palette, const QColor &rowBackground)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb text = palette.color(QPalette::Active, QPalette::ButtonText).rgb();
    const QRgb shadow = palette.color(QPalette::Active, QPalette::Dark).rgb();
    const QRgb face = rowBackground.rgb();
    const QRgb light = palette.color(QPalette::Active, QPalette::Light).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0)
                continue;
            const QRgb rgb = p & 0x00ffffff;
            QRgb to;
            // Only exact matches are replaced; 0xc0c0c1 stays as it is. Each pixel is compared by
            // its source value, so a replacement that equals another of these colours is not
            // replaced again.
            if (rgb == 0x000000)
                to = text;
            else if (rgb == 0x808080)
                to = shadow;
            else if (rgb == 0xc0c0c0)
                to = face;
            else if (rgb == 0xffffff)
                to = light;
            else
                continue;
            // Takes the colour from the palette and the alpha from the picture: 0x80000000 with
            // the text colour 0xff102030 becomes 0x80102030.
            line[x] = (p & 0xff000000) | (to & 0x00ffffff);
        }
    }
    return image;
}

QImage BmpMenuPopup::embossed(const QImage &picture, const QPalette &palette, const QColor &rowBackground)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage image(source.size(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(source.devicePixelRatio());
    image.fill(Qt::transparent);
    const QRgb light = palette.color(QPalette::Active, QPalette::Light).rgb();
    const QRgb shadow = palette.color(QPalette::Active, QPalette::Dark).rgb();
    const QRgb face = rowBackground.rgb() & 0x00ffffff;
    // Dark pixels of the picture form the shape: drawn in light one pixel
    // down and right, then in shadow over it.
    auto isShape = [&source, face](int x, int y) {
        if (x < 0 || y < 0 || x >= source.width() || y >= source.height())
            return false;
        const QRgb p = source.pixel(x, y);
        if (qAlpha(p) < 128)
            return false;
        const QRgb rgb = p & 0x00ffffff;
        if (rgb == face || rgb == 0xc0c0c0 || rgb == 0xffffff)
            return false;
        // Light colours are left out too: yellow 0xffff00 has a gray value of 215 and drops out,
        // red 0xff0000 has 87 and stays.
        return qGray(p) < 192;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The shadow test comes first, so where the shape and its light edge overlap the
            // shadow wins. Other pixels stay transparent and show the row's background.
            if (isShape(x, y))
                image.setPixel(x, y, shadow | 0xff000000);
            else if (isShape(x - 1, y - 1))
                image.setPixel(x, y, light | 0xff000000);
        }
    }
    return image;
}

void BmpMenuPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The Active colour group is named throughout, because the popup is shown without activation
    // and would otherwise depend on the window's state.
    const QPalette pal = palette();
    const QRect all = rect();
    painter.fillRect(all, pal.color(QPalette::Active, QPalette::Light));

    // Raised frame.
    const int x0 = all.left(), y0 = all.top(), x1 = all.right(), y1 = all.bottom();
    painter.setPen(pal.color(QPalette::Active, QPalette::Midlight));
    PixelLines::drawLine(painter, x0, y0, x1 - 1, y0);
    PixelLines::drawLine(painter, x0, y0, x0, y1 - 1);
    painter.setPen(pal.color(QPalette::Active, QPalette::Shadow));
    PixelLines::drawLine(painter, x0, y1, x1, y1);
    PixelLines::drawLine(painter, x1, y0, x1, y1);
    painter.setPen(pal.color(QPalette::Active, QPalette::Dark));
    PixelLines::drawLine(painter, x0 + 1, y1 - 1, x1 - 1, y1 - 1);
    PixelLines::drawLine(painter, x1 - 1, y0 + 1, x1 - 1, y1 - 1);

    // Side picture strip.
    if (m_sideWidth > 0 && !m_sidePicture.isNull()) {
        const QRect strip(Frame, Frame, m_sideWidth, height() - 2 * Frame);
        if (m_stretch)
            painter.drawPixmap(strip, m_sidePicture);
        else
            painter.drawTiledPixmap(strip, m_sidePicture);
    }

    const QColor menuBackground = pal.color(QPalette::Active, QPalette::Window);
    const QColor menuText = pal.color(QPalette::Active, QPalette::WindowText);
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightText = pal.color(QPalette::Active, QPalette::HighlightedText);
    const QColor grey = pal.color(QPalette::Active, QPalette::Dark);
    const QColor light = pal.color(QPalette::Active, QPalette::Light);
    painter.setFont(font());

    for (int i = 0; i < m_rows.size(); ++i) {
        const BmpMenuItem &item = m_items.item(i);
        const QRect row = m_rows.at(i);
        if (item.separator) {
            painter.fillRect(row, menuBackground);
            // In a separator from y = 3 to 8, center() rounds down to 5; the grey line is drawn at
            // 5 and the light one at 6.
            const int y = row.center().y();
            painter.setPen(grey);
            PixelLines::drawLine(painter, row.left() + 2, y, row.right() - 2, y);
            painter.setPen(light);
            PixelLines::drawLine(painter, row.left() + 2, y + 1, row.right() - 2, y + 1);
            continue;
        }
        const bool hot = i == m_highlight && item.isChoosable();
        const QColor background = hot ? highlight : menuBackground;
        painter.fillRect(row, background);

        // Picture in a square as high as the row.
        const QRect square(row.left(), row.top(), m_rowHeight, row.height());
        const QPixmap picture = shownPicture(item);
        if (!picture.isNull()) {
            const QImage source = picture.toImage();
            const QImage shown = item.enabled ? recoloured(source, pal, background) : embossed(source, pal, background);
            // Width and height are capped separately: in a 22 pixel row a 40 by 16 picture is
            // drawn 20 by 16. Rows are already high enough for their pictures, so only the width
            // can be reduced.
            QSize size = picture.deviceIndependentSize().toSize().boundedTo(square.size() - QSize(2, 2));
            QRect target(QPoint(0, 0), size);
            target.moveCenter(square.center());
            // Recoloured pixel by pixel first, then scaled to the screen's
            // device pixels (the emboss stays one picture pixel deep).
            painter.drawImage(target, PixelArt::forRatio(shown, devicePixelRatioF()));
        }

        // right() is the last pixel inside the square, so + 3 leaves two pixels free. Subtracting
        // ArrowSpace ends the text rectangle before the triangle.
        const QRect textRect(square.right() + 3, row.top(), row.right() - square.right() - 3 - ArrowSpace,
                             row.height());
        // The light copy goes one pixel down and right first; the grey text must come after it to
        // lie on top and look engraved.
        if (!item.enabled) {
            painter.setPen(light);
            painter.drawText(textRect.translated(1, 1), TextFlags, item.text);
            painter.setPen(grey);
        } else {
            painter.setPen(hot ? highlightText : menuText);
        }
        painter.drawText(textRect, TextFlags, item.text);

        if (item.hasSubmenu()) {
            const int cx = row.right() - 6;
            const int cy = row.center().y();
            QPolygon triangle;
            triangle << QPoint(cx - 2, cy - 4) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(!item.enabled ? grey : (hot ? highlightText : menuText));
            painter.drawPolygon(triangle);
            painter.setBrush(Qt::NoBrush);
        }
    }
}
