#include "ui/dialogs/RestoreProgramDialog.h"

#include "link/CommandBodies.h"
#include "model/ProgramImage.h"
#include "resources/Artwork.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/controls/WindowTranslucency.h"
#include "ui/dialogs/DialogPrompts.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>

namespace {

// Layout in dialog units.
constexpr int Width = 400;
constexpr int Height = 230;
constexpr QRect BannerRect(7, 3, 386, 18);
constexpr QRect CurrentGroupRect(7, 24, 140, 180);
constexpr QRect NumberLabelRect(13, 36, 50, 9);
constexpr QRect NumberRect(64, 34, 24, 12);
constexpr QRect SwitchRect(113, 32, 26, 16);
constexpr QRect NameLabelRect(13, 52, 100, 9);
constexpr QRect NameRect(13, 62, 128, 12);
constexpr QRect InfoLabelRect(13, 78, 100, 9);
constexpr QRect InfoRect(13, 88, 128, 92);
constexpr QRect ConfirmRect(13, 185, 128, 14);
constexpr QRect SaveToLabelRect(153, 100, 18, 9); // "==>"
constexpr QRect DataSaveToRect(176, 24, 90, 9);
constexpr QRect ListLabelRect(176, 36, 96, 9);
constexpr QRect ListRect(176, 46, 94, 158);
constexpr QRect SelectedNameLabelRect(278, 36, 115, 9);
constexpr QRect SelectedNameRect(278, 46, 115, 12);
constexpr QRect SelectedInfoLabelRect(278, 62, 115, 9);
constexpr QRect SelectedInfoRect(278, 72, 115, 132);
constexpr QRect ArrowRect(7, 212, 250, 9);
constexpr QRect RestoreRect(266, 209, 82, 14);
constexpr QRect CancelRect(352, 209, 41, 14);

const char *const Banner
    = "Restore current using program data TO  program  SELECTED in LISTBOX  and  make it current  program  EXPECT  "
      "modify  name and informaton current  program";

// What the slot fields show before (or without) the device's description.
const QByteArray NamePlaceholder = "......";
const QByteArray InfoPlaceholder = "..........................";
const QByteArray EmptyName = "Not Used";
const QByteArray EmptyInfo = ".........";

QLabel *addLabel(QWidget *parent, const QString &text, const QRect &units)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(DialogUnits::standard().rect(units));
    return label;
}

QByteArray bytesOf(const QString &text)
{
    return text.toLatin1();
}

} // namespace

QString RestoreProgramDialog::entryText(int slot)
{
    return slot == ProgramSlots::Reserved ? QStringLiteral("New Program")
                                          : QString::asprintf("Program.........%02d", slot);
}

