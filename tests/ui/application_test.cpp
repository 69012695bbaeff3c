// The application layer: the error box, errors escaping handlers, hints, identity, and the
// program's start-up with its failure cases.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>

#include "app/startup.h"
#include "fixtures.h"
#include "ui/controls.h"
#include "ui/event_adapter.h"
#include "ui/open_dialog.h"

namespace tersanova {
namespace {

using testing::ApplicationTest;

TEST_F(ApplicationTest, ErrorBoxHasTitleCriticalIconOneOkButtonAndTheMessage) {
    application_->ShowException(EFOpenError("/srv/www/index.html"));
    application_->ShowException(Exception("Done."));
    application_->ShowException(Exception(""));
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Tersanova"));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Cannot open file /srv/www/index.html."));
    EXPECT_EQ(boxes_[1].text, QStringLiteral("Done."));
    EXPECT_EQ(boxes_[2].text, QString());
}

TEST_F(ApplicationTest, RealErrorBoxIsModalAndOwnedByTheActiveWindow) {
    application_->SetErrorBoxHook({});
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* owner = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    bool seen = false;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(20, answer);
            return;
        }
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        owner = box->parentWidget();
        modality = box->windowModality();
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, answer);
    application_->ShowException(EFCreateError("/tmp/page.htm"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("Tersanova"));
    EXPECT_EQ(text, QStringLiteral("Cannot create file /tmp/page.htm."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(owner, &window);
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST_F(ApplicationTest, ErrorInAHandlerShowsTheBoxAndTheWindowGoesOn) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.OpenDialog1->SetAnswerSource([](const TOpenDialog&) -> std::optional<TOpenDialog::Answer> {
        throw Exception("Broken dialog");
    });
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Broken dialog."));
    EXPECT_FALSE(form.SpeedButton1->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    QTest::mouseClick(form.Label1, Qt::LeftButton);
    EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(ApplicationTest, DefaultHandlingReleasesTheMouseGrabFirst) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grabMouse();
    QWidget* grabber_at_box = &window;
    application_->SetErrorBoxHook(
        [&](const ErrorBox&) { grabber_at_box = QWidget::mouseGrabber(); });
    try {
        throw std::runtime_error("plain");
    } catch (...) {
        application_->HandleException();
    }
    EXPECT_EQ(grabber_at_box, nullptr);
}

struct EscapeCase {
    const char* name;
    std::function<void()> raise;
    QString shown;
};

class EscapedErrorTest : public ApplicationTest,
                         public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapedErrorTest, EveryKindOfErrorEndsInTheBox) {
    struct Receiver : QObject {
        std::function<void()> raise;
        void Handler(QObject*) { raise(); }
    } receiver;
    receiver.raise = GetParam().raise;
    QPushButton sender;
    ConnectHandler(&sender, &QPushButton::clicked, &receiver, &Receiver::Handler);
    sender.click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EscapedErrorTest,
    ::testing::Values(EscapeCase{"Exception", [] { throw EWriteError(); }, "Stream write error."},
                      EscapeCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory."},
                      EscapeCase{"Standard", [] { throw std::runtime_error("odd state"); },
                                 "odd state."},
                      EscapeCase{"Other", [] { throw 42; }, ""}),
    [](const ::testing::TestParamInfo<EscapeCase>& kind) { return std::string(kind.param.name); });

TEST_F(ApplicationTest, InitializePublishesIdentityAndHintTiming) {
    application_->Initialize();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tersanova"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.1.0.0"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Velmora"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tersanova"));
    EXPECT_TRUE(QGuiApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 2500);
    application_->CreateForm<TForm1>(Form1);
    EXPECT_EQ(Form1->SpeedButton1->toolTipDuration(), 2500);
    EXPECT_EQ(Form1->Label1->toolTipDuration(), 2500);
    EXPECT_EQ(application_->MainForm(), Form1);
    application_->DestroyForms();
    EXPECT_EQ(Form1, nullptr);
}

// Windows that fail while they build.
struct FailingOptions : TForm2 {
    FailingOptions() { throw EFOpenError("/missing/layout"); }
};
struct OddlyFailingOptions : TForm2 {
    OddlyFailingOptions() { throw std::logic_error("not a program error"); }
};
struct ThrowingIntOptions : TForm2 {
    ThrowingIntOptions() { throw 7; }
};
struct FailingMain : TForm1 {
    FailingMain() { throw Exception("No main window"); }
};

