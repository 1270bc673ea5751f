#include "ui/dialogs/ProgramListDialog.h"

#include "link/SlotDescription.h"
#include "model/ProgramImage.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/controls/WindowTranslucency.h"
#include "ui/dialogs/DeleteProgramDialog.h"
#include "ui/dialogs/DialogFont.h"
#include "ui/dialogs/DialogPrompts.h"
#include "ui/dialogs/ProtectionDialog.h"
#include "ui/dialogs/RecallLockDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Layout in dialog units of the dialog's font (10 points).
constexpr int Width = 361;
constexpr int Height = 216;
constexpr QRect LegendRect(7, 4, 200, 9);
constexpr QRect ListRect(7, 14, 347, 170);
constexpr int ButtonY = 192;
constexpr int ButtonWidth = 52;
constexpr int ButtonHeight = 16;
constexpr int ButtonStep = 59;

// Column widths in pixels.
constexpr int ColumnWidths[] = {35, 50, 30, 30, 160, 1400};

const QString NotUsed = QStringLiteral("Not Used");
const QString SystemReserved = QStringLiteral("System Reserved");

constexpr int UsedRole = Qt::UserRole;

QString yesNo(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

ProgramListDialog::ProgramListDialog(ProgramMemoryContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    WindowTranslucency::apply(this, Opacity);
    buildControls();

    // The device speaks to one port at a time: the main window's gives way.
    m_port = m_context.listPort();
    connect(m_port.get(), &ProgramListPort::stepped, this, &ProgramListDialog::take);
    connect(m_port.get(), &ProgramListPort::deviceLost, this, &ProgramListDialog::onOwnPortLost);

    m_timer.setInterval(ProgramListing::TickMs);
    connect(&m_timer, &QTimer::timeout, this, &ProgramListDialog::tick);

    if (m_port->open(m_context.sessionPortPath())) {
        m_port->start();
        m_timer.start();
    }
    updateButtons();
}

// The main window's port comes back (or, when it cannot be opened again,
// the session ends) as the list's port goes.
ProgramListDialog::~ProgramListDialog()
{
    m_timer.stop();
    m_port.reset();
}

void ProgramListDialog::buildControls()
{
    setWindowTitle(QStringLiteral("Program List"));
    setFont(DialogFont::large());
    const DialogUnits u = DialogFont::largeUnits();
    setFixedSize(u.size(Width, Height));

    auto *legend = new QLabel(QStringLiteral("< L=Recall Lock   P=Protection>"), this);
    legend->setObjectName(QStringLiteral("legend"));
    legend->setGeometry(u.rect(LegendRect));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list1243"));
    m_list->setGeometry(u.rect(ListRect));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("No."), QStringLiteral("valid"), QStringLiteral("L"), QStringLiteral("P"),
                             QStringLiteral("Name"), QStringLiteral("Infomation")});
    for (int c = 0; c < ColumnCount; ++c)
        m_list->setColumnWidth(c, ColumnWidths[c]);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QTreeWidget#list1243 { background-color: rgb(0, 64, 64); color: white; }"));
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ProgramListDialog::onSelectionChanged);

    struct ButtonSpec {
        QPushButton **button;
        int id;
        const char *text;
        void (ProgramListDialog::*handler)();
    };
    const ButtonSpec buttons[] = {
        {&m_protection, 1499, "Protection", &ProgramListDialog::changeProtection},
        {&m_recallLock, 1500, "Recall Lock", &ProgramListDialog::changeRecallLock},
        {&m_delete, 1501, "Delete", &ProgramListDialog::deleteSelected},
        {&m_recall, 1502, "Recall", &ProgramListDialog::recallSelected},
        {&m_stop, 1653, "Stop List", &ProgramListDialog::stopList},
        {&m_refresh, 1654, "Refresh", &ProgramListDialog::refresh},
    };
    int x = ListRect.x();
    for (const ButtonSpec &b : buttons) {
        auto *button = new HandCursorButton(QLatin1String(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->setGeometry(u.rect(x, ButtonY, ButtonWidth, ButtonHeight));
        // Enter closes the dialog, whichever button has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        *b.button = button;
        x += ButtonStep;
    }
}

void ProgramListDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgramListDialog::done(int result)
{
    m_timer.stop();
    QDialog::done(result);
}

void ProgramListDialog::tick()
{
    take(m_port->tick());
}

// The port has closed itself; the listing is abandoned and the session
// ends once, in the link.
void ProgramListDialog::onOwnPortLost()
{
    m_timer.stop();
    m_lost = true;
    updateButtons();
}

void ProgramListDialog::take(const ProgramListing::Step &step)
{
    if (step.row)
        addRow(*step.row);
    if (step.over) {
        endRun();
        m_context.prompts.showMessage(this, DialogPrompts::Icon::NoIcon, QStringLiteral("OK"),
                                      QStringLiteral("Program List Over"));
    } else if (step.failed) {
        endRun();
        m_context.prompts.showMessage(this, DialogPrompts::Icon::Warning, windowTitle(),
                                      QStringLiteral("Transfer Failed!"));
    }
}

void ProgramListDialog::addRow(const SlotDescription &slot)
{
    auto *item = new QTreeWidgetItem;
    item->setText(SlotColumn, QString::asprintf("%03d", slot.slot));
    if (slot.used) {
        item->setText(ValidColumn, yesNo(slot.valid));
        item->setText(LockColumn, yesNo(slot.recallLocked));
        item->setText(ProtectionColumn, yesNo(slot.isProtected));
        item->setText(NameColumn, QString::fromLatin1(slot.name));
        item->setText(InfoColumn, QString::fromLatin1(slot.info));
    } else {
        item->setText(NameColumn, slot.slot == ProgramSlots::Reserved ? SystemReserved : NotUsed);
    }
    item->setData(SlotColumn, UsedRole, slot.used);
    m_list->addTopLevelItem(item);
}

// The run is over (slot 050, "Stop List" or failure): no more ticks.
void ProgramListDialog::endRun()
{
    m_timer.stop();
    m_runEnded = true;
    updateButtons();
    m_refresh->setFocus();
}

void ProgramListDialog::stopList()
{
    m_port->stop();
    endRun();
}

void ProgramListDialog::refresh()
{
    m_runEnded = false;
    m_list->clear();
    m_selected = -1;
    m_port->restart();
    m_timer.start();
    updateButtons();
    m_stop->setFocus();
}

void ProgramListDialog::onSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    m_selected = selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.constFirst());
    updateButtons();
}

