// Handing an address to the user's default program (web browser, mail program).
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace tersanova {

// Show commands a caller passes along with an address.
enum ShellShow : int {
    kShellHide = 0,
    kShellShowDefault = 10,
};

struct ShellCall {
    QWidget* owner = nullptr;
    std::string verb;                       // "open"
    std::string file;                       // the address
    std::optional<std::string> parameters;  // none, or a text (possibly empty)
    std::optional<std::string> directory;   // none, or a text (possibly empty)
    int show = kShellShowDefault;
};

// Opens call.file with the desktop's default handler. The outcome is not reported: when nothing
// handles the address, nothing happens.
void ShellOpen(const ShellCall& call);

// Replaces what ShellOpen does (tests record the calls); an empty handler restores the desktop's.
// Returns the handler that was in place.
using ShellOpenHandler = std::function<void(const ShellCall&)>;
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace tersanova
