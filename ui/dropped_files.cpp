#include "ui/dropped_files.h"

#include <QFile>
#include <QFileInfo>

#include "system/exceptions.h"

namespace tersanova {

std::vector<std::string> DroppedPaths(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            throw Exception("Cannot compress " + url.toDisplayString().toLocal8Bit().toStdString() +
                            ": only files on this computer can be dropped");
        }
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
