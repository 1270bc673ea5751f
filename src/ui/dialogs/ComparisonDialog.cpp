/*
 * Shows a finished list of differences as a three-column table with a count above it. Everything
 * is filled in by the constructor from the list passed in; nothing is compared here and nothing is
 * updated later.
 */
#include "ComparisonDialog.h"

#include "ui/controls/DialogUnits.h"
#include "ui/dialogs/DialogButtons.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Layout in dialog units.
constexpr int Width = 360;
constexpr int Height = 214;
constexpr QRect SummaryRect(7, 6, 346, 10);
constexpr QRect ListRect(7, 19, 346, 169);
constexpr QRect OkRect(303, 194, 50, 14);
constexpr QRect CancelRect(247, 194, 50, 14);

} // namespace

ComparisonDialog::ComparisonDialog(const QString &firstName, const QString &secondName,
                                   const QList<FieldDifference> &differences, QWidget *parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ComparisonDialog"));
    setWindowTitle(QStringLiteral("Compare with file"));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setGeometry(u.rect(SummaryRect));
    m_summary->setText(summaryText(differences.size()));

    m_list->setObjectName(QStringLiteral("differences"));
    m_list->setGeometry(u.rect(ListRect));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Field"), firstName, secondName});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // The rows are made without a parent and handed over in one call, which passes their ownership
    // to the tree and spares it an update per row.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(differences.size());
    for (const FieldDifference &d : differences) {
        auto *row = new QTreeWidgetItem({d.name, d.first, d.second});
        // Long texts are shortened in the middle, so each cell carries its full text as a tooltip.
        for (int c = 0; c < 3; ++c)
            row->setToolTip(c, row->text(c));
        rows << row;
    }
    m_list->addTopLevelItems(rows);
    m_list->header()->setStretchLastSection(true);
    // The first two columns take 170 + 85 = 255 of the list's 346 units; the stretched last column
    // gets what remains.
    m_list->setColumnWidth(0, u.x(170));
    m_list->setColumnWidth(1, u.x(85));
    m_list->setEnabled(!differences.isEmpty());

    // The helper adds both buttons, but a read-only table has nothing to cancel, so only OK stays
    // visible.
    const DialogButtons buttons = DialogButtons::add(this, u, OkRect, CancelRect);
    buttons.cancel->hide(); // Escape still closes
    buttons.ok->setFocus();
}

QString ComparisonDialog::summaryText(qsizetype count)
{
    // Zero and one need wording of their own; from two on the number is inserted, as in "3 fields
    // differ".
    if (count == 0)
        return QStringLiteral("No differences");
    return count == 1 ? QStringLiteral("1 field differs") : QStringLiteral("%1 fields differ").arg(count);
}
