#pragma once

#include <QString>
#include <QStringList>

class LinkObserver;
class QWidget;
class ResponseGraph;
class UserPrompts;

// "Save graph as…": the graph as it is shown, overlay included, to a PNG
// picture or an SVG drawing, chosen by the file's extension.
class GraphSaveAction
{
public:
    static const QString Title;
    static QStringList filters(); // PNG first, then SVG

    GraphSaveAction(QWidget *owner, const ResponseGraph &graph, UserPrompts &prompts, LinkObserver &status);

    // Asks for the file, writes it; a failed write keeps the file that was
    // there and says why.
    void save();

private:
    QWidget *m_owner;
    const ResponseGraph &m_graph;
    UserPrompts &m_prompts;
    LinkObserver &m_status;
};
