#include "ui/shell_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tersanova {
namespace {

ShellOpenHandler& CurrentHandler() {
    static ShellOpenHandler handler;
    return handler;
}

void OpenWithDesktop(const ShellCall& call) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(call.file)));
}

}  // namespace

void ShellOpen(const ShellCall& call) {
    if (const ShellOpenHandler& handler = CurrentHandler()) {
        handler(call);
    } else {
        OpenWithDesktop(call);
    }
}

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    ShellOpenHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

}  // namespace tersanova
