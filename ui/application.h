// The application object: title, the windows it owns, the message loop and the default handling
// of errors that escape an event handler.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "system/exceptions.h"

namespace tersanova {

// What an error box shows.
struct ErrorBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QWidget* owner = nullptr;
};

// The process's QApplication. Its notify() is the last net under every event: an error that
// escapes a handler never unwinds into Qt's own frames.
class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class TApplication {
  public:
    // Works with the QApplication that already exists (create it first).
    TApplication();
    // Destroys the windows it owns, the last created first.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Publishes the program's identity (name, version, organisation, icon) to Qt.
    void Initialize();

    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // Creates a window of class Form owned by the application and stores it in reference. The first
    // window created becomes the main window. When construction fails the reference is left null
    // and the error goes on. The reference must outlive the application object, which sets it back
    // to null when it destroys the window.
    template <class Form, class Reference>
    void CreateForm(Reference*& reference) {
        reference = nullptr;
        auto form = std::make_unique<Form>();
        Reference* created = form.get();
        Adopt(std::move(form), [&reference] { reference = nullptr; });
        reference = created;
    }

    // Shows the main window as the show command asks and runs the message loop until the main
    // window closes.
    void Run();
    bool Running() const { return running_; }
    // Ends the message loop (posted: the loop ends once it reaches it).
    void Terminate();

    QWidget* MainForm() const { return main_form_; }

    // The error box for an error: caption the title, the critical icon, one OK button, the message
    // with its closing full stop (WithFinalStop). Modal; returns when the user dismisses it.
    void ShowException(const Exception& error);

    // Default handling of the error being handled (call from inside a catch block): releases any
    // mouse grab, then shows the error box. Never throws.
    void HandleException() noexcept;

    // Tests: see each error box instead of showing it. An empty hook shows the real box again.
    using ErrorBoxHook = std::function<void(const ErrorBox&)>;
    void SetErrorBoxHook(ErrorBoxHook hook) { error_box_hook_ = std::move(hook); }

    // Destroys the owned windows, the last created first, and sets their references back to null
    // (also done by the destructor).
    void DestroyForms();

  private:
    struct OwnedForm {
        std::unique_ptr<QWidget> form;
        std::function<void()> clear_reference;
    };
    void Adopt(std::unique_ptr<QWidget> form, std::function<void()> clear_reference);

    QString title_;
    std::vector<OwnedForm> forms_;
    QWidget* main_form_ = nullptr;
    bool running_ = false;
    ErrorBoxHook error_box_hook_;
};

// The one application object of the process, or null.
extern TApplication* Application;

// Hands the error being handled to the application's default handling (inside a catch block).
void HandleEscapedException() noexcept;

// Hint timing of the application: a hint shows after the pointer rests this long, hides after the
// second delay, and moves at once to the next control while one is showing.
inline constexpr int kHintPauseMs = 500;
inline constexpr int kHintHidePauseMs = 2500;

}  // namespace tersanova
