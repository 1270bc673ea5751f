#include "ui/dialogs/DeviceInfoDialog.h"

#include "link/CommandBodies.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/dialogs/DialogFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

namespace {

// Layout in dialog units of the dialog's font (10 points).
constexpr int Width = 240;
constexpr int Height = 132;
constexpr QRect LabelRect(7, 5, 160, 9);
constexpr QRect TextRect(7, 15, 226, 90);
constexpr QRect ModifyRect(60, 111, 60, 15);
constexpr QRect CancelRect(128, 111, 50, 15);

} // namespace

DeviceInfoDialog::DeviceInfoDialog(ProgramMemoryContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("Device Information Modify"));
    setFont(DialogFont::large());
    const DialogUnits u = DialogFont::largeUnits();
    setFixedSize(u.size(Width, Height));

    auto *label = new QLabel(QStringLiteral("Current Deveice Inforamtion"), this);
    label->setGeometry(u.rect(LabelRect));

    m_text = new FilteredTextEdit(EditKind::Text, this);
    m_text->setObjectName(QStringLiteral("edit1252"));
    m_text->setGeometry(u.rect(TextRect));
    m_text->setMaxLength(CommandBody::DeviceInfoLength);

    m_modify = new HandCursorButton(QStringLiteral("Modify Confirm"), this);
    m_modify->setObjectName(QStringLiteral("button3"));
    m_modify->setGeometry(u.rect(ModifyRect));
    connect(m_modify, &QPushButton::clicked, this, &DeviceInfoDialog::modifyConfirm);

    m_cancel = new HandCursorButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("button2"));
    m_cancel->setGeometry(u.rect(CancelRect));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter does nothing, whichever button has the focus.
    for (QPushButton *b : {m_modify, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    if (const std::optional<QByteArray> text = m_context.memory().readDeviceInfo())
        m_text->setPlainText(QString::fromLatin1(*text));
    m_saved = shownText();
}

QByteArray DeviceInfoDialog::shownText() const
{
    return m_text->toPlainText().toLatin1();
}

void DeviceInfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    if (QWidget *main = parentWidget())
        move(main->window()->pos() + OffsetFromMainWindow);
}

void DeviceInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeviceInfoDialog::modifyConfirm()
{
    const QByteArray padded = CommandBody::paddedDeviceInfo(shownText());
    m_text->setPlainText(QString::fromLatin1(padded));
    const QByteArray shown = shownText();
    if (shown == m_saved)
        return;
    m_context.memory().writeDeviceInfo(padded);
    m_saved = shown;
}
