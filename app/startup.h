// The program's start-up: the title, the two windows in their order, the message loop, and the
// error box for whatever escapes the start-up itself. Returns 0 on every path.
#pragma once

#include <QString>
#include <exception>
#include <new>

#include "system/exceptions.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"

namespace tersanova {

inline constexpr const char* kApplicationTitle = "Tersanova";

// MainForm and OptionsForm are the window classes to build (tests put failing ones in).
template <class MainForm = TForm1, class OptionsForm = TForm2>
int Project1(TApplication& application) {
    try {
        try {
            application.Initialize();
            application.SetTitle(QString::fromLatin1(kApplicationTitle));
            application.CreateForm<MainForm>(Form1);
            application.CreateForm<OptionsForm>(Form2);
            application.Run();
        } catch (const Exception&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        } catch (...) {
            // An error of another kind shows as an error box with no text.
            throw Exception("");
        }
    } catch (const Exception& error) {
        application.ShowException(error);
    }
    return 0;
}

}  // namespace tersanova
