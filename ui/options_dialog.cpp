#include "ui/options_dialog.h"

#include <QKeySequence>
#include <QShortcut>

#include "ui/caption_fit.h"
#include "ui/controls.h"
#include "ui/event_adapter.h"
#include "ui_TFORM2.h"

namespace tersanova {

TForm2* Form2 = nullptr;

namespace {

// A dialog frame: fixed size, a title bar with the close box only.
constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The entry the threshold list shows: "5 %".
constexpr int kThresholdIndex = 4;

}  // namespace

TForm2::TForm2() : TForm(kDialogFrame), ui_(std::make_unique<Ui::TForm2>()) {
    ui_->setupUi(this);
    Button1 = ui_->Button1;
    GroupBox1 = ui_->GroupBox1;
    ComboBox1 = ui_->ComboBox1;
    RadioButton2 = ui_->RadioButton2;
    RadioButton1 = ui_->RadioButton1;
    CheckBox5 = ui_->CheckBox5;
    CheckBox4 = ui_->CheckBox4;
    CheckBox3 = ui_->CheckBox3;
    CheckBox2 = ui_->CheckBox2;
    CheckBox1 = ui_->CheckBox1;
    FitCaptions(this);
    CenterOnScreen();

    ConnectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    // Escape closes the dialog as its close box does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    FormCreate(this);
}

TForm2::~TForm2() = default;

void TForm2::FormCreate(QObject*) { ComboBox1->setCurrentIndex(kThresholdIndex); }

void TForm2::Button1Click(QObject*) { close(); }

}  // namespace tersanova
