#pragma once

#include "link/ProgramListPort.h"
#include "ui/dialogs/ProgramMemoryContext.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QPushButton;
class QTreeWidget;
class SerialLink;
struct SlotDescription;

// "Program List": the 51 program slots of the device, read one after the
// other, and the actions on a stored slot (recall, protection, recall lock,
// delete).
//
// The dialog talks to the device through a port of its own: while it is
// open the main window's port is closed, and it is opened again when the
// dialog goes. The link-idle flag stays cleared meanwhile, so the meter poll
// writes nothing. Opened from the main window while a device is connected:
//
//     ProgramListDialog dialog(memoryContext, this);
//     prompts.execDialog(dialog);
//
// Listing runs from the receive events of the dialog's port and its 50 ms
// timer (ProgramListing). A reply is taken as soon as it is complete, so a
// listing takes about the time its characters need on the line; the timer
// counts the idle ticks. The actions are usable once the list was completed
// by slot 050 or by "Stop List". Recall, protection, recall lock and delete
// block while they wait for the device.
//
// A device that vanishes from the dialog's port ends the session as it does
// on the main window's port (ProgramMemoryContext::reportDeviceLost): the
// listing stops, nothing in the dialog can be used any more, and the main
// window's port stays closed when the dialog goes.
class ProgramListDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Opacity = 90;

    // The list's columns.
    enum Column { SlotColumn, ValidColumn, LockColumn, ProtectionColumn, NameColumn, InfoColumn, ColumnCount };

    ProgramListDialog(ProgramMemoryContext &context, QWidget *parent = nullptr);
    ~ProgramListDialog() override;

    QTreeWidget *list() const { return m_list; }
    QPushButton *protectionButton() const { return m_protection; }
    QPushButton *recallLockButton() const { return m_recallLock; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *recallButton() const { return m_recall; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *refreshButton() const { return m_refresh; }
    QTimer &listTimer() { return m_timer; }
    const ProgramListing &listing() const { return m_port->listing(); }
    // The dialog's own port.
    SerialLink &ownLink() const { return m_port->link(); }
    // The slot of the row last selected, or -1.
    int selectedSlot() const { return m_selected; }

    // One tick of the listing timer (the timer calls it every 50 ms).
    void tick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void buildControls();
    void onOwnPortLost();
    void take(const ProgramListing::Step &step);
    void addRow(const SlotDescription &slot);
    void endRun();
    void stopList();
    void refresh();
    void onSelectionChanged();
    bool rowUsed(int slot) const;
    void updateButtons();

    void recallSelected();
    void changeProtection();
    void changeRecallLock();
    void deleteSelected();
    void showRecheck(SlotChange::Outcome outcome);

    ProgramMemoryContext &m_context;
    // The list's own port, for the dialog's lifetime: the main window's
    // port gives way and the meter poll is held off meanwhile.
    std::unique_ptr<ProgramListPort> m_port;
    QTimer m_timer;
    bool m_runEnded = false; // "Stop List" off, "Refresh" on
    bool m_lost = false;     // the device vanished from the dialog's port
    int m_selected = -1;

    QTreeWidget *m_list = nullptr;
    QPushButton *m_protection = nullptr;
    QPushButton *m_recallLock = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_recall = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_refresh = nullptr;
};
