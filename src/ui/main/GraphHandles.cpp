/*
 * Draws a numbered handle for each band in use over the response picture and turns drags and wheel
 * turns on a handle into steps of the band editor. An event filter on the picture takes the mouse
 * events, which merely note the latest point or add up notches. A zero-interval timer then lets
 * catchUp() apply them together, so a burst of moves costs one edit. Points are converted to the
 * picture's own pixels before they are compared with handles. The editor is asked for anew each
 * time, as it may be missing or change with the page.
 */
#include "GraphHandles.h"

#include "EditHistory.h"

#include "model/ValueTables.h"
#include "response/HandlePlacement.h"
#include "response/ResponseGraph.h"
#include "ui/panels/BandEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QWidget>

#include <utility>

namespace {

using Field = EqualiserBands::Field;

// The fill tells on from off and the ring marks the chosen band. A band that is off keeps the off
// fill even when chosen.
constexpr QRgb ChosenFill = 0xff00c000;
constexpr QRgb OnFill = 0xff006000;
constexpr QRgb OffFill = 0xff000000;
constexpr QRgb ChosenRing = 0xffffffff;
constexpr QRgb Ring = 0xffb0b0b0;
constexpr int NumberPixels = 9;

// Left squared to spare the root, so it has to be compared with a squared radius.
int squaredDistance(const QPoint &a, const QPoint &b)
{
    const QPoint d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

} // namespace

GraphHandles::GraphHandles(QWidget *picture, EditHistory &history, std::function<BandEditor *()> editor,
                           QObject *parent)
    : QObject(parent)
    , m_picture(picture)
    , m_history(history)
    , m_editor(std::move(editor))
{
    // With interval 0 the timer fires once the window system's waiting events are handled, so all
    // mouse moves queued by then are covered by one catchUp().
    m_compress.setSingleShot(true);
    m_compress.setInterval(0);
    connect(&m_compress, &QTimer::timeout, this, &GraphHandles::catchUp);
    // Hovering over a handle changes the pointer.
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);
}

GraphHandles::~GraphHandles() = default;

// Null when no getter was given or when it has no editor to offer; callers have to test for it.
BandEditor *GraphHandles::editor() const
{
    return m_editor ? m_editor() : nullptr;
}

// Built from the editor's bands on every call, so there is no list to keep in step with edits. The
// order is also the drawing order.
QList<GraphHandles::Handle> GraphHandles::handles() const
{
    const BandEditor *ed = editor();
    if (!ed)
        return {};
    const EqualiserBands &bands = ed->bands();
    QList<Handle> out;
    std::optional<Handle> chosen;
    for (int b = 0; b < bands.bandCount(); ++b) {
        const PeqBand band = bands.band(b);
        // Bands of type 0 get no handle, so they can be neither grabbed nor turned.
        if (band.type == 0)
            continue;
        Handle h;
        h.band = b;
        h.centre
            = Response::handleCentre(band.freqIndex, band.levelIndex, BandEditor::typeUses(band.type, Field::Level));
        h.on = bands.switchShowsOn(b);
        h.chosen = b == ed->selectedBand();
        if (h.chosen)
            chosen = h;
        else
            out << h;
    }
    // The chosen band goes last, which paints it over its neighbours and lets handleAt() prefer
    // it.
    if (chosen)
        out << *chosen;
    return out;
}