bool ProgramListDialog::rowUsed(int slot) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(slot);
    return item && item->data(SlotColumn, UsedRole).toBool();
}

// The one place that decides what can be used. Row actions need a list
// that was completed (by slot 050 or "Stop List") and a selected row that
// holds a program other than slot 000's; slot 001 can only be recalled;
// "Delete" stays off for a protected slot and for the current program.
void ProgramListDialog::updateButtons()
{
    const int slot = m_selected;
    const bool usable = !m_lost && m_port->listing().isComplete() && slot > ProgramSlots::Reserved && rowUsed(slot);
    const bool changeable = usable && slot != ProgramSlots::Factory;
    const bool deletable
        = changeable && !m_context.slotStatus[size_t(slot)].isProtected && slot != m_context.image.programId();
    m_recall->setEnabled(usable);
    m_protection->setEnabled(changeable);
    m_recallLock->setEnabled(changeable);
    m_delete->setEnabled(deletable);
    m_stop->setEnabled(!m_lost && !m_runEnded);
    m_refresh->setEnabled(!m_lost && m_runEnded);
}

void ProgramListDialog::recallSelected()
{
    if (!m_port->isOpen() || m_selected < 0)
        return;
    m_port->recall(m_selected);
    updateButtons();
}

void ProgramListDialog::changeProtection()
{
    const int slot = m_selected;
    if (slot < 0)
        return;
    SlotStatus &status = m_context.slotStatus[size_t(slot)];
    ProtectionDialog question(status.isProtected, this);
    if (m_context.prompts.execDialog(question) != QDialog::Accepted)
        return;
    const bool protect = question.choice() == 1;
    if (protect == status.isProtected)
        return;
    if (const SlotChange::Outcome outcome = m_port->protect(slot, protect); outcome != SlotChange::Outcome::Confirmed) {
        showRecheck(outcome);
        return;
    }
    status.isProtected = protect;
    m_list->topLevelItem(slot)->setText(ProtectionColumn, yesNo(protect));
    updateButtons();
    m_context.prompts.showMessage(this, DialogPrompts::Icon::NoIcon, QStringLiteral("Ok"),
                                  QStringLiteral("status Modify Success!"));
}

void ProgramListDialog::changeRecallLock()
{
    const int slot = m_selected;
    if (slot < 0)
        return;
    SlotStatus &status = m_context.slotStatus[size_t(slot)];
    RecallLockDialog question(status.recallLocked, this);
    if (m_context.prompts.execDialog(question) != QDialog::Accepted)
        return;
    const bool lock = question.choice() == 1;
    if (lock == status.recallLocked)
        return;
    if (const SlotChange::Outcome outcome = m_port->recallLock(slot, lock); outcome != SlotChange::Outcome::Confirmed) {
        showRecheck(outcome);
        return;
    }
    status.recallLocked = lock;
    m_list->topLevelItem(slot)->setText(LockColumn, yesNo(lock));
    updateButtons();
    m_context.prompts.showMessage(this, DialogPrompts::Icon::NoIcon, QStringLiteral("Ok"),
                                  QStringLiteral("status Modify Success!"));
}

void ProgramListDialog::deleteSelected()
{
    const int slot = m_selected;
    if (slot < 0)
        return;
    DeleteProgramDialog question(this);
    if (m_context.prompts.execDialog(question) != QDialog::Accepted)
        return;
    if (const SlotChange::Outcome outcome = m_port->remove(slot); outcome != SlotChange::Outcome::Confirmed) {
        showRecheck(outcome);
        return;
    }
    QTreeWidgetItem *item = m_list->topLevelItem(slot);
    for (const int column : {ValidColumn, LockColumn, ProtectionColumn, InfoColumn})
        item->setText(column, QString());
    item->setText(NameColumn, NotUsed);
    item->setData(SlotColumn, UsedRole, false);
    updateButtons();
    m_context.prompts.showMessage(this, DialogPrompts::Icon::NoIcon, QStringLiteral("Ok"),
                                  QStringLiteral("Delete Success!"));
}

// A change the device did not confirm; a device that vanished meanwhile has
// ended the session instead.
void ProgramListDialog::showRecheck(SlotChange::Outcome outcome)
{
    if (outcome == SlotChange::Outcome::Lost)
        return;
    m_context.prompts.showMessage(this, DialogPrompts::Icon::Warning, QStringLiteral("Warnning"),
                                  QStringLiteral("Recheck By Refresh List!"));
}
