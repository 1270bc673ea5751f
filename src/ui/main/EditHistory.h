#pragma once

#include "ProgramState.h"

#include "link/ProgramApply.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUndoStack>

#include <functional>

class DeviceController;
class LinkObserver;
struct DeviceSession;

// What the edit history works with; the main window owns all of it.
struct EditHistoryParts {
    ProgramImage &image;
    BandActiveFlags &flags;
    DeviceController &device;
    const DeviceSession &session;
    LinkObserver &status;
    // Shows the image as it now is: panels, mute cells, routing and graph.
    std::function<void()> refresh;
};

// Every edit of the window's program as one step that can be undone and
// redone, against the device while one is connected.
//
// The history sees an edit when its command is about to go to the device
// (DeviceController::parameterSending, also offline); what a handler stores
// in one go becomes one step once the handler has returned. Edits made
// another way are handed in with takeEdits() or recordEdit(), or grouped
// with EditGroup. A run of steps that change the same fields, each soon
// after the one before (a scroll bar held, a thumb dragged), is one step.
//
// Undo and redo put the image and band switches back and, while a device
// is connected, send the parameter commands that take the device from the
// program it holds to the one restored (one by one through the parameter
// sender), or, where commands cannot carry it or a download is cheaper,
// bring it there with ProgramApply.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    // Steps of one run follow each other within this time.
    static constexpr int RunGapMs = 1500;
    // The oldest steps go beyond this many.
    static constexpr int UndoLimit = 1000;
    static const QString StartOrigin;

    using Parts = EditHistoryParts;

    explicit EditHistory(Parts parts, QObject *parent = nullptr);
    ~EditHistory() override;

    QUndoStack &stack() { return m_stack; }
    // What the first entry of the history stands for: the program at start,
    // or the whole program that replaced it and cleared the history.
    QString origin() const { return m_origin; }

    // What changed since the last step becomes a step now (named by its
    // fields, or "name: ..."); nothing when nothing changed.
    void takeEdits(const QString &name = QString());
    // An edit that is already in the image and band switches, from `before`
    // to `after`, as one step named `name` that no later step merges into.
    // Take the edits before it first (takeEdits()), so that they stay steps
    // of their own.
    void recordEdit(const QString &name, const ProgramState &before, const ProgramState &after);
    // The same when only the image is known: the band switches stay as
    // they are on both sides.
    void recordEdit(const QString &name, const ProgramImage &before, const ProgramImage &after);

    // A whole program replaced the image (upload, file open, recall): the
    // history is cleared and starts again from it, with `origin` as its
    // first entry.
    void replaced(const QString &origin);
    // Changes that are not edits (a program number or name the device's
    // program memory gave): taken into every step, so that no undo takes
    // them back.
    void adopt();

    void undo();
    void redo();

    // Makes `target` the window's program as one step named `name`, and
    // brings a connected device there with ProgramApply (bringDevice with
    // verify). False when the device is not known to hold it.
    bool switchTo(const QString &name, const ProgramState &target);

    // The state the window shows now.
    ProgramState current() const;
    // True while an undo or redo puts a program back.
    bool restoring() const { return m_restoring; }

    // Takes the device, while connected, from `from` to `to`: the plan's
    // commands one by one when they carry everything and are not slower,
    // otherwise (or always, with `verify`) ProgramApply, which takes the
    // cheaper way and reads the program back. `what` heads what the status
    // line says. False when the device is not known to hold `to`.
    bool bringDevice(const ProgramState &from, const ProgramState &to, const QString &what, bool verify = false);
    // The last ProgramApply result of bringDevice (for messages and tests).
    const ProgramApply::Result &lastApply() const { return m_lastApply; }
    bool lastWentByCommands() const { return m_lastByCommands; }

    // Milliseconds on a steady clock; tests give their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void originChanged(const QString &origin);

private:
    friend class EditStep;
    friend class EditGroup;

    void restore(const ProgramState &target, const QString &what, const QString &stepText);
    void push(const QString &name, const ProgramState &before, const ProgramState &after, bool mergeable);

    Parts m_parts;
    QUndoStack m_stack;
    ProgramState m_baseline; // what the last step left
    QString m_origin;
    QTimer m_pending; // an edit was sent; the step is taken once its handler returned
    std::function<qint64()> m_clock;
    bool m_restoring = false;
    int m_groupDepth = 0;
    ProgramApply::Result m_lastApply;
    bool m_lastByCommands = false;
};

// Everything stored while it lives is one step named `name`.
class EditGroup
{
public:
    EditGroup(EditHistory &history, QString name);
    ~EditGroup();
    EditGroup(const EditGroup &) = delete;
    EditGroup &operator=(const EditGroup &) = delete;

private:
    EditHistory &m_history;
    QString m_name;
};
