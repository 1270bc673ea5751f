/*
 * Lets the operator pick a ready-made program and loads it over the current image. showCatalogue()
 * lists the folder given by base(), fills the dialog and runs it; the dialog's signal leads to
 * apply(), which loads the file, reports the result and calls m_loaded on success. apply() takes a
 * plain path and does not need the dialog.
 */
#include "CustomConfigurationActions.h"

#include "UserPrompts.h"

#include "files/Catalogue.h"
#include "link/LinkObserver.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/CustomConfigurationDialog.h"

using Icon = UserPrompts::Icon;

CustomConfigurationActions::CustomConfigurationActions(QWidget *owner, ProgramImage &image, UserPrompts &prompts,
                                                       LinkObserver &status, std::function<void()> loaded, QString base)
    : m_owner(owner)
    , m_image(image)
    , m_prompts(prompts)
    , m_status(status)
    , m_loaded(std::move(loaded))
    , m_base(std::move(base))
{ }

QString CustomConfigurationActions::base() const
{
    return m_base.isEmpty() ? Catalogue::defaultBase() : m_base;
}

void CustomConfigurationActions::showCatalogue()
{
    const Catalogue::Listing listing = Catalogue::list(base());
    CustomConfigurationDialog dialog(m_owner);
    if (!listing.found) {
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(m_owner, Icon::Error, QStringLiteral("Error"),
                              QStringLiteral("The Custom Configuration lost,Please reinstall Software...!"));
    }
    dialog.setEntries(listing.entries);

    // Each row keeps the file it was listed from: the entry loaded is the
    // one shown, whatever its name holds.
    QObject::connect(&dialog, &CustomConfigurationDialog::applyRequested, &dialog, [&](int row) {
        // A row outside the list, such as -1, gives an empty path, which apply() reports as a file
        // that cannot be opened.
        const QString path = row >= 0 && row < listing.entries.size() ? listing.entries[row].path : QString();
        apply(path, &dialog);
        // The dialog closes whatever apply() returned.
        dialog.accept();
    });
    // This has to block until the dialog closes, because the lambda refers to the listing and the
    // dialog, both locals of this method.
    m_prompts.execDialog(dialog);
}

bool CustomConfigurationActions::apply(const QString &path, QWidget *parent)
{
    const ConfigFile::LoadResult r = Catalogue::load(path, m_image);
    switch (r.status) {
    case ConfigFile::Status::Ok:
        break;
    case ConfigFile::Status::WrongLength:
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(parent, Icon::Error, QStringLiteral("Warning"),
                              QStringLiteral("This Configuration is invalid...!"));
        return false;
    default:
        // No row chosen, a file that is gone or cannot be read: the image
        // is untouched either way, and the operator is told.
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(parent, Icon::Error, QStringLiteral("ERROR"), QStringLiteral("File Open Error...!"));
        return false;
    }

    m_status.tone(LinkObserver::Tone::Success);
    m_prompts.showMessage(parent, Icon::NoIcon, QStringLiteral("Current Custom Configuration"),
                          QStringLiteral("Load Success...!"));
    // The image is replaced even when the data has errors, so the warning follows the success
    // message and the result is still true.
    if (r.dataError) {
        m_status.tone(LinkObserver::Tone::Failure);
        m_prompts.showMessage(parent, Icon::Warning, QStringLiteral("Warning"),
                              QStringLiteral("Error exsited in File Data...!"));
    }
    if (m_loaded)
        m_loaded();
    return true;
}