void GraphHandles::paint(QPainter &painter) const
{
    const QList<Handle> all = handles();
    if (all.isEmpty())
        return;
    // Paired with restore() below, so the caller's font, pen and brush survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(NumberPixels);
    painter.setFont(font);
    for (const Handle &h : all) {
        const QColor ring = QColor::fromRgb(h.chosen ? ChosenRing : Ring);
        QPen pen(ring, h.chosen ? 2 : 1, h.on ? Qt::SolidLine : Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(QColor::fromRgb(!h.on ? OffFill : h.chosen ? ChosenFill : OnFill));
        painter.drawEllipse(QPointF(h.centre), Radius, Radius);
        // The band's number above on the right, kept inside the picture.
        const QString number = QString::number(h.band + 1);
        const int width = painter.fontMetrics().horizontalAdvance(number);
        QPoint at = h.centre + QPoint(Radius + 1, -Radius - 1);
        // If the number would pass the right edge it moves to the left of the handle, ending as
        // far from it as it would have begun on the right.
        if (at.x() + width > ResponseGraph::Width)
            at.setX(h.centre.x() - Radius - 1 - width);
        // The point is the text's baseline, so its top lies about NumberPixels higher. A centre at
        // y 5 has no room above and gets its number below.
        if (at.y() - NumberPixels < 0)
            at.setY(h.centre.y() + Radius + 1 + NumberPixels);
        painter.setPen(ring);
        painter.drawText(at, number);
    }
    painter.restore();
}

QPoint GraphHandles::toPicture(const QPointF &widgetPoint) const
{
    // The picture fills the widget, whatever its pixels are.
    const qreal sx = m_picture->width() > 0 ? qreal(ResponseGraph::Width) / m_picture->width() : 1.0;
    // A widget twice the picture's size gives factors of 0.5, so x 300 becomes 150. A side of zero
    // uses 1.0 to avoid dividing by zero.
    const qreal sy = m_picture->height() > 0 ? qreal(ResponseGraph::Height) / m_picture->height() : 1.0;
    return QPointF(widgetPoint.x() * sx, widgetPoint.y() * sy).toPoint();
}

std::optional<GraphHandles::Handle> GraphHandles::handleAt(const QPoint &point) const
{
    // The nearest within reach; of equally near ones the one drawn on top.
    std::optional<Handle> found;
    int best = GrabRadius * GrabRadius + 1;
    for (const Handle &h : handles()) {
        const int d = squaredDistance(h.centre, point);
        // "<=" lets a later handle win over an equally near earlier one, and the later one is
        // drawn on top.
        if (d <= best) {
            best = d;
            found = h;
        }
    }
    return found;
}

bool GraphHandles::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_picture)
        return false;
    // Returning true keeps the event from the picture; false passes it on, so clicks beside a
    // handle still work as usual there.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a fast pair arrives as a double click, not as a press, and has to start
    // a drag too.
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_drag)
            return true; // no menu while a handle is held
        if (mouse->button() != Qt::LeftButton)
            return false;
        return press(toPicture(mouse->position()));
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = toPicture(mouse->position());
        if (m_drag) {
            move(point);
            return true;
        }
        updateCursor(point);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_drag)
            return false;
        release(toPicture(mouse->position()));
        return true;
    }
    case QEvent::Wheel: {
        const auto *turn = static_cast<QWheelEvent *>(event);
        // A wheel that reports only sideways movement is used as well.
        const QPoint angle = turn->angleDelta();
        return wheel(toPicture(turn->position()), angle.y() != 0 ? angle.y() : angle.x());
    }
    case QEvent::Leave:
        // During a drag the pointer may leave the picture and must keep its closed hand.
        if (!m_drag)
            m_picture->unsetCursor();
        return false;
    default:
        return false;
    }
}

bool GraphHandles::press(const QPoint &point)
{
    const std::optional<Handle> h = handleAt(point);
    BandEditor *ed = editor();
    if (!h || !ed)
        return false;
    // Wheel turns still waiting go to their band first.
    if (m_compress.isActive()) {
        // This has to come before the drag's step is opened, or the waiting wheel turns would
        // become part of it.
        m_compress.stop();
        catchUp();
    }
    // Everything the drag changes is one step of the history.
    m_step = std::make_unique<EditGroup>(m_history, QString());
    // The offset from pointer to centre is kept so that the handle does not jump. Centre (100, 50)
    // pressed at (103, 48) gives (-3, 2); with the pointer at (113, 48) the target is (110, 50).
    m_drag = Drag{h->band, ed, h->centre - point, point};
    ed->chooseInUse(h->band);
    updateCursor(point);
    return true;
}

void GraphHandles::move(const QPoint &point)
{
    // Only the newest point is kept; those between two runs of catchUp() are skipped. Needs a
    // drag, which eventFilter() checks.
    m_drag->latest = point;
    m_drag->moved = true;
    if (!m_compress.isActive())
        m_compress.start();
}

