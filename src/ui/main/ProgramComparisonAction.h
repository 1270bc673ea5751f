#pragma once

class ProgramImage;
class QWidget;
class UserPrompts;

// "Compare with file": the program in the window against a configuration
// file the operator chooses, field by field, in a dialog of its own.
// Nothing changes.
class ProgramComparisonAction
{
public:
    ProgramComparisonAction(QWidget *owner, const ProgramImage &image, UserPrompts &prompts);

    void compareWithFile();

private:
    QWidget *m_owner;
    const ProgramImage &m_image;
    UserPrompts &m_prompts;
};
