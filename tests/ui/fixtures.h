// What the window tests share: an application object whose error boxes are recorded instead of
// shown, and a recorder of the calls handed to the desktop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>
#include <vector>

#include "ui/application.h"
#include "ui/shell_open.h"

namespace tersanova::testing {

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application_ = std::make_unique<TApplication>();
        application_->SetTitle(QStringLiteral("Tersanova"));
        application_->SetErrorBoxHook([this](const ErrorBox& box) { boxes_.push_back(box); });
        previous_shell_ =
            SetShellOpenHandler([this](const ShellCall& call) { calls_.push_back(call); });
    }
    void TearDown() override {
        SetShellOpenHandler(std::move(previous_shell_));
        application_.reset();
    }

    std::unique_ptr<TApplication> application_;
    std::vector<ErrorBox> boxes_;
    std::vector<ShellCall> calls_;

  private:
    ShellOpenHandler previous_shell_;
};

}  // namespace tersanova::testing
