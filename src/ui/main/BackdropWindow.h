#pragma once

#include <QImage>
#include <QWidget>

// A full-screen black window behind the main window, with the program's
// picture faded in at its top-left corner. It keeps the main window (found
// by its caption) above itself.
class BackdropWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *Caption = "Corvane V1.0b";
    static constexpr int FadeSteps = 31; // alpha 0, 5, .. 150
    static constexpr int AlphaStep = 5;

    explicit BackdropWindow(QWidget *parent = nullptr);

    // Covers the primary screen and fades the picture in, one step every
    // `stepDelayMs` (100: about 3.1 s, during which the program waits).
    // False when there is no screen to cover.
    bool create(int stepDelayMs = 100);

    int alpha() const { return m_alpha; }
    bool faded() const { return m_faded; }
    const QImage &picture() const { return m_picture; }

    // The caption that tells the main window apart from this one.
    static QWidget *findMainWindow();

signals:
    // The window system closed the backdrop (not the program): it is hidden.
    void closedByUser();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void keepMainWindowAbove();

    QImage m_picture;
    int m_alpha = 0;
    bool m_faded = false;
};
