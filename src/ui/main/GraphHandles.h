#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class BandEditor;
class EditGroup;
class EditHistory;
class QPainter;
class QWidget;

// The handles of the equaliser bands on the response graph: one at the
// centre of each band in use (its frequency across, its level up and down)
// while an equaliser page shows. Dragging a handle sideways steps its
// frequency, up and down its level in 0.5 dB steps; the wheel over it steps
// its Q. Each step goes through the band editor as a step of the panel's
// scroll bar would (image, command, read-outs, graph), and a whole drag is
// one step of the edit history.
//
// The device exchange of a step blocks the window, and the mouse moves that
// arrive meanwhile queue up. They are not acted on one by one: each only
// notes where the mouse is, and once the queue is drained the handle goes to
// the latest place, so that a drag never leaves a backlog of commands. The
// release sends the step the handle ends on (if it was not sent yet) and
// nothing after it.
class GraphHandles : public QObject
{
    Q_OBJECT

public:
    // Radius of a handle as drawn, and how near the mouse must come.
    static constexpr int Radius = 5;
    static constexpr int GrabRadius = 8;
    static constexpr int WheelNotch = 120;

    struct Handle {
        int band = 0;   // from 0
        QPoint centre;  // on the graph's picture
        bool on = true; // the band's switch shows "ON"
        bool chosen = false;
    };

    // `editor` gives the band editor of the page shown, or nullptr when no
    // equaliser page shows. The handles take the mouse events of `picture`,
    // which shows the graph.
    GraphHandles(QWidget *picture, EditHistory &history, std::function<BandEditor *()> editor,
                 QObject *parent = nullptr);
    ~GraphHandles() override;

    // The handles to show now, the chosen band's last.
    QList<Handle> handles() const;
    // Paints the handles with `painter` in the graph picture's own
    // coordinates (580 x 224, whatever the device's pixel ratio); nothing
    // when no equaliser page shows.
    void paint(QPainter &painter) const;

    // The band being dragged, or -1.
    int draggedBand() const { return m_drag ? m_drag->band : -1; }
    // Mouse positions or wheel turns noted and not yet acted on.
    bool pending() const { return m_compress.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Drag {
        int band = 0;
        BandEditor *editor = nullptr;
        QPoint grab;   // handle centre minus the point where it was taken
        QPoint latest; // the mouse, on the picture
        bool moved = false;
    };

    BandEditor *editor() const;
    QPoint toPicture(const QPointF &widgetPoint) const;
    std::optional<Handle> handleAt(const QPoint &point) const;

    bool press(const QPoint &point);
    void move(const QPoint &point);
    void release(const QPoint &point);
    bool wheel(const QPoint &point, int delta);
    // Takes the handle to where the mouse was last seen, and the wheel's
    // notches to the Q.
    void catchUp();
    void endDrag();
    void updateCursor(const QPoint &point);

    QWidget *m_picture;
    EditHistory &m_history;
    std::function<BandEditor *()> m_editor;
    std::optional<Drag> m_drag;
    std::unique_ptr<EditGroup> m_step; // the drag's history step
    QTimer m_compress;                 // runs catchUp() once the queued events are in
    int m_wheelBand = -1;
    int m_wheelTurned = 0; // eighths of a degree not yet made notches
    int m_wheelNotches = 0;
    bool m_catchingUp = false;
};
