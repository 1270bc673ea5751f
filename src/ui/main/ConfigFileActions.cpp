/*
 * Moves a configuration between a file and the shared program image and reports the outcome to the
 * operator. Both methods ask for a path, leave silently when it is empty, check the extension,
 * call ConfigFile and translate its status. Opening reports mainly through message boxes, saving
 * only on the status line. The image, prompts and observer are held by reference and must outlive
 * this object.
 */
#include "ConfigFileActions.h"

#include "UserPrompts.h"

#include "files/ConfigFile.h"
#include "link/LinkObserver.h"
#include "model/ProgramImage.h"

#include <QDir>

using Icon = UserPrompts::Icon;

ConfigFileActions::ConfigFileActions(QWidget *owner, ProgramImage &image, UserPrompts &prompts, LinkObserver &status,
                                     std::function<void()> loaded)
    : m_owner(owner)
    , m_image(image)
    , m_prompts(prompts)
    , m_status(status)
    , m_loaded(std::move(loaded))
{ }

void ConfigFileActions::openConfigFile()
{
    const QString path = m_prompts.chooseOpenFile(m_owner);
    if (path.isEmpty())
        return;
    if (!ConfigFile::hasConfigExtension(path)) {
        m_prompts.showMessage(m_owner, Icon::Error, QStringLiteral("ERROR"),
                              QStringLiteral("The file must be *.kvr...!"));
        return;
    }

    // Loads straight into the live image, so after Ok the former program is gone. The other
    // outcomes return below, before the loaded callback.
    const ConfigFile::LoadResult r = ConfigFile::load(path, m_image);
    switch (r.status) {
    case ConfigFile::Status::Ok:
        break;
    case ConfigFile::Status::WrongLength:
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(m_owner, Icon::Error, QStringLiteral("Warning"),
                              QStringLiteral("The File is invalid...!"));
        return;
    default:
        // Cannot open, and also a read the file system failed: the image is
        // untouched either way, and the operator is told.
        m_prompts.showMessage(m_owner, Icon::Error, QStringLiteral("ERROR"), QStringLiteral("File Open Error...!"));
        return;
    }

    m_status.tone(LinkObserver::Tone::Success);
    m_status.statusMessage(QStringLiteral("Program loaded from file...!"));
    m_prompts.showMessage(m_owner, Icon::NoIcon, QStringLiteral("Current loaded file"), QDir::toNativeSeparators(path));
    // A data error comes together with status Ok: the image is already replaced, so this only adds
    // a warning and the callback below still runs.
    if (r.dataError) {
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(m_owner, Icon::Warning, QStringLiteral("Warning"), QStringLiteral("File Data Error...!"));
    }
    // The callback may be empty; calling an empty std::function would throw.
    if (m_loaded)
        m_loaded();
}

void ConfigFileActions::saveConfigFile()
{
    const QString path = m_prompts.chooseSaveFile(m_owner);
    if (path.isEmpty())
        return;
    if (!ConfigFile::hasConfigExtension(path)) {
        m_status.statusMessage(QStringLiteral("File ext Error...!"));
        return;
    }
    const ConfigFile::SaveResult r = ConfigFile::save(path, m_image);
    switch (r.status) {
    case ConfigFile::Status::Ok:
        m_status.statusMessage(QStringLiteral("File Saved Success...!"));
        break;
    case ConfigFile::Status::CannotOpen:
        m_status.statusMessage(QStringLiteral("File Open Error...!"));
        break;
    default:
        // A failed write leaves the previous file as it was; say so.
        m_status.statusMessage(QStringLiteral("File Save Failed...!"));
        break;
    }
}
