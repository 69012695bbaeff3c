// What a drop on the main window hands over, as the paths the Open command would compress.
#pragma once

#include <QList>
#include <QUrl>
#include <string>
#include <vector>

namespace tersanova {

// The local paths of the dropped files, in the drop's order. A folder or an address that is not a
// local file refuses the whole drop: an Exception naming it, before any file is touched.
std::vector<std::string> DroppedPaths(const QList<QUrl>& urls);

}  // namespace tersanova
