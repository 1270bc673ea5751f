#include "LineRecord.h"

#include "LinkTap.h"
#include "PortLink.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

using LineRecordFormat::Direction;

class LineRecord::Tap : public LinkTap
{
public:
    Tap(LineRecord &record, const QByteArray &name)
        : m_record(record)
        , m_name(name)
    { }

    void sent(const QByteArray &bytes) override { m_record.write(m_name, Direction::Sent, bytes); }
    void received(const QByteArray &bytes) override { m_record.write(m_name, Direction::Received, bytes); }
    void event(const QString &text) override { m_record.write(m_name, Direction::Event, text.toUtf8()); }

private:
    LineRecord &m_record;
    QByteArray m_name;
};

std::unique_ptr<LineRecord> LineRecord::create(const QString &path, const QString &writer, QString *error)
{
    std::unique_ptr<LineRecord> record(new LineRecord);
    record->m_file.setFileName(path);
    // NewOnly creates the file or fails: nothing there is replaced, and a
    // link planted at the name is not followed. Unbuffered: every line is
    // handed to the system at once, so a killed program leaves all of them.
    if (!record->m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QFileInfo::exists(path) || QFileInfo(path).isSymLink()
                         ? QStringLiteral("%1: there is a file of that name already; a record is never written over "
                                          "another file")
                               .arg(path)
                         : QStringLiteral("%1: %2").arg(path, record->m_file.errorString());
        return nullptr;
    }
    record->m_clock.start();
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray header
        = LineRecordFormat::headerLine(writer, now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs));
    if (record->m_file.write(header) != header.size()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, record->m_file.errorString());
        record->m_file.close();
        QFile::remove(path);
        return nullptr;
    }
    return record;
}

LineRecord::~LineRecord()
{
    for (const Watched &w : m_watched)
        if (w.link && w.link->tap() == w.tap)
            w.link->setTap(nullptr);
    m_file.close();
}

void LineRecord::watch(PortLink &link, const QByteArray &name)
{
    LinkTap *t = tap(name);
    link.setTap(t);
    m_watched.push_back({QPointer<PortLink>(&link), t});
    const QString port = link.portName();
    write(name, Direction::Event,
          (QStringLiteral("watched") + (port.isEmpty() ? QString() : QLatin1String(", port ") + port)
           + (link.isOpen() ? QStringLiteral(" (open)") : QString()))
              .toUtf8());
}

LinkTap *LineRecord::tap(const QByteArray &name)
{
    QMutexLocker lock(&m_mutex);
    m_taps.push_back(std::make_unique<Tap>(*this, name));
    return m_taps.back().get();
}

QString LineRecord::problem() const
{
    QMutexLocker lock(&m_mutex);
    return m_problem;
}

void LineRecord::write(const QByteArray &link, Direction direction, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    if (!m_problem.isEmpty() || !m_file.isOpen())
        return;
    LineRecordFormat::Entry entry;
    entry.wallClock = QTime::currentTime();
    entry.elapsedMs = m_clock.elapsed();
    entry.link = link;
    entry.direction = direction;
    entry.bytes = bytes;
    const QByteArray line = LineRecordFormat::entryLine(entry);
    if (m_file.write(line) != line.size())
        m_problem = QStringLiteral("%1: writing the record failed (%2); nothing more is recorded")
                        .arg(m_file.fileName(), m_file.errorString());
}
