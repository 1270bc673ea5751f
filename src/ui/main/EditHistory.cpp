/*
 * Records edits by comparing whole program states and puts earlier states back, in the window and
 * on a connected device. The controller's parameterSending signal starts a zero-delay timer, after
 * which takeEdits() compares the live image and flags with m_baseline and pushes the difference as
 * an EditStep. Undo, redo and switchTo() write a state into the image, refresh the window and call
 * bringDevice(). Code here that replaces the image must move m_baseline too, or the change would
 * be recorded again. m_restoring keeps that work from counting as new edits.
 */
#include "EditHistory.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/ParameterPlan.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QUndoCommand>

#include <memory>

const QString EditHistory::StartOrigin = QStringLiteral("Program at start");

namespace {

// The id every step of a run shares; mergeWith() decides by the fields.
constexpr int RunStepId = 1;

} // namespace

// One step: the state before and after it. Pushed once the edit is already
// in the image, so its first redo does nothing.
class EditStep : public QUndoCommand
{
public:
    EditStep(EditHistory &history, QString name, const ProgramState &before, const ProgramState &after, bool mergeable,
             qint64 at)
        : m_history(history)
        , m_name(std::move(name))
        , m_before(before)
        , m_after(after)
        , m_mergeable(mergeable)
        , m_lastAt(at)
    {
        // The field names decide whether a later step may join; they stay those of the first step
        // of a run.
        for (const FieldDifference &d : ProgramState::differences(before, after))
            m_fields << d.name;
        updateText();
    }

    // An id of -1 tells QUndoStack not to merge; a shared id only makes it ask mergeWith().
    int id() const override { return m_mergeable ? RunStepId : -1; }

    // Called on the top step with the one just pushed. The gap counts from the last step that
    // joined, so edits that each follow within RunGapMs form one run however long it lasts.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const EditStep *>(other);
        if (!m_open || !next->m_mergeable || next->m_fields != m_fields
            || next->m_lastAt - m_lastAt > EditHistory::RunGapMs)
            return false;
        m_after = next->m_after;
        m_lastAt = next->m_lastAt;
        updateText();
        // A run that ends where it began leaves nothing to undo.
        if (m_before == m_after)
            setObsolete(true);
        return true;
    }

    void undo() override
    {
        // A step that was undone or redone is closed, so a later edit starts a step of its own.
        m_open = false;
        m_history.restore(m_before, QStringLiteral("Undo"), text());
    }

    void redo() override
    {
        // QUndoStack::push() calls redo() itself; without this flag, recording an edit would run a
        // full restore.
        if (m_fresh) {
            m_fresh = false;
            return;
        }
        m_open = false;
        m_history.restore(m_after, QStringLiteral("Redo"), text());
    }

    // Bytes that are not edits, taken into both sides.
    void adoptBytes(const QList<int> &offsets, const ProgramImage &from)
    {
        // With the same value on both sides, neither undo nor redo changes the byte again.
        for (int offset : offsets) {
            m_before.image.setByte(offset, from.byte(offset));
            m_after.image.setByte(offset, from.byte(offset));
        }
    }

private:
    // A named step shows its field summary only for a single change, otherwise a count such as "(3
    // changes)".
    void updateText()
    {
        const QList<FieldDifference> changes = ProgramState::differences(m_before, m_after);
        if (m_name.isEmpty())
            setText(ProgramState::summary(changes));
        else if (changes.size() == 1)
            setText(m_name + QLatin1String(": ") + ProgramState::summary(changes));
        else
            setText(QStringLiteral("%1 (%2 changes)").arg(m_name).arg(changes.size()));
    }

    EditHistory &m_history;
    QString m_name;
    ProgramState m_before;
    ProgramState m_after;
    QStringList m_fields;
    bool m_mergeable;
    qint64 m_lastAt;
    bool m_fresh = true; // not yet redone: the edit is in the image already
    bool m_open = true;  // later steps of its run may still join it
};

// current() reads m_parts, so that member has to be initialized ahead of m_baseline.
EditHistory::EditHistory(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_baseline(current())
    , m_origin(StartOrigin)
{
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    m_clock = [steady] { return steady->elapsed(); };
    // QUndoStack accepts a limit only while it is empty.
    m_stack.setUndoLimit(UndoLimit);

    m_pending.setSingleShot(true);
    // Fires once control is back in the event loop, so several sends from one handler become one
    // step.
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, [this] { takeEdits(); });
    connect(&m_parts.device, &DeviceController::parameterSending, this, [this] {
        if (!m_restoring)
            m_pending.start();
    });
}

EditHistory::~EditHistory() = default;

ProgramState EditHistory::current() const
{
    return {m_parts.image, m_parts.flags};
}

// Inside an EditGroup the changes stay measurable against the unmoved baseline until the group
// ends. An unnamed step may join a run, a named one may not.
void EditHistory::takeEdits(const QString &name)
{
    if (m_restoring || m_groupDepth > 0)
        return;
    m_pending.stop();
    const ProgramState now = current();
    if (now == m_baseline)
        return;
    push(name, m_baseline, now, name.isEmpty());
}

// For a caller that knows both states. `after` must already be in the image, since pushing does
// not write it.
void EditHistory::recordEdit(const QString &name, const ProgramState &before, const ProgramState &after)
{
    m_pending.stop();
    if (before == after) {
        m_baseline = after;
        return;
    }
    push(name, before, after, false);
}

void EditHistory::recordEdit(const QString &name, const ProgramImage &before, const ProgramImage &after)
{
    recordEdit(name, ProgramState{before, m_parts.flags}, ProgramState{after, m_parts.flags});
}

