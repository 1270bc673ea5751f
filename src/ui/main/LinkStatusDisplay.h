#pragma once

#include <QLabel>
#include <QList>
#include <QObject>

class DialogUnits;
class HandCursorPicture;
class QWidget;

// The asterisk line: "*" after 3 + 6k spaces stands over output k's letter.
class AsteriskLabel : public QLabel
{
    Q_OBJECT

public:
    AsteriskLabel(qreal spaceWidth, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_spaceWidth;
};

// "Chn Status": one letter A .. F per output, red while the output is in the
// shown link group, dark otherwise, and the asterisk above the letter of the
// picked output.
class LinkStatusDisplay : public QObject
{
    Q_OBJECT

public:
    LinkStatusDisplay(QWidget *window, const DialogUnits &units);

    // Red letters for the members of `mask` (bit 5 = A .. bit 0 = F).
    void showGroup(int mask);
    bool isRed(int output) const;
    HandCursorPicture *letter(int output, bool red) const;

    // The asterisk text of an output: 3 + 6k spaces, then "*".
    static QString asteriskText(int output);
    void setAsterisk(int output);
    QLabel *asterisk() const { return m_asterisk; }

signals:
    // A letter was clicked (the link dialog opens from here).
    void clicked();

private:
    QList<HandCursorPicture *> m_dark;
    QList<HandCursorPicture *> m_red;
    AsteriskLabel *m_asterisk;
};
