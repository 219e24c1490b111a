#include "Managers/ExternalRenderRunner.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

GrowString fromQString(const QString& text) { return GrowString(text.toUtf8().constData()); }

GrowString quoted(const QString& program) { return fromQString(QStringLiteral("\"") + program + QStringLiteral("\"")); }

} // namespace

RenderRunResult runRenderProgram(const GrowString& program, const GrowString& savedPath, const GrowString& options)
{
    RenderRunResult result;
    const QString command = QString::fromUtf8(program.cStr() ? program.cStr() : "").trimmed();
    if (command.isEmpty()) {
        result.message = "There is no Render Command in the Render External options";
        return result;
    }
    QStringList arguments;
    arguments << QString::fromUtf8(savedPath.cStr() ? savedPath.cStr() : "");
    arguments << QProcess::splitCommand(QString::fromUtf8(options.cStr() ? options.cStr() : ""));

    QProcess process;
    // A render program may print a great deal: let it write where the program writes, so
    // nothing collects here while waiting.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.message = "Could not start the render program ";
        result.message += quoted(command);
        return result;
    }
    // A render takes as long as it takes; the program waits for it, as for any command.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) {
        result.message = "The render program ";
        result.message += quoted(command);
        result.message += " stopped abnormally";
        return result;
    }
    if (process.exitCode() != 0) {
        result.message = "The render program ";
        result.message += quoted(command);
        result.message += " failed with exit status ";
        result.message += process.exitCode();
        return result;
    }
    result.succeeded = true;
    result.message = "The render program ";
    result.message += quoted(command);
    result.message += " finished";
    return result;
}
