#include "ui/application.h"

#include <QIcon>
#include <QMetaObject>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>
#include <new>

#include "engine/error_text.h"
#include "resources/pictures/pictures.h"
#include "tersanova/version_record.h"

namespace tersanova {

TApplication* Application = nullptr;

namespace {

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Hint timing that every style of the application follows.
class HintTimingStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        switch (hint) {
            case SH_ToolTip_WakeUpDelay:
                return kHintPauseMs;
            case SH_ToolTip_FallAsleepDelay:
                return kHintHidePauseMs;
            default:
                return QProxyStyle::styleHint(hint, option, widget, data);
        }
    }
};

// Every control of a window with a hint hides it after the application's pause.
void ApplyHintHidePause(QWidget* form) {
    for (QWidget* child : form->findChildren<QWidget*>())
        child->setToolTipDuration(kHintHidePauseMs);
    form->setToolTipDuration(kHintHidePauseMs);
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleEscapedException();
        return false;
    }
}

TApplication::TApplication() { Application = this; }

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    QCoreApplication::setApplicationName(FromView(version::kProductName));
    QCoreApplication::setApplicationVersion(FromView(version::kProductVersionText));
    QCoreApplication::setOrganizationName(FromView(version::kCompanyName));
    // The desktop entry installed with the program, tersanova.desktop, describes this application.
    QGuiApplication::setDesktopFileName(QStringLiteral("tersanova"));
    QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(pictures::kMainIcon)));
    // The proxy needs a base of its own: left to itself it would take the application style,
    // which is then the proxy.
    QApplication::setStyle(
        new HintTimingStyle(QStyleFactory::create(QApplication::style()->name())));
    // The main window alone ends the program; the options dialog never does.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::Adopt(std::unique_ptr<QWidget> form, std::function<void()> clear_reference) {
    ApplyHintHidePause(form.get());
    if (main_form_ == nullptr) {
        main_form_ = form.get();
        main_form_->winId();
    }
    forms_.push_back({std::move(form), std::move(clear_reference)});
}

void TApplication::DestroyForms() {
    main_form_ = nullptr;
    while (!forms_.empty()) {
        OwnedForm last = std::move(forms_.back());
        forms_.pop_back();
        last.form.reset();
        if (last.clear_reference) last.clear_reference();
    }
}

void TApplication::Run() {
    running_ = true;
    struct NotRunning {
        bool& flag;
        ~NotRunning() { flag = false; }
    } not_running{running_};
    if (main_form_ == nullptr) return;
    main_form_->show();
    QApplication::exec();
}

void TApplication::Terminate() {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::ShowException(const Exception& error) {
    ErrorBox box;
    box.caption = title_;
    box.text = QString::fromLocal8Bit(WithFinalStop(error.Message()));
    box.owner = QApplication::activeWindow();
    if (error_box_hook_) {
        error_box_hook_(box);
        return;
    }
    QMessageBox message(box.icon, box.caption, box.text, box.buttons, box.owner);
    message.setWindowModality(Qt::ApplicationModal);
    message.exec();
}

void TApplication::HandleException() noexcept {
    try {
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        try {
            throw;
        } catch (const Exception& error) {
            ShowException(error);
        } catch (const std::bad_alloc&) {
            ShowException(EOutOfMemory());
        } catch (const std::exception& error) {
            ShowException(Exception(error.what()));
        } catch (...) {
            ShowException(Exception(""));
        }
    } catch (...) {
        // Nothing is left to report an error of the error box with.
    }
}

void HandleEscapedException() noexcept {
    if (Application != nullptr) Application->HandleException();
}

}  // namespace tersanova
