#include "ImageDescription.h"
#include "ToolCommands.h"

#include "files/ConfigFile.h"
#include "link/ConnectSequence.h"
#include "link/DeviceSession.h"
#include "link/DisconnectSequence.h"
#include "link/LinkObserver.h"
#include "link/ProgramFrames.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QCommandLineParser>

namespace {

// Prints the command status line as it changes, and warnings.
class PrintingObserver : public LinkObserver
{
public:
    explicit PrintingObserver(ToolIo io)
        : m_io(io)
    { }

    void statusMessage(const QString &text) override
    {
        m_io.out << text << "\n";
        m_io.out.flush();
    }

    void warning(const QString &title, const QString &text) override
    {
        m_io.out.flush();
        m_io.err << title << ": " << text << "\n";
        m_io.err.flush();
    }

private:
    ToolIo m_io;
};

struct DeviceArguments {
    QString port;
    int deviceNumber = 0;
    QString file;
};

// The file is written by pull and read by push: pull needs a configuration
// file name, push takes a custom configuration as well.
int parseArguments(const char *command, const QStringList &args, bool writesFile, DeviceArguments &out, ToolIo io)
{
    const auto fail = [&](const QString &why) {
        io.err << command << ": " << why << "\n";
        return Exit::BadArguments;
    };
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("path"));
    const QCommandLineOption id(QStringLiteral("id"), QString(), QStringLiteral("number"));
    parser.addOptions({port, id});
    if (const int rc = readArguments(QLatin1String(command), parser, args, io); rc != Exit::Ok)
        return rc;
    if (parser.isSet(id)) {
        const QString value = parser.value(id);
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < 1 || number > 50 || value.size() > 2)
            return fail(QLatin1String("the device id is a number from 01 to 50, not \"") + value + QLatin1Char('"'));
        out.deviceNumber = number;
    }
    out.port = parser.value(port);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return fail(QLatin1String("give only one file"));
    out.file = files.value(0);
    if (out.port.isEmpty())
        return fail(QStringLiteral("give the serial device with --port PATH"));
    if (out.deviceNumber == 0)
        return fail(QStringLiteral("give the device id with --id NN"));
    if (out.file.isEmpty())
        return fail(QStringLiteral("give the configuration file"));
    if (writesFile && !ConfigFile::hasConfigExtension(out.file))
        return fail(out.file + QLatin1String(": a configuration file name ends in .kvr"));
    return Exit::Ok;
}

QString printable(const QByteArray &bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

void printIssues(const UploadDecode &decode, ToolIo io)
{
    for (const UploadIssue &issue : decode.issues) {
        io.out << issue.field << ": received \"" << printable(issue.text) << "\"";
        if (issue.notHex)
            io.out << " (not hex)";
        if (issue.kept)
            io.out << ", kept (shown as XX)\n";
        else
            io.out << ", stored " << issue.stored << "\n";
    }
}

// One session with the device: connect (with or without download), then the
// caller's work, then "bye".
struct Session {
    explicit Session(ToolIo io)
        : observer(io)
    {
        state.portIndex = 0;
    }

    SerialPortLink link;
    BlockingWaiter waiter;
    DeviceSession state;
    PrintingObserver observer;
    LinkContext context{link, waiter, state, observer};
};

int reportFailure(const ConnectSequence::Result &result, Session &session, const char *command, ToolIo io)
{
    if (result.outcome == ConnectSequence::Outcome::PortFailed)
        io.err << command << ": " << session.link.portName() << ": " << session.link.errorText() << "\n";
    DisconnectSequence(session.context).run();
    return Exit::DeviceFailed;
}

// The program read back after a download, with what a download and upload
// cannot carry taken from what was sent: the program number and valid flag
// (the device's own), the reserved bytes (sent but never reported back, or
// never sent) and the trailer. sysValueB goes back one higher than it was
// sent, so a sent 121 comes back out of range and cannot be compared.
ProgramImage carriedBack(const ProgramImage &readBack, const ProgramImage &sent)
{
    ProgramImage back = readBack;
    for (const int offset : {ImageOffset::programId, ImageOffset::programValid})
        back.setByte(offset, sent.byte(offset));
    back.setBytes(ImageOffset::headerReserved, sent.bytes(ImageOffset::headerReserved, 6));
    back.setBytes(ImageOffset::sysReserved, sent.bytes(ImageOffset::sysReserved, 8));
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        back.setBytes(outputOffset(k) + OutputField::outReserved,
                      sent.bytes(outputOffset(k) + OutputField::outReserved, 2));
    back.setBytes(ImageOffset::imageTrailer, sent.bytes(ImageOffset::imageTrailer, 14));
    if (sent.byte(ImageOffset::sysValueB) >= 121)
        back.setByte(ImageOffset::sysValueB, sent.byte(ImageOffset::sysValueB));
    return back;
}

void printDifferences(const QList<FieldDifference> &differences, const QString &file, ToolIo io)
{
    constexpr int Named = 5;
    io.err << "push: the device holds a program that differs from " << file << ":\n";
    for (qsizetype i = 0; i < differences.size() && i < Named; ++i)
        io.err << "  " << differences[i].path << ": sent " << differences[i].expected << ", read back "
               << differences[i].actual << "\n";
    if (differences.size() > Named)
        io.err << "  and " << differences.size() - Named << " more field(s)\n";
}

} // namespace

