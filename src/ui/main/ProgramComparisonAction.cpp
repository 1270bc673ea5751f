#include "ProgramComparisonAction.h"

#include "UserPrompts.h"

#include "files/ConfigFile.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/ComparisonDialog.h"

#include <QDir>
#include <QFileInfo>

ProgramComparisonAction::ProgramComparisonAction(QWidget *owner, const ProgramImage &image, UserPrompts &prompts)
    : m_owner(owner)
    , m_image(image)
    , m_prompts(prompts)
{ }

void ProgramComparisonAction::compareWithFile()
{
    const QString path = m_prompts.chooseOpenFile(m_owner);
    if (path.isEmpty())
        return;
    // The file as it is: a value out of range is a difference worth seeing.
    ProgramImage file;
    const ConfigFile::LoadResult loaded = ConfigFile::loadUnchecked(path, file);
    if (!loaded.ok()) {
        m_prompts.showMessage(m_owner, UserPrompts::Icon::Error, QStringLiteral("Compare with file"),
                              QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), loaded.reason));
        return;
    }
    ComparisonDialog dialog(QStringLiteral("Program"), QFileInfo(path).fileName(),
                            ProgramComparison::compare(m_image, file), m_owner);
    m_prompts.execDialog(dialog);
}
