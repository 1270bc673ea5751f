/*
 * Builds a grid of radio buttons in which each output picks its row, and reads the picks back. The
 * constructor checks one button per column from the indices it is given, the button groups then
 * hold the state while the dialog is open, and groups() collects it. A button's id in its group is
 * its row number, which the constructor, groups() and cell() all rely on.
 */
#include "ui/dialogs/ChannelLinkDialog.h"

#include "ui/controls/DialogUnits.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/dialogs/DialogButtons.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Layout in dialog units.
constexpr int Width = 141;
constexpr int Height = 117;
constexpr int CellX = 36;
constexpr int CellStepX = 17;
constexpr int CellY = 7;
constexpr int CellStepY = 15;
constexpr int CellWidth = 16;
constexpr int CellHeight = 14;
constexpr int LabelX = 4;
constexpr int LabelWidth = 30;
constexpr QRect OkRect(82, 102, 47, 12);
constexpr QRect CancelRect(16, 102, 47, 12);

QString letter(int output)
{
    return QString(QLatin1Char(char('A' + output)));
}

} // namespace

ChannelLinkDialog::ChannelLinkDialog(const LinkGroups::GroupIndices &groups, QWidget *mainWindow)
    : QDialog(mainWindow)
    , m_mainWindow(mainWindow)
    , m_start(groups)
{
    setObjectName(QStringLiteral("ChannelLinkDialog"));
    setWindowTitle(QStringLiteral("Channel Link Setting"));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    for (int row = 0; row < Rows; ++row) {
        auto *label = new QLabel(QStringLiteral("%1 Group").arg(row + 1), this);
        label->setObjectName(QStringLiteral("rowLabel%1").arg(row + 1));
        // Only the vertical position and height come from the cell, which keeps the label level
        // with its row of buttons.
        const QRect cell = u.rect(CellX, CellY + CellStepY * row, CellWidth, CellHeight);
        label->setGeometry(u.x(LabelX), cell.y(), u.x(LabelWidth), cell.height());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_rowLabels << label;
    }

    for (int column = 0; column < Outputs; ++column) {
        auto *group = new QButtonGroup(this);
        for (int row = 0; row < Rows; ++row) {
            // Output C (column 2) in row 1 lies at x = 36 + 17 * 2 = 70 and y = 7 + 15 = 22 units;
            // each step is one unit more than the cell, which leaves a gap.
            const QRect r = u.rect(CellX + CellStepX * column, CellY + CellStepY * row, CellWidth, CellHeight);
            // The sunken one-pixel edge around each button.
            auto *edge = new QFrame(this);
            edge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            edge->setLineWidth(1);
            edge->setGeometry(r);
            auto *button = new OwnerDrawButton(OwnerDrawButton::RadioButton, letter(column), edge);
            button->setObjectName(QStringLiteral("radio%1").arg(cellId(column, row)));
            button->setAccessibleName(QStringLiteral("Output-%1 %2 Group").arg(letter(column)).arg(row + 1));
            button->setPushLike(true);
            button->setFlat(true);
            // The button is a child of the edge, so its geometry is relative to the frame and
            // stays inside the sunken line.
            button->setGeometry(edge->contentsRect());
            group->addButton(button, row);
        }
        const int row = groups[size_t(column)];
        // An index outside 0 to 5 falls back to the diagonal: output C lands in row 2, "3 Group".
        // This needs at least as many rows as outputs.
        group->button(row >= 0 && row < Rows ? row : column)->setChecked(true);
        m_columns << group;
    }

    const DialogButtons okCancel = DialogButtons::add(this, u, OkRect, CancelRect);
    m_ok = okCancel.ok;
    m_cancel = okCancel.cancel;

    m_ok->setFocus();
}

ChannelLinkDialog::~ChannelLinkDialog() = default;

LinkGroups::GroupIndices ChannelLinkDialog::groups() const
{
    // checkedId() is -1 when nothing is checked; such a column keeps the index the dialog was
    // opened with.
    LinkGroups::GroupIndices rows = m_start;
    for (int column = 0; column < Outputs; ++column) {
        const int row = m_columns.at(column)->checkedId();
        if (row >= 0)
            rows[size_t(column)] = row;
    }
    return rows;
}

OwnerDrawButton *ChannelLinkDialog::cell(int column, int row) const
{
    if (column < 0 || column >= Outputs || row < 0 || row >= Rows)
        return nullptr;
    return qobject_cast<OwnerDrawButton *>(m_columns.at(column)->button(row));
}

void ChannelLinkDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Repeated at every show, so the dialog follows a main window that has moved: from (100, 50)
    // it goes to (500, 125).
    if (m_mainWindow)
        move(m_mainWindow->window()->pos() + OffsetFromMainWindow);
}
