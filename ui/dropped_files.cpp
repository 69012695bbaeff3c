#include "ui/dropped_files.h"

#include <QFile>
#include <QFileInfo>

#include "system/exceptions.h"

namespace tersanova {

namespace {

// A file address of this computer: no host, or the host named localhost.
bool OnThisComputer(const QUrl& url) {
    return url.isLocalFile() &&
           (url.host().isEmpty() ||
            url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0);
}

}  // namespace

std::vector<std::string> DroppedPaths(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(urls.size()));
    for (QUrl url : urls) {
        if (!OnThisComputer(url)) {
            throw Exception("Cannot compress " + url.toDisplayString().toLocal8Bit().toStdString() +
                            ": only files on this computer can be dropped");
        }
        url.setHost(QString());  // file://localhost/a is the file /a
        const QString path = url.toLocalFile();
        const std::string bytes = QFile::encodeName(path).toStdString();
        if (QFileInfo(path).isDir()) {
            throw Exception("Cannot compress folder " + bytes + ": drop the files in it instead");
        }
        paths.push_back(bytes);
    }
    return paths;
}

}  // namespace tersanova
