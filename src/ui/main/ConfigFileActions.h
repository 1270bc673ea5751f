#pragma once

class LinkObserver;
class ProgramImage;
class QWidget;
class UserPrompts;

#include <functional>

// "File Open" and "File Save": a configuration file into the program image
// and back, with the operator's file dialogs, messages, status texts and
// tones. Nothing is sent to the device.
class ConfigFileActions
{
public:
    // `loaded` runs after a file replaced the image (band switches, mute
    // indicators, panels and graph follow the image).
    ConfigFileActions(QWidget *owner, ProgramImage &image, UserPrompts &prompts, LinkObserver &status,
                      std::function<void()> loaded);

    void openConfigFile();
    void saveConfigFile();

private:
    QWidget *m_owner;
    ProgramImage &m_image;
    UserPrompts &m_prompts;
    LinkObserver &m_status;
    std::function<void()> m_loaded;
};
