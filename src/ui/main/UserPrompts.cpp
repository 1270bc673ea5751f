#include "UserPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const char *const Filter = "Speaker Controller Config(*.kvr)";

QString choose(QWidget *parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QLatin1String(Filter));
    dialog.setDefaultSuffix(QStringLiteral("kvr"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString UserPrompts::chooseOpenFile(QWidget *parent)
{
    return choose(parent, QFileDialog::AcceptOpen);
}

QString UserPrompts::chooseSaveFile(QWidget *parent)
{
    return choose(parent, QFileDialog::AcceptSave);
}

UserPrompts::FileChoice UserPrompts::chooseFile(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), qMax(0, int(request.filters.indexOf(dialog.selectedNameFilter())))};
}

void UserPrompts::showMessage(QWidget *parent, Icon icon, const QString &title, const QString &text)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::Information:
        boxIcon = QMessageBox::Information;
        break;
    case Icon::Warning:
        boxIcon = QMessageBox::Warning;
        break;
    case Icon::Error:
        boxIcon = QMessageBox::Critical;
        break;
    case Icon::NoIcon:
        break;
    }
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

int UserPrompts::execDialog(QDialog &dialog)
{
    return dialog.exec();
}
