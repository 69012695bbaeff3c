// The options dialog: shows the compression settings the program works with, all of them fixed.
#pragma once

#include <memory>

#include "ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
namespace Ui {
class TForm2;
}

namespace tersanova {

class TForm2 : public TForm {
    Q_OBJECT
  public:
    TForm2();
    ~TForm2() override;

    QPushButton* Button1;
    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton1;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox1;

    void FormCreate(QObject* sender);
    void Button1Click(QObject* sender);

  private:
    std::unique_ptr<Ui::TForm2> ui_;
};

// The options dialog of the running program (null until created).
extern TForm2* Form2;

}  // namespace tersanova
