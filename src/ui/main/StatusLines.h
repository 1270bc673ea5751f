#pragma once

class DialogUnits;
class QLabel;
class QString;
class QWidget;

// The two text lines along the top of the window: the connection status
// (1001, left) and the command status (1000, right).
namespace StatusLines {

// Makes both lines as children of `window`; the connection line starts
// with the text of no connection.
void build(QWidget *window, const DialogUnits &units, QLabel *&connection, QLabel *&command);

// Shows `text` at once, also in the middle of a blocking exchange; the same
// text again needs no new picture.
void showAtOnce(QLabel *line, const QString &text);

// After a disconnect: the connection line keeps what the connect wrote, but
// a line that still says "Connected" with the port closed would mislead, so
// its ending becomes the one of no connection.
void showDisconnected(QLabel *connection);

} // namespace StatusLines
