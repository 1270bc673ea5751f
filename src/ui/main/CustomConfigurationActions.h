#pragma once

#include <QString>

#include <functional>

class LinkObserver;
class ProgramImage;
class QWidget;
class UserPrompts;

// "Custom Configuration": lists the catalogue of ready-made programs in its
// dialog and loads the entry the operator applies into the program image,
// with the operator's messages and tones. The catalogue is only read.
// Nothing is sent to the device.
class CustomConfigurationActions
{
public:
    // `loaded` runs after an entry replaced the image (band switches, mute
    // indicators, panels and graph follow the image). `base` is the folder
    // that holds "tovplant/tovadmin"; empty: the program's own
    // (Catalogue::defaultBase()).
    CustomConfigurationActions(QWidget *owner, ProgramImage &image, UserPrompts &prompts, LinkObserver &status,
                               std::function<void()> loaded, QString base = QString());

    // Shows the dialog modally with the catalogue's entries. A missing entry
    // folder is reported first; the dialog then opens with an empty list.
    void showCatalogue();

    // "Apply" on the entry in `path` (empty: no row chosen), with the
    // messages owned by `parent`. True when the entry replaced the image.
    bool apply(const QString &path, QWidget *parent);

    QString base() const;

private:
    QWidget *m_owner;
    ProgramImage &m_image;
    UserPrompts &m_prompts;
    LinkObserver &m_status;
    std::function<void()> m_loaded;
    QString m_base;
};