int cmdPull(const QStringList &args, ToolIo io)
{
    DeviceArguments a;
    if (const int rc = parseArguments("pull", args, true, a, io); rc != Exit::Ok)
        return rc;

    ProgramImage image;
    Session session(io);
    ConnectRequest request;
    request.deviceNumber = a.deviceNumber;
    request.portPath = a.port;
    request.download = false;
    request.requestMeters = false;
    const ConnectSequence::Result result = ConnectSequence(session.context, image).run(request);
    if (result.outcome != ConnectSequence::Outcome::Connected)
        return reportFailure(result, session, "pull", io);

    printIssues(result.upload, io);
    int rc = result.upload.dataError ? Exit::DataError : Exit::Ok;
    const ConfigFile::SaveResult saved = ConfigFile::save(a.file, image);
    if (saved.ok()) {
        io.out << "program " << image.programIdText() << " written to " << a.file << "\n";
    } else {
        io.err << a.file << ": " << saved.reason << "\n";
        rc = Exit::Usage;
    }
    io.out.flush();
    DisconnectSequence(session.context).run();
    return rc;
}

int cmdPush(const QStringList &args, ToolIo io)
{
    DeviceArguments a;
    if (const int rc = parseArguments("push", args, false, a, io); rc != Exit::Ok)
        return rc;

    ProgramImage image;
    ConfigFile::LoadResult loaded;
    if (!loadForTool(a.file, image, Loading::Checked, io, &loaded))
        return Exit::Usage;
    const bool fileDataError = loaded.dataError;
    if (fileDataError)
        io.err << a.file << ": fields out of range were corrected before sending (see corvane-tool check)\n";
    const ProgramImage sent = image;

    Session session(io);
    ConnectRequest request;
    request.deviceNumber = a.deviceNumber;
    request.portPath = a.port;
    request.download = true;
    request.requestMeters = false;
    const ConnectSequence::Result result = ConnectSequence(session.context, image).run(request);
    if (result.outcome != ConnectSequence::Outcome::Connected)
        return reportFailure(result, session, "push", io);

    printIssues(result.upload, io);
    const QList<FieldDifference> differences = differingFields(sent, carriedBack(image, sent));
    if (!differences.isEmpty()) {
        printDifferences(differences, a.file, io);
        io.out.flush();
        DisconnectSequence(session.context).run();
        return Exit::DeviceFailed;
    }
    io.out << "program " << image.programIdText() << " on the device\n";
    io.out.flush();
    DisconnectSequence(session.context).run();
    return result.upload.dataError || fileDataError ? Exit::DataError : Exit::Ok;
}