RestoreProgramDialog::RestoreProgramDialog(ProgramMemoryContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_memory(context.memory())
    , m_hold(m_memory.hold(ProgramMemory::Reads::Whole))
{
    WindowTranslucency::apply(this, Opacity);
    buildControls();

    const ProgramImage &image = m_context.image;
    selectEntry(image.programId());
    m_number->setText(image.programIdText());
    m_savedName = image.programName();
    m_savedInfo = image.programInfo();
    showSaved();
    if (ProgramSlots::isSlot(image.programId())) {
        describe(image.programId());
    } else {
        m_selectedName->setText(QString::fromLatin1(NamePlaceholder));
        m_selectedInfo->setPlainText(QString::fromLatin1(InfoPlaceholder));
    }
}

RestoreProgramDialog::~RestoreProgramDialog()
{
    leaveEditing();
    m_context.image.setProgramName(m_savedName);
    m_context.image.setProgramInfo(m_savedInfo);
}

void RestoreProgramDialog::buildControls()
{
    setWindowTitle(QStringLiteral("Restore Program"));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    QLabel *banner = addLabel(this, QLatin1String(Banner), BannerRect);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setWordWrap(true);

    auto *current = new QGroupBox(QStringLiteral("Current Program"), this);
    current->setGeometry(u.rect(CurrentGroupRect));
    current->lower();

    addLabel(this, QStringLiteral("Program No.:"), NumberLabelRect);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edit1629"));
    m_number->setGeometry(u.rect(NumberRect));
    m_number->setReadOnly(true);

    const QRect switchRect = u.rect(SwitchRect);
    m_startEdit = new HandCursorPicture(Artwork::editSwitch(false, switchRect.size()), this);
    m_startEdit->setObjectName(QStringLiteral("picture1637"));
    m_startEdit->setGeometry(switchRect);
    m_startEdit->setToolTip(tr("Edit the name and information"));
    connect(m_startEdit, &HandCursorPicture::clicked, this, &RestoreProgramDialog::startEditing);
    m_leaveEdit = new HandCursorPicture(Artwork::editSwitch(true, switchRect.size()), this);
    m_leaveEdit->setObjectName(QStringLiteral("picture1638"));
    m_leaveEdit->setGeometry(switchRect);
    m_leaveEdit->setToolTip(tr("Leave editing without saving"));
    m_leaveEdit->hide();
    connect(m_leaveEdit, &HandCursorPicture::clicked, this, &RestoreProgramDialog::leaveEditing);

    addLabel(this, QStringLiteral("Program Name:"), NameLabelRect);
    m_name = new FilteredEdit(EditKind::Text, this);
    m_name->setObjectName(QStringLiteral("edit1630"));
    m_name->setGeometry(u.rect(NameRect));
    m_name->setReadOnly(true);
    m_name->setSelectAllOnRelease(false);

    addLabel(this, QStringLiteral("Program Information:"), InfoLabelRect);
    m_info = new FilteredTextEdit(EditKind::Text, this);
    m_info->setObjectName(QStringLiteral("edit1631"));
    m_info->setGeometry(u.rect(InfoRect));
    m_info->setReadOnly(true);

    m_confirm = new HandCursorButton(QStringLiteral("Confirm && Restore"), this);
    m_confirm->setObjectName(QStringLiteral("button1636"));
    m_confirm->setGeometry(u.rect(ConfirmRect));
    connect(m_confirm, &QPushButton::clicked, this, &RestoreProgramDialog::confirmAndRestore);

    addLabel(this, QStringLiteral("==>"), SaveToLabelRect);
    addLabel(this, QStringLiteral("Data Save To"), DataSaveToRect);
    addLabel(this, QStringLiteral("Program  Selected In ListBox: "), ListLabelRect);
    m_slots = new OwnerDrawListBox(this);
    m_slots->setObjectName(QStringLiteral("list1628"));
    m_slots->setGeometry(u.rect(ListRect));
    for (int slot = 0; slot < ProgramSlots::Count; ++slot)
        m_slots->addText(entryText(slot));
    connect(m_slots, &QListWidget::itemSelectionChanged, this, &RestoreProgramDialog::onEntryChanged);

    addLabel(this, QStringLiteral("Selected Program Name:"), SelectedNameLabelRect);
    m_selectedName = new QLineEdit(this);
    m_selectedName->setObjectName(QStringLiteral("edit1634"));
    m_selectedName->setGeometry(u.rect(SelectedNameRect));
    m_selectedName->setReadOnly(true);
    addLabel(this, QStringLiteral("Selected Program Information:"), SelectedInfoLabelRect);
    m_selectedInfo = new QPlainTextEdit(this);
    m_selectedInfo->setObjectName(QStringLiteral("edit1632"));
    m_selectedInfo->setGeometry(u.rect(SelectedInfoRect));
    m_selectedInfo->setReadOnly(true);

    addLabel(this, QStringLiteral("=").repeated(60) + QLatin1Char('>'), ArrowRect)
        ->setObjectName(QStringLiteral("arrow"));

    m_restore = new HandCursorButton(QStringLiteral("Program Restore As"), this);
    m_restore->setObjectName(QStringLiteral("button1"));
    m_restore->setGeometry(u.rect(RestoreRect));
    m_restore->setDefault(true);
    connect(m_restore, &QPushButton::clicked, this, &RestoreProgramDialog::storeIntoSelected);

    m_cancel = new HandCursorButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("button2"));
    m_cancel->setGeometry(u.rect(CancelRect));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Selects the entry of `slot` without describing it (the caller does).
void RestoreProgramDialog::selectEntry(int slot)
{
    m_selectingFromCode = true;
    if (ProgramSlots::isSlot(slot))
        m_slots->setCurrentRow(slot);
    else
        m_slots->clearSelection();
    m_selectingFromCode = false;
}

void RestoreProgramDialog::onEntryChanged()
{
    if (m_selectingFromCode)
        return;
    const int slot = m_slots->currentRow();
    if (!ProgramSlots::isSlot(slot))
        return;
    m_cancel->setEnabled(false);
    describe(slot);
    QTimer::singleShot(CancelDelayMs, this, [this] { m_cancel->setEnabled(true); });
}

// Shows the device's description of `slot` in the selected-slot fields and
// returns it (nothing without a complete reply).
std::optional<SlotDescription> RestoreProgramDialog::describe(int slot)
{
    QByteArray name = NamePlaceholder;
    QByteArray info = InfoPlaceholder;
    const std::optional<SlotDescription> d = m_memory.describe(slot);
    if (d) {
        name = d->used ? d->name : EmptyName;
        info = d->used ? d->info : EmptyInfo;
    }
    if (slot == ProgramSlots::Reserved)
        name = NamePlaceholder;
    m_selectedName->setText(QString::fromLatin1(name));
    m_selectedInfo->setPlainText(QString::fromLatin1(info));
    return d;
}

// Puts the saved texts into the current fields, and remembers them as the
// fields hold them (a field may change characters it cannot show).
void RestoreProgramDialog::showSaved()
{
    m_name->setText(QString::fromLatin1(m_savedName.left(CommandBody::ProgramNameLength)));
    m_info->setPlainText(QString::fromLatin1(m_savedInfo.left(CommandBody::ProgramInfoLength)));
    m_shownName = m_name->text();
    m_shownInfo = m_info->toPlainText();
}

void RestoreProgramDialog::storeIntoSelected()
{
    const int slot = m_slots->currentRow();
    if (!ProgramSlots::isSlot(slot))
        return;
    const SlotStore::Result result = m_memory.store(slot);
    switch (result.outcome) {
    case SlotStore::Outcome::Full:
        m_context.prompts.showMessage(this, DialogPrompts::Icon::Warning, QStringLiteral("Warnning"),
                                      QStringLiteral("Space of program full...!"));
        return;
    case SlotStore::Outcome::Stored:
        break;
    case SlotStore::Outcome::NotSent:
    case SlotStore::Outcome::NoReply:
    case SlotStore::Outcome::Lost:
        return;
    }

    ProgramImage &image = m_context.image;
    selectEntry(result.slot);
    image.setProgramId(result.slot);
    // The slot now holds the current program: its name and information as
    // the device describes them become the current program's. Without a
    // description the current program keeps its own (those were stored).
    const std::optional<SlotDescription> stored = describe(result.slot);
    if (stored && stored->used) {
        image.setProgramName(stored->name);
        image.setProgramInfo(stored->info);
    }
    const QString number = QString::asprintf("%02d", result.slot);
    m_number->setText(number);
    m_savedName = image.programName();
    m_savedInfo = image.programInfo();
    showSaved();
    // A device that vanished after the store has ended the session; the
    // line says so and stays as it is.
    m_memory.showCurrentProgram(number);
}

void RestoreProgramDialog::startEditing()
{
    m_editing = true;
    m_startEdit->hide();
    m_leaveEdit->show();
    m_name->setMaxLength(CommandBody::ProgramNameLength);
    m_name->setReadOnly(false);
    m_info->setMaxLength(CommandBody::ProgramInfoLength);
    m_info->setReadOnly(false);
    m_name->setFocus();
}

void RestoreProgramDialog::leaveEditing()
{
    showSaved();
    endEditing();
}

void RestoreProgramDialog::endEditing()
{
    m_editing = false;
    m_leaveEdit->hide();
    m_startEdit->show();
    m_name->setReadOnly(true);
    m_info->setReadOnly(true);
}

void RestoreProgramDialog::confirmAndRestore()
{
    // What the fields hold now and what they held when the saved texts were
    // put in, both filled to their full length.
    const QByteArray name = CommandBody::paddedProgramName(bytesOf(m_name->text()));
    const QByteArray info = CommandBody::paddedProgramInfo(bytesOf(m_info->toPlainText()));
    const QByteArray savedName = CommandBody::paddedProgramName(bytesOf(m_shownName));
    const QByteArray savedInfo = CommandBody::paddedProgramInfo(bytesOf(m_shownInfo));

    if (name != savedName || info != savedInfo) {
        using Write = ProgramTextWrite::Outcome;
        Write outcome = Write::NotSent;
        if (name != savedName)
            outcome = m_memory.rename(name);
        if (info != savedInfo && outcome != Write::Lost)
            outcome = m_memory.describeCurrent(info);
        // Storing back is for a device that is still there.
        const int current = m_context.image.programId();
        if (ProgramSlots::isSlot(current) && outcome != Write::Lost) {
            selectEntry(current);
            storeIntoSelected();
        }
    }
    endEditing();
}
