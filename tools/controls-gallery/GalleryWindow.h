#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class OwnerDrawButton;

// One window with every custom control in each of its states, side by side.
class GalleryWindow : public QWidget
{
    Q_OBJECT
public:
    GalleryWindow();

    // Writes each control state into dir/<name>.png and the whole window
    // into dir/gallery.png; returns the number of files, -1 on failure.
    int writePngs(const QString &dir);

private:
    struct Shot {
        QString name;
        std::function<QImage()> take;
    };

    QGridLayout *addSection(const QString &title, int row, int column, int rowSpan = 1);
    void addState(QGridLayout *grid, const QString &name, const QString &caption, QWidget *widget,
                  bool focused = false);
    void addButtonRows();
    void addLinkGrid();
    void addEdits();
    void addHandCursorControls();
    void addListBoxes();
    void addMeters();
    void addMenus();
    void addTranslucency();

    static void holdPressed(OwnerDrawButton *button);

    QGridLayout *m_sections;
    QList<Shot> m_shots;
};
