#pragma once

#include <QSlider>

// A track bar that shows the pointing hand while the pointer is over it
// (level track bars of the gain panel).
class HandCursorSlider : public QSlider
{
    Q_OBJECT
public:
    explicit HandCursorSlider(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);
};
