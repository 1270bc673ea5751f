/*
 * Lets assistive technology read and operate two controls that paint themselves. install()
 * registers controlInterface() with QAccessible, which calls it with a class name and an object
 * and gets back a PictureAccessible or a MeterAccessible. A meter's interface makes one
 * MeterBarAccessible per bar on demand and keeps only their ids, while QAccessible's cache holds
 * the interfaces until the meter's interface is destroyed. The bars read the meter afresh on each
 * query, so they store no levels of their own.
 */
#include "ui/controls/ControlAccessibility.h"

#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/LevelMeter.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace {

// A clickable picture: a button whose value is what the picture shows.
class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(HandCursorPicture *picture)
        : QAccessibleWidget(picture, QAccessible::Button)
    { }

    QString text(QAccessible::Text t) const override
    {
        // Only the value is replaced; the name and other texts come from the base class.
        if (t == QAccessible::Value)
            return picture()->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled picture offers no press action, matching the check in doAction().
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Checked again here because a client may act on a list of actions it read before the
        // picture was disabled. The signal is emitted directly, without simulated mouse events.
        if (widget()->isEnabled())
            emit picture()->clicked();
    }

private:
    HandCursorPicture *picture() const { return static_cast<HandCursorPicture *>(object()); }
};

// One bar of a meter: a read-only level between the bottom and the top.
class MeterBarAccessible : public QAccessibleInterface, public QAccessibleValueInterface
{
public:
    MeterBarAccessible(LevelMeter *meter, int index)
        : m_meter(meter)
        , m_index(index)
    { }

    // The guarded pointer turns null when the meter is destroyed, and the index test covers a
    // meter that now has fewer bars. A client can still hold the bar in both cases.
    bool isValid() const override { return m_meter && m_index < m_meter->barCount(); }
    // A bar has no QObject of its own, so QAccessible cannot find it through one;
    // MeterAccessible::child() registers it explicitly instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_meter ? m_meter->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_meter); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("%1 level meter").arg(m_meter->barName(m_index));
        case QAccessible::Value:
            return ControlAccessibility::levelText(m_meter->shownBar(m_index).value, m_meter->maxThreshold());
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid() || m_meter->barCount() <= 0)
            return QRect();
        // Integer division gives all bars the same width: 100 pixels and 3 bars make 33 each,
        // starting at 0, 33 and 66, and the last pixel column belongs to no bar. The result is in
        // screen coordinates, as childAt() expects.
        const int barWidth = m_meter->width() / m_meter->barCount();
        return QRect(m_meter->mapToGlobal(QPoint(m_index * barWidth, 0)), QSize(barWidth, m_meter->height()));
    }

    QAccessible::Role role() const override { return QAccessible::ProgressBar; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        if (!m_meter || !m_meter->isVisible())
            s.invisible = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Clients reach the value methods through this cast; without it the bar would show only
        // its texts.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
    }

    // In dB below the top of the bar.
    QVariant currentValue() const override
    {
        // Uses the same difference as levelText(), so number and text agree: a shown value of 48
        // with a top of 60 gives -12. A shown value of 0 gives the minimum, -60.
        return isValid() ? m_meter->shownBar(m_index).value - m_meter->maxThreshold() : 0;
    }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 0; }
    QVariant minimumValue() const override { return m_meter ? -m_meter->maxThreshold() : 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QPointer<LevelMeter> m_meter;
    int m_index;
};

// A meter: a group of bars.
class MeterAccessible : public QAccessibleWidget
{
public:
    explicit MeterAccessible(LevelMeter *meter)
        : QAccessibleWidget(meter, QAccessible::Grouping)
    { }

    ~MeterAccessible() override
    {
        // The cache would otherwise keep the bar interfaces after their parent is gone.
        for (QAccessible::Id id : std::as_const(m_barIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        // The general name is a fallback; a name set on the widget wins.
        if (t == QAccessible::Name && own.isEmpty())
            return QStringLiteral("Level meter");
        return own;
    }

    int childCount() const override { return meter()->barCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= meter()->barCount())
            return nullptr;
        // Fills the list without gaps so that a position in it equals the bar index: asking first
        // for bar 2 makes bars 0, 1 and 2. Later calls return the same interfaces, which
        // indexOfChild() relies on when it compares pointers.
        while (m_barIds.size() <= index) {
            auto *bar = new MeterBarAccessible(meter(), int(m_barIds.size()));
            m_barIds.append(QAccessible::registerAccessibleInterface(bar));
        }
        return QAccessible::accessibleInterface(m_barIds.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Bars not yet created cannot be the one asked for, so the search makes none. The second
        // bound leaves out bars the meter no longer has.
        for (int i = 0; i < m_barIds.size() && i < meter()->barCount(); ++i) {
            if (QAccessible::accessibleInterface(m_barIds.at(i)) == child)
                return i;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < meter()->barCount(); ++i) {
            QAccessibleInterface *bar = child(i);
            if (bar && bar->rect().contains(x, y))
                return bar;
        }
        return nullptr;
    }

private:
    LevelMeter *meter() const { return static_cast<LevelMeter *>(object()); }

    // Mutable because the const child() fills it on first use.
    mutable QList<QAccessible::Id> m_barIds;
};

QAccessibleInterface *controlInterface(const QString &className, QObject *object)
{
    // The name selects the interface and the cast confirms the object's type. A null result tells
    // QAccessible that this factory does not handle the class.
    if (className == QLatin1String("LevelMeter")) {
        if (auto *meter = qobject_cast<LevelMeter *>(object))
            return new MeterAccessible(meter);
    } else if (className == QLatin1String("HandCursorPicture")) {
        if (auto *picture = qobject_cast<HandCursorPicture *>(object))
            return new PictureAccessible(picture);
    }
    return nullptr;
}

} // namespace

namespace ControlAccessibility {

void install()
{
    // The static initialiser runs once however many controls call this, so the factory is not
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString levelText(int value, int top)
{
    const int db = value - top;
    // The number is negated so that the typographic minus sign replaces the ASCII hyphen: 48
    // against a top of 60 gives -12, read as "−12 dB".
    if (db < 0)
        return QStringLiteral("\u2212%1 dB").arg(-db);
    if (db > 0)
        return QStringLiteral("+%1 dB").arg(db);
    return QStringLiteral("0 dB");
}

} // namespace ControlAccessibility
