// Handing an address to the user's default program (web browser, mail program).
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tersanova {

struct ShellCall {
    QWidget* owner = nullptr;  // the window that asks
    std::string file;          // the address
};

// Opens call.file with the desktop's default handler. The outcome is not reported: when nothing
// handles the address, nothing happens.
void ShellOpen(const ShellCall& call);

// Replaces what ShellOpen does (tests record the calls); an empty handler restores the desktop's.
// Returns the handler that was in place.
using ShellOpenHandler = std::function<void(const ShellCall&)>;
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace tersanova
