/*
 * Offers undo, redo, history and the A/B programs as actions of the main window and carries them
 * out. Undo and redo go straight to EditHistory; keep() stores the current program through
 * AbSnapshots, and switchTo() loads a stored one and hands it to EditHistory, which records the
 * step and brings a connected device along. The history window shares the undo, redo and switch
 * actions, so their enabled state is the same in both windows.
 */
#include "EditCommands.h"

#include "EditHistory.h"
#include "HistoryWindow.h"
#include "UserPrompts.h"

#include "link/DeviceSession.h"
#include "link/LinkObserver.h"

#include <QAction>
#include <QDir>
#include <QWidget>

using Icon = UserPrompts::Icon;

namespace {

// The most fields a message lists.
constexpr int ListedFields = 12;

// One line per differing field, and past ListedFields only a count: 15 differences give 12 lines
// and then "and 3 more".
QString fieldLines(const QList<FieldDifference> &differences)
{
    QStringList lines;
    for (const FieldDifference &d : differences.mid(0, ListedFields))
        lines << QStringLiteral("%1: %2 \u2192 %3").arg(d.name, d.first, d.second);
    if (differences.size() > ListedFields)
        lines << QStringLiteral("and %1 more").arg(differences.size() - ListedFields);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

const QString EditCommands::HistoryText = QStringLiteral("History\u2026");

QString EditCommands::keepText(Slot slot)
{
    return QStringLiteral("Keep as %1").arg(AbSnapshots::letter(slot));
}

QString EditCommands::switchText(Slot slot)
{
    return QStringLiteral("Switch to %1").arg(AbSnapshots::letter(slot));
}

EditCommands::EditCommands(QWidget *window, EditHistory &history, const DeviceSession &session, UserPrompts &prompts,
                           LinkObserver &status)
    : QObject(window)
    , m_window(window)
    , m_history(history)
    , m_session(session)
    , m_prompts(prompts)
    , m_status(status)
{
    m_undo = addAction(QStringLiteral("Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_redo = addAction(QStringLiteral("Redo"),
                       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_showHistory = addAction(HistoryText, {});
    for (Slot slot : {Slot::A, Slot::B}) {
        m_keep[index(slot)] = addAction(keepText(slot), {});
        m_switch[index(slot)] = addAction(switchText(slot), {QKeySequence(slot == Slot::A ? Qt::Key_F5 : Qt::Key_F6)});
        // The lambdas copy slot, because the loop variable is gone by the time an action fires.
        connect(m_keep[index(slot)], &QAction::triggered, this, [this, slot] { keep(slot); });
        connect(m_switch[index(slot)], &QAction::triggered, this, [this, slot] { switchTo(slot); });
    }
    connect(m_undo, &QAction::triggered, &m_history, &EditHistory::undo);
    connect(m_redo, &QAction::triggered, &m_history, &EditHistory::redo);
    connect(m_showHistory, &QAction::triggered, this, &EditCommands::showHistory);
    // Sets the first enabled state of the switch actions from the programs already stored.
    stabilize();
}

EditCommands::~EditCommands() = default;

QAction *EditCommands::addAction(const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only through a widget that holds the action; the parent given above just
    // owns it.
    m_window->addAction(action);
    return action;
}

QList<QAction *> EditCommands::menuActions() const
{
    return {m_showHistory, m_keep[0], m_keep[1], m_switch[0], m_switch[1]};
}

void EditCommands::stabilize()
{
    for (Slot slot : {Slot::A, Slot::B})
        m_switch[index(slot)]->setEnabled(AbSnapshots::has(slot));
}

void EditCommands::showHistory()
{
    m_history.takeEdits();
    // The QPointer turns null if the window is destroyed, and a new one is then made; otherwise
    // the same window is shown again.
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(m_history, m_window);
        // The keys work there as in the main window.
        m_historyWindow->addActions({m_undo, m_redo, m_switch[0], m_switch[1]});
    }
    m_historyWindow->show();
    m_historyWindow->raise();
}

void EditCommands::keep(Slot slot)
{
    // Lets the history record pending edits, so that the kept program is a state it knows;
    // current() itself reads the live image.
    m_history.takeEdits();
    // An empty string means success, otherwise it is the reason to show.
    const QString problem = AbSnapshots::keep(slot, m_history.current());
    if (problem.isEmpty()) {
        m_status.statusMessage(QStringLiteral("The program is kept as %1").arg(AbSnapshots::letter(slot)));
    } else {
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(
            m_window, Icon::Warning, keepText(slot),
            QStringLiteral("The program could not be kept as %1 in %2: %3")
                .arg(AbSnapshots::letter(slot), QDir::toNativeSeparators(AbSnapshots::path(slot)), problem));
    }
    stabilize();
}

bool EditCommands::switchTo(Slot slot)
{
    const QString title = switchText(slot);
    const QString letter = AbSnapshots::letter(slot);
    // Loading comes before any change, so an unusable snapshot leaves the image, the history and
    // the device alone.
    const AbSnapshots::Loaded kept = AbSnapshots::load(slot);
    if (!kept.ok) {
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(m_window, Icon::Warning, title,
                              QStringLiteral("The program kept as %1 cannot be used (%2): %3\n"
                                             "The window's program is unchanged.")
                                  .arg(letter, QDir::toNativeSeparators(AbSnapshots::path(slot)), kept.reason));
        // The stored program may have gone since the action was enabled, so the state is looked up
        // anew.
        stabilize();
        return false;
    }

    // Taken before the exchange with the device, so the message below follows the state in which
    // the switch began. Without a connection the switch still counts as successful and returns
    // true.
    const bool connected = m_session.connected;
    const bool onDevice = m_history.switchTo(title, kept.state);
    if (!connected) {
        m_status.statusMessage(QStringLiteral("Switched to %1 (not connected: the window's program only)").arg(letter));
    } else if (!onDevice) {
        // This is the result of the switch just made: bringDevice() resets it at the start, and a
        // switch goes through applyProgram() instead of single commands. The differences are
        // filled in for Differs, the problem text for a failure.
        const ProgramApply::Result &r = m_history.lastApply();
        const QString text
            = r.outcome == ProgramApply::Outcome::Differs
                  ? QStringLiteral("The window holds %1, but the program read back from the device "
                                   "differs from it:\n%2")
                        .arg(letter, fieldLines(r.differences))
                  : QStringLiteral("The window holds %1, but the device did not take it: %2").arg(letter, r.problem);
        m_prompts.showMessage(m_window, Icon::Warning, title, text);
    }
    // Shown in addition to a device message; a correction does not change the result returned.
    if (kept.corrected)
        m_prompts.showMessage(
            m_window, Icon::Warning, title,
            QStringLiteral("Fields of the program kept as %1 were out of range and were reset.").arg(letter));
    stabilize();
    return onDevice;
}
