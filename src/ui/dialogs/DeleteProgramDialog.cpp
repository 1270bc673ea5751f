#include "ui/dialogs/DeleteProgramDialog.h"

#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/dialogs/DialogButtons.h"

#include <QLabel>

namespace {

// Layout in dialog units.
constexpr int Width = 150;
constexpr int Height = 50;
constexpr QRect QuestionRect(7, 9, 136, 10);
constexpr QRect OkRect(16, 29, 50, 14);
constexpr QRect CancelRect(84, 29, 50, 14);

} // namespace

DeleteProgramDialog::DeleteProgramDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Delete Program"));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    m_question = new QLabel(QStringLiteral("Are You Sure Delete this Program?"), this);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setAlignment(Qt::AlignCenter);
    m_question->setGeometry(u.rect(QuestionRect));

    const DialogButtons okCancel = DialogButtons::add(this, u, OkRect, CancelRect);
    m_ok = okCancel.ok;
    m_cancel = okCancel.cancel;

    m_ok->setFocus();
}
