#pragma once

#include "model/LinkGroups.h"

#include <QDialog>
#include <QList>
#include <QPoint>

class OwnerDrawButton;
class QButtonGroup;
class QLabel;
class QPushButton;

// "Channel Link Setting": a grid of six columns (outputs A .. F) and six
// rows ("1 Group" .. "6 Group") of flat push-like radio buttons, one radio
// group per column, so that every output is in exactly one row. Outputs in
// the same row form one link group.
//
// It takes the row of each output and hands back the rows checked when the
// operator pressed OK; what the rows mean for the link masks, and sending
// them, is the caller's:
//
//     ChannelLinkDialog dialog(groups, mainWindow);
//     if (dialog.exec() == QDialog::Accepted)
//         groups = dialog.groups();
class ChannelLinkDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's top-left corner relative to the main window's.
    static constexpr QPoint OffsetFromMainWindow{400, 75};
    static constexpr int Outputs = 6;
    static constexpr int Rows = 6;
    // Control id of the button of output `column` in `row`.
    static constexpr int cellId(int column, int row) { return 1509 + 6 * column + row; }

    explicit ChannelLinkDialog(const LinkGroups::GroupIndices &groups, QWidget *mainWindow = nullptr);
    ~ChannelLinkDialog() override;

    // The checked row of each output.
    LinkGroups::GroupIndices groups() const;

    OwnerDrawButton *cell(int column, int row) const;
    QLabel *rowLabel(int row) const { return m_rowLabels.value(row); }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_mainWindow;
    QList<QButtonGroup *> m_columns; // a button's id is its row
    QList<QLabel *> m_rowLabels;
    LinkGroups::GroupIndices m_start;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
