/*
 * Asks for a file name, draws the graph in the format that name calls for and writes the result.
 * The picture is encoded in memory before the file is touched, so a drawing that fails leaves the
 * disk alone. A cancelled prompt ends silently, both kinds of failure end in an error message, and
 * success is reported as a status message.
 */
#include "GraphSaveAction.h"

#include "UserPrompts.h"

#include "files/SafeFile.h"
#include "link/LinkObserver.h"
#include "response/GraphPicture.h"

#include <QDir>
#include <QFileInfo>

const QString GraphSaveAction::Title = QStringLiteral("Save graph");

QStringList GraphSaveAction::filters()
{
    return {QStringLiteral("PNG picture (*.png)"), QStringLiteral("SVG drawing (*.svg)")};
}

GraphSaveAction::GraphSaveAction(QWidget *owner, const ResponseGraph &graph, UserPrompts &prompts, LinkObserver &status)
    : m_owner(owner)
    , m_graph(graph)
    , m_prompts(prompts)
    , m_status(status)
{ }

void GraphSaveAction::save()
{
    UserPrompts::FileRequest request;
    request.save = true;
    request.title = QStringLiteral("Save graph as");
    request.filters = filters();
    request.defaultSuffix = QStringLiteral("png");
    const UserPrompts::FileChoice choice = m_prompts.chooseFile(m_owner, request);
    if (choice.path.isEmpty())
        return;

    // The extension decides; a name with neither takes the chosen type.
    using GraphPicture::Format;
    // The fallback compares with an index into filters(), where 1 is the SVG entry, so the order
    // of that list must match this test. Other indexes fall back to PNG.
    const Format format = GraphPicture::formatOf(choice.path, choice.filter == 1 ? Format::Svg : Format::Png);
    const QByteArray bytes = GraphPicture::encode(m_graph, format);
    const QString shown = QDir::toNativeSeparators(choice.path);
    // Empty bytes mean that encoding failed. This has to be caught before the write, which would
    // otherwise be given an empty picture to store under the chosen name.
    if (bytes.isEmpty()) {
        m_prompts.showMessage(m_owner, UserPrompts::Icon::Error, Title,
                              QStringLiteral("The graph could not be drawn for %1.\nNothing was saved.").arg(shown));
        return;
    }
    const SafeFile::Result r = SafeFile::write(choice.path, bytes);
    if (!r.ok()) {
        m_prompts.showMessage(m_owner, UserPrompts::Icon::Error, Title,
                              QStringLiteral("%1 could not be written: %2.\nNothing was saved; a file that was "
                                             "there is kept as it was.")
                                  .arg(shown, r.reason));
        return;
    }
    m_status.statusMessage(QStringLiteral("Graph saved to %1").arg(QFileInfo(choice.path).fileName()));
}