class StartUpTest : public ApplicationTest {
  protected:
    // Runs the start-up; the loop, when it runs, is ended by closing the main window.
    template <class Main, class Options>
    int Start(std::function<void()> in_loop = {}) {
        QTimer::singleShot(0, [this, in_loop] {
            loop_ran_ = true;
            if (in_loop) in_loop();
            if (Form1 != nullptr) Form1->close();
        });
        int result = Project1<Main, Options>(*application_);
        QCoreApplication::processEvents();
        return result;
    }
    bool loop_ran_ = false;
};

TEST_F(StartUpTest, FailingOptionsDialogShowsTheBoxAndNeverShowsTheMainWindow) {
    QPointer<TForm1> main;
    application_->SetErrorBoxHook([&](const ErrorBox& box) {
        boxes_.push_back(box);
        main = Form1;
    });
    EXPECT_EQ((Start<TForm1, FailingOptions>()), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Tersanova"));
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Cannot open file /missing/layout."));
    EXPECT_EQ(Form2, nullptr);
    ASSERT_NE(Form1, nullptr);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(main);
    application_->DestroyForms();
    EXPECT_FALSE(main);
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartUpTest, ErrorOfAnotherKindShowsABoxWithNoText) {
    EXPECT_EQ((Start<TForm1, OddlyFailingOptions>()), 0);
    EXPECT_EQ((Start<TForm1, ThrowingIntOptions>()), 0);
    ASSERT_EQ(boxes_.size(), 2u);
    for (const ErrorBox& box : boxes_) {
        EXPECT_EQ(box.caption, QStringLiteral("Tersanova"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.text.isEmpty());
    }
}

TEST_F(StartUpTest, FailingMainWindowLeavesBothReferencesNull) {
    EXPECT_EQ((Start<FailingMain, TForm2>()), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("No main window."));
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(application_->MainForm(), nullptr);
}

TEST_F(StartUpTest, RunsTheLoopWithTheMainWindowShownInItsOwnState) {
    Qt::WindowStates state;
    bool visible = false;
    bool options_visible = true;
    QString title;
    EXPECT_EQ((Start<TForm1, TForm2>([&] {
                  state = Form1->windowState();
                  visible = Form1->isVisible();
                  options_visible = Form2->isVisible();
                  title = application_->Title();
                  EXPECT_TRUE(application_->Running());
              })),
              0);
    EXPECT_TRUE(loop_ran_);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(options_visible);
    EXPECT_EQ(state, Qt::WindowNoState);
    EXPECT_EQ(title, QStringLiteral("Tersanova"));
    EXPECT_FALSE(application_->Running());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Form2->ComboBox1->currentText(), QStringLiteral("5 %"));
}

TEST_F(StartUpTest, ClosingTheMainWindowEndsTheProgramWithTheOptionsDialogShowing) {
    bool options_was_visible = false;
    EXPECT_EQ((Start<TForm1, TForm2>([&] {
                  Form1->SpeedButton2Click(Form1->SpeedButton2);
                  options_was_visible = Form2->isVisible();
              })),
              0);
    EXPECT_TRUE(options_was_visible);
    QPointer<TForm2> options = Form2;
    application_->DestroyForms();
    EXPECT_FALSE(options);
    EXPECT_EQ(Form2, nullptr);
}

TEST_F(StartUpTest, ErrorInACommandWhileTheLoopRunsKeepsTheProgramGoing) {
    int clicks_after = 0;
    EXPECT_EQ((Start<TForm1, TForm2>([&] {
                  Form1->OpenDialog1->SetAnswerSource(
                      [](const TOpenDialog&) -> std::optional<TOpenDialog::Answer> {
                          throw EWriteError();
                      });
                  QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
                  QTest::mouseClick(Form1->Label1, Qt::LeftButton);
                  clicks_after = static_cast<int>(calls_.size());
              })),
              0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Stream write error."));
    EXPECT_EQ(clicks_after, 1);
}

}  // namespace
}  // namespace tersanova