void GraphHandles::release(const QPoint &point)
{
    m_drag->latest = point;
    m_drag->moved = true;
    // The final point is applied here and not left to the timer, because endDrag() drops the drag
    // and closes its step.
    m_compress.stop();
    catchUp();
    endDrag();
    updateCursor(point);
}

bool GraphHandles::wheel(const QPoint &point, int delta)
{
    if (m_drag)
        return true;
    const std::optional<Handle> h = handleAt(point);
    BandEditor *ed = editor();
    if (!h || !ed || delta == 0)
        return false;
    // The waiting notches carry no band of their own, so they are applied to the old band before
    // m_wheelBand changes. The part of a notch left over is dropped.
    if (h->band != m_wheelBand) {
        if (m_compress.isActive()) {
            m_compress.stop();
            catchUp();
        }
        m_wheelBand = h->band;
        m_wheelTurned = 0;
    }
    if ((delta > 0 && m_wheelTurned < 0) || (delta < 0 && m_wheelTurned > 0))
        m_wheelTurned = 0; // turned back: what was added is dropped
    m_wheelTurned += delta;
    // Fine wheels send parts of a notch, which add up here. The division cuts toward zero: one and
    // a half notches back gives -1 and keeps half a notch back for later.
    const int notches = m_wheelTurned / WheelNotch;
    m_wheelTurned -= notches * WheelNotch;
    if (notches != 0) {
        m_wheelNotches += notches;
        if (!m_compress.isActive())
            m_compress.start();
    }
    return true;
}

void GraphHandles::catchUp()
{
    if (m_catchingUp) {
        // Called again from a loop that runs inside a step (a message box
        // about the device): the outer call is not done yet.
        m_compress.start();
        return;
    }
    // Clears the flag on every way out of the function.
    const QScopedValueRollback<bool> busy(m_catchingUp, true);
    BandEditor *ed = editor();
    if (m_drag) {
        // Only the pointers are compared, since the old editor may no longer exist. The drag ends
        // without applying its last point.
        if (ed != m_drag->editor) {
            // The page changed under the drag.
            endDrag();
        } else if (m_drag->moved) {
            // Cleared before stepping, so that a move arriving during a step sets it again and is
            // not lost.
            m_drag->moved = false;
            const int band = m_drag->band;
            ed->chooseInUse(band);
            // Worked out before the first stepTo(), as events handled inside a step may change the
            // drag. Adding the offset turns the pointer's place into the handle's centre.
            const QPoint target = m_drag->latest + m_drag->grab;
            ed->stepTo(Field::Frequency, Response::frequencyStepAt(target.x()));
            // Handles of types without a level move sideways only.
            if (BandEditor::typeUses(ed->bands().band(band).type, Field::Level))
                ed->stepTo(Field::Level, Response::levelCodeAt(target.y()));
        }
    }
    // Taken and cleared at once: turns that arrive during the step count for the next run.
    const int notches = std::exchange(m_wheelNotches, 0);
    // The page may have changed since the wheel was turned, so the band is checked against the
    // present editor. Notches that fit no band, or a type without Q, are dropped.
    if (notches != 0 && ed && m_wheelBand >= 0 && m_wheelBand < ed->bands().bandCount()) {
        const PeqBand band = ed->bands().band(m_wheelBand);
        if (band.type != 0 && BandEditor::typeUses(band.type, Field::Q)) {
            ed->chooseInUse(m_wheelBand);
            // Held to the table's range: index 3 turned back by 5 stops at 0.
            ed->stepTo(Field::Q, qBound(0, band.qIndex + notches, Tables::QCount - 1));
        }
    }
}

void GraphHandles::endDrag()
{
    // The drag goes first, so whatever closing the step sets off finds no drag. Destroying the
    // group is what ends the history step.
    m_drag.reset();
    m_step.reset();
}

void GraphHandles::updateCursor(const QPoint &point)
{
    // Depends on m_drag, so press() calls it after setting the drag and release() after ending it.
    if (m_drag)
        m_picture->setCursor(Qt::ClosedHandCursor);
    else if (handleAt(point))
        m_picture->setCursor(Qt::OpenHandCursor);
    else
        m_picture->unsetCursor();
}
