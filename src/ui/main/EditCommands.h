#pragma once

#include "AbSnapshots.h"
#include "HistoryWindow.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class EditHistory;
class LinkObserver;
class QAction;
class QWidget;
class UserPrompts;
struct DeviceSession;

// The commands of the edit history and of the A/B programs, as actions of
// the main window (their keys work anywhere in it) that the graph's menu
// also shows: undo (Ctrl+Z), redo (Ctrl+Shift+Z, Ctrl+Y), "History…",
// "Keep as A" / "Keep as B", "Switch to A" (F5) / "Switch to B" (F6).
class EditCommands : public QObject
{
    Q_OBJECT

public:
    using Slot = AbSnapshots::Slot;

    static const QString HistoryText;
    static QString keepText(Slot slot);
    static QString switchText(Slot slot);

    EditCommands(QWidget *window, EditHistory &history, const DeviceSession &session, UserPrompts &prompts,
                 LinkObserver &status);
    ~EditCommands() override;

    // For the graph's menu: "History…", then the four A/B commands.
    QList<QAction *> menuActions() const;
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *keepAction(Slot slot) const { return m_keep[index(slot)]; }
    QAction *switchAction(Slot slot) const { return m_switch[index(slot)]; }

    void showHistory();
    HistoryWindow *historyWindow() const { return m_historyWindow; }
    void keep(Slot slot);
    // True when the window holds the program kept (and a connected device
    // holds it too, read back).
    bool switchTo(Slot slot);

    // A switch is offered only to a program that is kept.
    void stabilize();

private:
    static int index(Slot slot) { return slot == Slot::A ? 0 : 1; }
    QAction *addAction(const QString &text, const QList<QKeySequence> &keys);

    QWidget *m_window;
    EditHistory &m_history;
    const DeviceSession &m_session;
    UserPrompts &m_prompts;
    LinkObserver &m_status;
    QAction *m_undo;
    QAction *m_redo;
    QAction *m_showHistory;
    QAction *m_keep[2];
    QAction *m_switch[2];
    QPointer<HistoryWindow> m_historyWindow;
};
