#include "ui/dialogs/ExitConfirmDialog.h"

#include "resources/Artwork.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorButton.h"

#include <QLabel>

namespace {

// Layout in dialog units.
constexpr int Width = 143;
constexpr int Height = 50;
constexpr QRect PictureRect(11, 5, 24, 22);
constexpr QPoint QuestionAt(41, 11);
constexpr QRect OkRect(18, 31, 50, 14);
constexpr QRect CancelRect(80, 31, 50, 14);

} // namespace

QFont ExitConfirmDialog::dialogFont()
{
    QFont f = DialogUnits::dialogFont();
    // The dialog font is 8 points at its pixel size; 10 points is the same
    // face, a quarter larger.
    f.setPixelSize(qRound(f.pixelSize() * 10.0 / 8.0));
    return f;
}

DialogUnits ExitConfirmDialog::units()
{
    return DialogUnits(dialogFont());
}

ExitConfirmDialog::ExitConfirmDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Exit Confirm"));
    setFont(dialogFont());
    const DialogUnits u = units();
    setFixedSize(u.size(Width, Height));

    const QRect pictureRect = u.rect(PictureRect);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("exitPicture"));
    m_picture->setGeometry(pictureRect);
    m_picture->setPixmap(Artwork::exitDoor(pictureRect.size()));

    m_question = new QLabel(QStringLiteral("Are you sure you want to exit ?"), this);
    m_question->setObjectName(QStringLiteral("exitQuestion"));
    const QPoint questionAt = u.point(QuestionAt.x(), QuestionAt.y());
    m_question->move(questionAt);
    m_question->resize(width() - questionAt.x(), m_question->sizeHint().height());

    m_ok = new HandCursorButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setGeometry(u.rect(OkRect));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel = new HandCursorButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setGeometry(u.rect(CancelRect));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_ok->setFocus();
}