void EditHistory::push(const QString &name, const ProgramState &before, const ProgramState &after, bool mergeable)
{
    // `before` may be the baseline itself: the step takes its copies first.
    auto *step = new EditStep(*this, name, before, after, mergeable, m_clock());
    // Moved before the push, so a slot that reacts to the stack and calls takeEdits() finds
    // nothing left to record.
    m_baseline = after;
    m_stack.push(step);
}

void EditHistory::replaced(const QString &origin)
{
    // A program read back while a step is put back is that step's own.
    if (m_restoring)
        return;
    m_pending.stop();
    // The steps hold whole states of the former program; undoing one would bring that program back
    // over the new one.
    m_stack.clear();
    m_baseline = current();
    if (m_origin != origin) {
        m_origin = origin;
        emit originChanged(m_origin);
    }
}

// Takes bytes that changed without an edit as if they had been so all along, in every step on the
// stack, undone ones included. Pending edits must be taken first, or their bytes are absorbed and
// cannot be undone.
void EditHistory::adopt()
{
    if (m_restoring)
        return;
    const ProgramState now = current();
    QList<int> offsets;
    for (int offset = 0; offset < ProgramImage::Size; ++offset)
        if (now.image.byte(offset) != m_baseline.image.byte(offset))
            offsets << offset;
    if (!offsets.isEmpty()) {
        for (int i = 0; i < m_stack.count(); ++i)
            static_cast<EditStep *>(const_cast<QUndoCommand *>(m_stack.command(i)))->adoptBytes(offsets, now.image);
    }
    m_baseline = now;
}

void EditHistory::undo()
{
    // Makes a pending edit the top step, so that it is the one undone.
    takeEdits();
    if (m_stack.canUndo())
        m_stack.undo();
}

void EditHistory::redo()
{
    // A pending edit recorded here discards the undone steps, and nothing is left to redo.
    takeEdits();
    if (m_stack.canRedo())
        m_stack.redo();
}

bool EditHistory::switchTo(const QString &name, const ProgramState &target)
{
    takeEdits();
    const ProgramState before = current();
    m_parts.image = target.image;
    m_parts.flags = target.flags;
    // The switch becomes one undoable step whether or not the device takes it.
    recordEdit(name, before, target);
    if (m_parts.refresh)
        m_parts.refresh();
    return bringDevice(before, target, name, true);
}

void EditHistory::restore(const ProgramState &target, const QString &what, const QString &stepText)
{
    m_pending.stop();
    const ProgramState from = current();
    // Set before the image changes, because a step pushed now would alter the stack in the middle
    // of its own undo or redo.
    const QScopedValueRollback<bool> busy(m_restoring, true);
    m_parts.image = target.image;
    m_parts.flags = target.flags;
    m_baseline = target;
    if (m_parts.refresh)
        m_parts.refresh();
    m_parts.status.statusMessage(what + QLatin1String(": ") + stepText);
    // The result is not used: the window keeps the restored state even if the device refuses it.
    bringDevice(from, target, what);
}

// Returns true at once without a connection. Otherwise small changes go as single commands and the
// rest through applyProgram(); `verify` rules out the shortcuts, so that even an empty plan ends
// in a read-back.
bool EditHistory::bringDevice(const ProgramState &from, const ProgramState &to, const QString &what, bool verify)
{
    m_lastApply = ProgramApply::Result();
    m_lastByCommands = false;
    if (!m_parts.session.connected)
        return true;
    // Inside restore() the flag is already set, and the rollback returns it to that value.
    const QScopedValueRollback<bool> busy(m_restoring, true);
    const ProgramImage holds = from.deviceProgram();
    const ProgramImage wanted = to.deviceProgram();
    const ParameterPlan plan = ParameterPlanner::between(holds, wanted);
    if (plan.empty() && !verify)
        return true;

    if (plan.byCommands() && !verify) {
        m_lastByCommands = true;
        // Each exchange says on the status line how it went; the first one
        // the device does not take ends the run.
        for (const QByteArray &body : plan.bodies)
            if (m_parts.device.sendParameter(body) != CommandExchange::Outcome::Accepted)
                return false;
        return true;
    }

    m_lastApply = m_parts.device.applyProgram(holds, wanted);
    LinkObserver &status = m_parts.status;
    switch (m_lastApply.outcome) {
    case ProgramApply::Outcome::Equal:
        status.statusMessage(QStringLiteral("%1: the device holds the program (read back and verified)").arg(what));
        if (verify)
            status.tone(LinkObserver::Tone::Success);
        return true;
    case ProgramApply::Outcome::Differs:
        status.statusMessage(QStringLiteral("%1: the program read back from the device differs: %2")
                                 .arg(what, ProgramState::summary(m_lastApply.differences)));
        break;
    case ProgramApply::Outcome::Failed:
        status.statusMessage(
            QStringLiteral("%1: the device did not take the program: %2").arg(what, m_lastApply.problem));
        break;
    }
    status.tone(LinkObserver::Tone::Failure);
    return false;
}

EditGroup::EditGroup(EditHistory &history, QString name)
    : m_history(history)
    , m_name(std::move(name))
{
    // Earlier edits become their own step. This must precede the increment, as takeEdits() does
    // nothing while a group is open.
    m_history.takeEdits();
    ++m_history.m_groupDepth;
}

EditGroup::~EditGroup()
{
    // Only the outermost group records: two nested ones take the depth from 2 to 1 to 0, and one
    // step is pushed under the outer name.
    if (--m_history.m_groupDepth == 0)
        m_history.takeEdits(m_name);
}
