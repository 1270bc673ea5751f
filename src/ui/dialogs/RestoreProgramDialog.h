#pragma once

#include "link/SlotDescription.h"
#include "ui/dialogs/ProgramMemoryContext.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class FilteredEdit;
class FilteredTextEdit;
class HandCursorPicture;
class OwnerDrawListBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Restore Program": stores the device's current program into one of its
// slots (which then becomes the current program), and renames the current
// program and rewrites its information text. Works on the main window's
// port; the link-idle flag stays cleared while it is open.
//
//     RestoreProgramDialog dialog(memoryContext, this);
//     prompts.execDialog(dialog);
//
// Opening describes the current program's slot (blocking). Choosing another
// entry of the slot list describes that slot. "Program Restore As" (also
// Enter) stores into the chosen slot and leaves the dialog open. A click on
// the grey switch makes the current name and information editable; the green
// switch leaves editing and puts the saved texts back; "Confirm && Restore"
// sends the name and the information that changed and then stores the
// program back into its own slot. Closing puts the saved texts into the
// program image.
class RestoreProgramDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Opacity = 95;
    static constexpr int CancelDelayMs = 50;

    RestoreProgramDialog(ProgramMemoryContext &context, QWidget *parent = nullptr);
    ~RestoreProgramDialog() override;

    // Entry texts: 0 "New Program", n "Program.........%02d".
    static QString entryText(int slot);

    OwnerDrawListBox *slotList() const { return m_slots; }
    QLineEdit *programNumber() const { return m_number; }
    FilteredEdit *nameEdit() const { return m_name; }
    FilteredTextEdit *infoEdit() const { return m_info; }
    QLineEdit *selectedName() const { return m_selectedName; }
    QPlainTextEdit *selectedInfo() const { return m_selectedInfo; }
    HandCursorPicture *editSwitch() const { return m_startEdit; }
    HandCursorPicture *leaveEditSwitch() const { return m_leaveEdit; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isEditing() const { return m_editing; }
    QByteArray savedName() const { return m_savedName; }
    QByteArray savedInfo() const { return m_savedInfo; }

    // The operator's actions.
    void storeIntoSelected(); // "Program Restore As"
    void startEditing();      // grey switch
    void leaveEditing();      // green switch
    void confirmAndRestore(); // "Confirm && Restore"

private:
    void buildControls();
    void selectEntry(int slot);
    void onEntryChanged();
    std::optional<SlotDescription> describe(int slot);
    void showSaved();
    void endEditing();

    ProgramMemoryContext &m_context;
    ProgramMemory m_memory;
    // The meter poll is held off while the dialog is open, and reads are
    // whole ones from its start to its end.
    std::unique_ptr<LinkGuard> m_hold;
    QByteArray m_savedName;
    QByteArray m_savedInfo;
    QString m_shownName; // the saved texts as the fields hold them
    QString m_shownInfo;
    bool m_editing = false;
    bool m_selectingFromCode = false;

    OwnerDrawListBox *m_slots = nullptr;
    QLineEdit *m_number = nullptr;
    FilteredEdit *m_name = nullptr;
    FilteredTextEdit *m_info = nullptr;
    QLineEdit *m_selectedName = nullptr;
    QPlainTextEdit *m_selectedInfo = nullptr;
    HandCursorPicture *m_startEdit = nullptr;
    HandCursorPicture *m_leaveEdit = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_cancel = nullptr;
};
