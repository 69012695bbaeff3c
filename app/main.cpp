#include "app/project1.h"

int main(int argc, char** argv) {
    tersanova::GuardedApplication qt(argc, argv);
    tersanova::TApplication application;
    return tersanova::Project1(application, tersanova::ShowCommand::Normal);
}
